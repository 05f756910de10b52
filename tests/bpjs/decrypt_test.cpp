#include <gtest/gtest.h>

#include <string>

#include "bpjs/crypto.h"
#include "bpjs/lz_string.h"
#include "bpjs/reply.h"
#include "bpjs/text_encoding.h"
#include "cipher_for_test.h"
#include "insurer_sim.h"

namespace kps::bpjs {
namespace {

using sim::InsurerSim;

constexpr std::string_view kCons = "1234";
constexpr std::string_view kSecret = "rahasia";
constexpr std::string_view kTimestamp = "1797241624";
const std::string kMaterial = "1234rahasia1797241624";

std::string decrypt(std::string_view ciphertext) {
    auto plain = decrypt_bpjs_response(ciphertext, kCons, kSecret, kTimestamp);
    return plain ? *plain : "error: " + plain.error();
}

// What AES alone gives back, before any decompression.
std::string aes_only(std::string_view ciphertext) {
    const Digest key = sha256(kMaterial);
    auto bytes = base64_decode(ciphertext);
    auto plain = aes256_cbc_decrypt(bytes.value(), key, key.data());
    return plain.value();
}

std::string big_payload() {
    std::string text = "{\"list\":[";
    for (int i = 0; i < 3000; ++i) {
        if (i) text += ",";
        text += "{\"noKunjungan\":\"0301R00" + std::to_string(100000 + i * 37) + "\",\"poli\":\"" +
                (i % 3 ? "ANAK" : "PENYAKIT DALAM") + "\",\"n\":" + std::to_string(i * i) + "}";
    }
    return text + "]}";
}

// Replies enciphered by the simulator's own cipher (npm lz-string + Node's crypto), so the
// compressor is not ours.
struct FormCase {
    const char* name;
    const char* form;
    std::string payload;
    std::string expected;
};

class DecryptFormTest : public ::testing::TestWithParam<FormCase> {};

TEST_P(DecryptFormTest, DecodesWhatTheInsurerSends) {
    const FormCase& c = GetParam();
    const std::string ciphertext =
        InsurerSim::encipher(c.payload, c.form, kCons, kSecret, kTimestamp);
    EXPECT_EQ(decrypt(ciphertext), c.expected) << c.name;
}

const std::string kReferral =
    R"({"rujukan":{"noKunjungan":"0301R0011117V000008","peserta":{"nama":"SITI NURHALIZA",)"
    R"("catatan":"Poli Anak — kontrol ulang ✓ 😀"}},"tgl":"2026-12-14"})";

const std::string kRawPayload = R"({"kode":"1","status":"Peserta terverifikasi 4","n":31676})";

INSTANTIATE_TEST_SUITE_P(
    Forms, DecryptFormTest,
    ::testing::Values(FormCase{"uri component", "uri", kReferral, kReferral},
                      FormCase{"base64", "base64", kReferral, kReferral},
                      // The raw form is reached only when both six-bit forms refuse the
                      // text; this one has ASCII letters among its code units that they do.
                      FormCase{"raw 16-bit", "raw", kRawPayload, kRawPayload},
                      FormCase{"large reply", "uri", big_payload(), big_payload()},
                      FormCase{"uncompressed empty text", "plain", "", ""},
                      FormCase{"no character of the first alphabet", "plain", "[{}]", ""}),
    [](const auto& info) {
        std::string name = info.param.name;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

TEST(DecryptTest, Base64FormWithSlashesFallsThroughToItsOwnAlphabet) {
    // The first form skips "/", so this only decodes when the second form is tried.
    const std::string payload = R"({"rujukan":{"noKunjungan":"0301R001110","nama":"SITI"}})";
    const std::string ciphertext =
        InsurerSim::encipher(payload, "base64", kCons, kSecret, kTimestamp);
    ASSERT_NE(aes_only(ciphertext).find('/'), std::string::npos);
    EXPECT_EQ(decrypt(ciphertext), payload);
}

TEST(DecryptTest, SurroundingWhiteSpaceOfTheCiphertextIsIgnored) {
    const std::string ciphertext =
        InsurerSim::encipher(kReferral, "uri", kCons, kSecret, kTimestamp);
    EXPECT_EQ(decrypt("\n  " + ciphertext + " \t\r\n"), kReferral);
}

TEST(DecryptTest, TextNoFormAcceptsComesBackAsDeciphered) {
    const std::string text = "Gagal Total!";
    const std::string ciphertext = base64_encode(testing::encipher_bytes(text, kMaterial));
    EXPECT_EQ(decrypt(ciphertext), text);
}

struct FailureCase {
    const char* name;
    std::string ciphertext;
    std::string expected;
};

class DecryptFailureTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(DecryptFailureTest, GivesTheErrorText) {
    EXPECT_EQ(decrypt(GetParam().ciphertext), GetParam().expected) << GetParam().name;
}

std::string unpadded(std::string_view block) {
    return base64_encode(testing::encipher_bytes(block, kMaterial, /*pad=*/false));
}

INSTANTIATE_TEST_SUITE_P(
    Faults, DecryptFailureTest,
    ::testing::Values(
        FailureCase{"wrong key",
                    InsurerSim::encipher(kReferral, "uri", kCons, "bukan-rahasia", kTimestamp),
                    "error: AES decrypt error: UnpadError"},
        FailureCase{"wrong timestamp",
                    InsurerSim::encipher(kReferral, "uri", kCons, kSecret, "1797241625"),
                    "error: AES decrypt error: UnpadError"},
        FailureCase{"padding byte zero", unpadded(std::string(16, '\0')),
                    "error: AES decrypt error: UnpadError"},
        FailureCase{"padding byte above 16", unpadded(std::string(15, 'a') + "\x11"),
                    "error: AES decrypt error: UnpadError"},
        FailureCase{"padding bytes disagree", unpadded(std::string(13, 'a') + "\x02\x03\x03"),
                    "error: AES decrypt error: UnpadError"},
        FailureCase{"not whole blocks", base64_encode(std::string(20, 'x')),
                    "error: AES decrypt error: UnpadError"},
        FailureCase{"empty ciphertext", "", "error: AES decrypt error: UnpadError"},
        FailureCase{"symbol outside Base64", "abc$",
                    "error: Base64 decode error: Invalid symbol 36, offset 3."},
        FailureCase{"URL-safe Base64", "ab-_",
                    "error: Base64 decode error: Invalid symbol 45, offset 2."},
        FailureCase{"missing padding", "QQ", "error: Base64 decode error: Invalid padding"},
        FailureCase{"stray trailing bits",
                    "QR==", "error: Base64 decode error: Invalid last symbol 82, offset 1."}),
    [](const auto& info) {
        std::string name = info.param.name;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

// Six-bit streams written bit by bit, first bit of a code lowest, as the format reads them.
std::string uri_stream(std::string_view bits) {
    constexpr std::string_view alphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+-$";
    std::string out;
    for (std::size_t i = 0; i < bits.size(); i += 6) {
        int value = 0;
        for (std::size_t k = 0; k < 6; ++k)
            value = value * 2 + (i + k < bits.size() && bits[i + k] == '1' ? 1 : 0);
        out.push_back(alphabet[value]);
    }
    return out;
}

TEST(LzStringTest, HandBuiltStreams) {
    // Code 0 (literal "a" = 0x61, bits low first) then a 3-bit code.
    const std::string literal_a =
        "00"
        "10000110";
    struct Case {
        const char* name;
        std::string stream;
        std::optional<std::string> expected;
    } cases[] = {
        {"empty stream", "", ""},
        {"end code first", uri_stream("01"), ""},
        {"first code 3", uri_stream("11"), std::nullopt},
        {"runs out inside the first literal",
         uri_stream("00"
                    "1000"),
         std::nullopt},
        {"runs out before the end code", uri_stream(literal_a), std::nullopt},
        {"literal then end", uri_stream(literal_a + "010"), "a"},
        {"code of the entry being defined",
         uri_stream(literal_a + "001"
                                "010"),
         "aaa"},
        {"code past the next free entry", uri_stream(literal_a + "101"), std::nullopt},
        // Characters beyond ASCII: entries grow by whole characters.
        {"two-byte character repeated",
         uri_stream("00"
                    "10010111"
                    "001"
                    "010"),
         "\u00E9\u00E9\u00E9"},
        {"three-byte character repeated",
         uri_stream("10"
                    "0011010100000100"
                    "001"
                    "010"),
         "\u20AC\u20AC\u20AC"},
        // Surrogate halves arrive as separate literals and are paired in the text.
        {"surrogate pair",
         uri_stream("10"
                    "1011110000011011"
                    "100"
                    "0000000001111011"
                    "010"),
         "\U0001F600"},
        {"unpaired surrogate",
         uri_stream("10"
                    "1011110000011011"
                    "010"),
         "\uFFFD"},
        {"characters outside the alphabet skipped", "*" + uri_stream(literal_a + "010") + "!", "a"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(lz_decompress_uri_component(c.stream), c.expected) << c.name;
    }
    EXPECT_EQ(lz_decompress_raw(u""), std::string());
    // A space reads as "+" in the first form only.
    EXPECT_EQ(lz_decompress_uri_component("+"), lz_decompress_uri_component(" "));
}

TEST(TextEncodingTest, InvalidSequencesAndUnpairedSurrogatesAreReplaced) {
    EXPECT_EQ(utf8_lossy("ok\xFF"
                         "a\xE2\x82"
                         "b\xC3\xA9\xF0\x9F\x98\x80"),
              "ok\uFFFDa\uFFFDb\u00E9\U0001F600");
    EXPECT_EQ(utf8_lossy("\xED\xA0\x80"), "\uFFFD\uFFFD\uFFFD");  // an encoded surrogate
    EXPECT_EQ(utf16_to_utf8_lossy(u"a\xD800"
                                  "b\xDC00\xD83D\xDE00"),
              "a\uFFFDb\uFFFD\U0001F600");
    EXPECT_EQ(utf8_to_utf16("\u00E9\U0001F600"), u"\u00E9\U0001F600");
}

}  // namespace
}  // namespace kps::bpjs
