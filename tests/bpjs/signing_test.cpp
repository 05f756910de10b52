#include "bpjs/signing.h"

#include <gtest/gtest.h>

#include <chrono>

namespace kps::bpjs {
namespace {

BpjsClient client() {
    return BpjsClient{"1234", "rahasia", "uk-123", "http://127.0.0.1:1/vclaim-rest",
                      "http://127.0.0.1:1/antreanrs"};
}

TEST(SigningTest, SignatureIsBase64OfHmacSha256OverConsIdAndTimestamp) {
    // Reference values from `openssl dgst -sha256 -hmac`.
    EXPECT_EQ(bpjs_signature("1234", "rahasia", "1797241624"),
              "KhpVgKaGGygxpliKimrt5AuT1hBUaOni4kxwCt/SJWk=");
    // A key longer than the 64-byte block is hashed first.
    EXPECT_EQ(bpjs_signature("cons", std::string(100, 'k'), "0"),
              "qVd+KP7xKE8gJZuI7nN5jEoD22U3egW8KwXahxUjA9w=");
}

TEST(SigningTest, TimestampIsTheCurrentSecondInDecimal) {
    const auto before = std::chrono::duration_cast<std::chrono::seconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    const std::string stamp = bpjs_timestamp();
    const auto after = std::chrono::duration_cast<std::chrono::seconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
    ASSERT_FALSE(stamp.empty());
    EXPECT_NE(stamp[0], '0');
    EXPECT_EQ(stamp.find_first_not_of("0123456789"), std::string::npos);
    EXPECT_GE(std::stoll(stamp), before);
    EXPECT_LE(std::stoll(stamp), after);
}

TEST(SigningTest, HeadersInOrder) {
    auto headers = build_bpjs_headers(client(), "1797241624");
    ASSERT_TRUE(headers) << headers.error();
    const Headers expected = {{"X-Cons-ID", "1234"},
                              {"X-Timestamp", "1797241624"},
                              {"X-Signature", bpjs_signature("1234", "rahasia", "1797241624")},
                              {"user_key", "uk-123"},
                              {"Content-Type", "application/json"}};
    EXPECT_EQ(*headers, expected);
    set_content_type(*headers, "Application/x-www-form-urlencoded");
    EXPECT_EQ(headers->back().first, "Content-Type");
    EXPECT_EQ(headers->back().second, "Application/x-www-form-urlencoded");
    EXPECT_EQ(headers->size(), 5u);
}

TEST(SigningTest, ControlCharactersInAValueAreRefusedButTabAndBlankAreNot) {
    struct Case {
        const char* name;
        std::string cons_id;
        std::string user_key;
        bool accepted;
    } cases[] = {
        {"line feed in cons id", "12\n34", "uk", false},
        {"carriage return in user key", "1234", "uk\r", false},
        {"delete in user key", "1234", "u\x7Fk", false},
        {"escape in cons id",
         "\x1B"
         "1234",
         "uk", false},
        {"tab in cons id", "12\t34", "uk", true},
        {"blank user key", "1234", "", true},
        {"non-ASCII user key", "1234", "kunci\xC3\xA9", true},
    };
    for (const auto& c : cases) {
        BpjsClient settings = client();
        settings.cons_id = c.cons_id;
        settings.user_key = c.user_key;
        auto headers = build_bpjs_headers(settings, "1797241624");
        EXPECT_EQ(headers.has_value(), c.accepted) << c.name;
        if (!c.accepted) {
            EXPECT_EQ(headers.error(), "failed to parse header value") << c.name;
        }
    }
}

}  // namespace
}  // namespace kps::bpjs
