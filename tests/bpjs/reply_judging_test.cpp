#include <gtest/gtest.h>

#include "bpjs/reply.h"
#include "bpjs/sorted_json.h"
#include "insurer_sim.h"

namespace kps::bpjs {
namespace {

using sim::InsurerSim;

const BpjsClient kClient{"1234", "rahasia", "uk", "", ""};
constexpr std::string_view kTimestamp = "1797241624";

// The judged reply as compact JSON, or "error: " and the error text.
std::string judge(std::string_view reply_text) {
    auto reply = parse_sorted_json(reply_text);
    EXPECT_TRUE(reply) << reply_text;
    if (!reply) return "";
    auto judged = parse_bpjs_response(kClient, std::move(*reply), kTimestamp);
    return judged ? dump_sorted(*judged) : "error: " + judged.error();
}

struct Case {
    const char* reply;
    const char* expected;  // nullptr: the reply comes back unchanged
};

TEST(ReplyJudgingTest, PlainReplies) {
    const Case cases[] = {
        // A text code of 200, 208 or 1 is success, whatever "response" holds.
        {R"({"metaData":{"code":"200","message":"OK"},"response":null})", nullptr},
        {R"({"metaData":{"code":"208","message":"x"},"response":null})", nullptr},
        {R"({"metaData":{"code":"1","message":"x"}})", nullptr},
        {R"({"metadata":{"code":"208","message":"x"}})", nullptr},
        // Any other text code is the code and the message.
        {R"({"metaData":{"code":"201","message":"x"},"response":null})", "error: 201: x"},
        {R"({"metaData":{"code":"404"}})", "error: 404: No message"},
        {R"({"metaData":{"code":"201","message":5}})", "error: 201: No message"},
        {R"({"metadata":{"code":"500","message":"Internal"},"response":""})",
         "error: 500: Internal"},
        // An object or array payload is success whatever the code.
        {R"({"metaData":{"code":"500","message":"x"},"response":{"a":1}})", nullptr},
        {R"({"metaData":{"code":"201","message":"x"},"response":[]})", nullptr},
        // Numeric codes: 200 and 208 succeed; others leave the code text empty.
        {R"({"metaData":{"code":200,"message":"x"}})", nullptr},
        {R"({"metadata":{"code":208}})", nullptr},
        {R"({"metaData":{"code":201,"message":"x"},"response":null})", nullptr},
        {R"({"metaData":{"code":201,"message":"x"}})", "error: : x"},
        {R"({"metaData":{"code":200.0}})", "error: : No message"},
        {R"({"metaData":{"code":18446744073709551615}})", "error: : No message"},
        {R"({"metaData":{"code":"","message":"m"}})", "error: : m"},
        {R"({"metaData":{"code":"","message":"m"},"response":false})", nullptr},
        // "metadata" is read only where "metaData" has no such member.
        {R"({"metaData":{"message":"a"},"metadata":{"code":"201","message":"b"}})",
         "error: 201: a"},
        {R"({"metaData":{"code":201,"message":"a"},"metadata":{"code":"200"}})", "error: : a"},
        // A top-level "kode" of 1 wraps the whole reply.
        {R"({"kode":"1","message":"x"})", R"({"response":{"kode":"1","message":"x"}})"},
        {R"({"kode":1})", R"({"response":{"kode":1}})"},
        {R"({"kode":"0"})", "error: : No message"},
        {R"({"kode":1.0})", "error: : No message"},
        // Not an envelope at all.
        {R"({})", "error: : No message"},
        {R"([1,2])", "error: : No message"},
        {R"("teks")", "error: : No message"},
        {R"(null)", "error: : No message"},
    };
    for (const auto& c : cases) {
        const std::string expected =
            c.expected ? c.expected : dump_sorted(*parse_sorted_json(c.reply));
        EXPECT_EQ(judge(c.reply), expected) << c.reply;
    }
}

std::string enciphered(std::string_view payload, std::string_view secret = "rahasia") {
    return InsurerSim::encipher(payload, "uri", "1234", secret, kTimestamp);
}

TEST(ReplyJudgingTest, DecipheredPayloadIsSuccessInARebuiltEnvelope) {
    const std::string cipher = enciphered(R"({"peserta":{"nama":"ANI","hak":2}})");
    struct {
        std::string reply;
        std::string expected;
    } cases[] = {
        {R"({"metaData":{"code":"201","message":"x"},"extra":1,"response":")" + cipher + "\"}",
         R"({"metaData":{"code":"201","message":"x"},"response":{"peserta":{"hak":2,"nama":"ANI"}}})"},
        {R"({"metaData":{"code":201},"response":")" + cipher + "\"}",
         R"({"metaData":{"code":"200","message":"No message"},"response":{"peserta":{"hak":2,"nama":"ANI"}}})"},
        {R"({"response":")" + enciphered("bukan json") + "\"}",
         R"({"metaData":{"code":"200","message":"No message"},"response":"bukan json"})"},
    };
    for (const auto& c : cases) EXPECT_EQ(judge(c.reply), c.expected) << c.reply;
}

TEST(ReplyJudgingTest, UndecipherablePayloadIsJudgedByItsCodeAndLogged) {
    const std::string wrong = enciphered(R"({"a":1})", "kunci-lain");
    const std::string ok_reply =
        R"({"metaData":{"code":"200","message":"OK"},"response":")" + wrong + "\"}";
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(judge(ok_reply), dump_sorted(*parse_sorted_json(ok_reply)));
    EXPECT_EQ(judge(R"({"metaData":{"code":"201","message":"x"},"response":")" + wrong + "\"}"),
              "error: 201: x");
    EXPECT_EQ(judge(R"({"metaData":{"code":"200","message":"OK"},"response":""})"),
              R"({"metaData":{"code":"200","message":"OK"},"response":""})");
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(log,
              "[BPJS-CRYPTO] ❌ Gagal dekripsi response: AES decrypt error: UnpadError\n"
              "[BPJS-CRYPTO] ❌ Gagal dekripsi response: AES decrypt error: UnpadError\n"
              "[BPJS-CRYPTO] ❌ Gagal dekripsi response: AES decrypt error: UnpadError\n");
}

TEST(ReplyJudgingTest, SuccessfulDecryptionLogsTheWholeDecipheredText) {
    const std::string payload = R"({"b":"dua","a":"satu"})";
    ::testing::internal::CaptureStdout();
    judge(R"({"metaData":{"code":"200","message":"OK"},"response":")" + enciphered(payload) +
          "\"}");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "[BPJS-CRYPTO] ✅ Berhasil dekripsi response: " + payload + "\n");
}

}  // namespace
}  // namespace kps::bpjs
