// The text form of config.enc.
#include "config/config_crypto.h"

#include <gtest/gtest.h>

namespace {

using kps::config::decrypt_config_text;
using kps::config::encrypt_config_text;

TEST(ConfigCrypto, LengthsFollowThePadding) {
    const std::string empty = encrypt_config_text("");
    EXPECT_EQ(empty.size(), 24u);
    EXPECT_TRUE(empty.ends_with("=="));
    EXPECT_EQ(decrypt_config_text(empty).value(), "");
    EXPECT_EQ(encrypt_config_text(std::string(16, 'a')).size(), 44u);
    EXPECT_EQ(encrypt_config_text(std::string(15, 'a')).size(), 24u);
    EXPECT_EQ(encrypt_config_text("{\"a\": \"\xC3\xA9\"}"),
              encrypt_config_text("{\"a\": \"\xC3\xA9\"}"));
    EXPECT_EQ(encrypt_config_text("x").find('\n'), std::string::npos);
}

TEST(ConfigCrypto, RoundTripAndSurroundingWhiteSpace) {
    const std::string text = "{\n  \"name\": \"RSU \xC3\xA9\"\n}";
    const std::string stored = encrypt_config_text(text);
    EXPECT_EQ(decrypt_config_text(stored).value(), text);
    EXPECT_EQ(decrypt_config_text(stored + "\r\n").value(), text);
    EXPECT_EQ(decrypt_config_text("  \t" + stored + " \xC2\xA0").value(), text);
}

TEST(ConfigCrypto, Failures) {
    const std::string unpad = "AES decrypt error: Unpad Error";
    const std::string stored = encrypt_config_text(std::string(40, 'x'));
    const struct {
        const char* what;
        std::string input;
        std::string error;
    } cases[] = {
        {"empty content", "", unpad},
        {"blank content", " \n ", unpad},
        {"not a multiple of 16 bytes", stored.substr(0, 20), unpad},
        {"cut short at a block", stored.substr(0, stored.size() - 24), unpad},
        {"line break inside", stored.substr(0, 8) + "\n" + stored.substr(8),
         "Base64 decode error: Invalid symbol 10, offset 8."},
        {"padding missing", "QUI", "Base64 decode error: Invalid input length."},
        {"symbol outside the alphabet",
         "QU-=", "Base64 decode error: Invalid symbol 45, offset 2."},
        {"padding too long", "Q===", "Base64 decode error: Invalid symbol 61, offset 1."},
        {"well formed but two bytes", "QUI=", ""},
        {"stray bits", "QR==", "Base64 decode error: Invalid last symbol 82, offset 1."},
    };
    for (const auto& c : cases) {
        const auto result = decrypt_config_text(c.input);
        if (c.error.empty()) {
            EXPECT_FALSE(result.has_value()) << c.what;
            EXPECT_EQ(result.error(), unpad) << c.what;
            continue;
        }
        ASSERT_FALSE(result.has_value()) << c.what;
        EXPECT_EQ(result.error(), c.error) << c.what;
    }
}

TEST(ConfigCrypto, TextThatIsNotUtf8) {
    const auto result = decrypt_config_text(encrypt_config_text("ab\xFF"));
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), "UTF-8 decode error: invalid utf-8 sequence of 1 bytes from index 2");
}

}  // namespace
