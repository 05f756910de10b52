// Reading a large enciphered insurer reply: Base64, AES-256-CBC, LZ-string and JSON, as the
// client does for every reply. The replies are made by the insurer simulator's own cipher.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include "bpjs/reply.h"
#include "bpjs/sorted_json.h"
#include "insurer_sim.h"

namespace {

using kps::bpjs::BpjsClient;
using kps::common::Json;

constexpr std::string_view kTimestamp = "1797241624";
const BpjsClient kClient{"1234", "rahasia", "uk", "", ""};

// One referral of a list like the insurer's; varied enough not to compress to nothing.
std::string referral(int i) {
    const auto n = [](long v) { return std::to_string(v); };
    return R"({"noKunjungan":"0301R00)" + n(1100000 + i * 7919L % 900000) +
           R"(","tglKunjungan":"2026-)" + n(10 + i % 3) + "-" + n(10 + i % 19) +
           R"(","provPerujuk":{"kode":"0)" + n(1000 + i * 37L % 640) +
           R"(","nama":"Puskesmas Kecamatan )" + n(i * 13L % 97) + R"("},"diagnosa":{"kode":"J)" +
           n(i * 7L % 99) +
           R"(","nama":"Infeksi saluran pernapasan atas akut"},"peserta":{"nama":"PESERTA )" +
           n(i) + R"(","noKartu":"000)" + n(1000000000 + i * 7919L) +
           R"(","mr":{"noTelepon":"0812)" + n(10000000 + i * 104729L % 89999999) + R"("}}})";
}

std::string envelope(const std::string& cipher) {
    return R"({"metaData":{"code":"200","message":"OK"},"response":")" + cipher + "\"}";
}

// The reply whose deciphered payload is `bytes` long.
std::string reply_with_payload(std::size_t bytes) {
    std::string payload = R"({"rujukan":[)";
    for (int i = 0; payload.size() < bytes - 2; ++i) payload += (i ? "," : "") + referral(i);
    payload += "]}";
    return envelope(kps::sim::InsurerSim::encipher(payload, "uri", "1234", "rahasia", kTimestamp));
}

// The reply whose body (the enciphered payload in its envelope) is `bytes` long.
std::string reply_with_body(std::size_t bytes) {
    std::size_t payload = bytes;
    for (;;) {
        std::string body = reply_with_payload(payload);
        if (body.size() >= bytes) return body;
        payload = payload * bytes / body.size() + 1000;
    }
}

void read_reply(benchmark::State& state, const std::string& body) {
    // The success log line carries the whole deciphered text; send it where a kiosk without a
    // console sends it.
    const int saved = dup(STDOUT_FILENO);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    std::size_t referrals = 0;
    for (auto _ : state) {
        auto reply = kps::bpjs::parse_sorted_json(body);
        auto judged = kps::bpjs::parse_bpjs_response(kClient, std::move(*reply), kTimestamp);
        if (!judged || !judged->at("response").is_object()) {
            state.SkipWithError("not decoded");
            break;
        }
        referrals = judged->at("response").at("rujukan").size();
        benchmark::DoNotOptimize(judged);
    }
    dup2(saved, STDOUT_FILENO);
    close(null);
    close(saved);
    state.counters["body_bytes"] = static_cast<double>(body.size());
    state.counters["referrals"] = static_cast<double>(referrals);
}

// 1 MB of JSON payload once deciphered and decompressed.
void BM_ReplyWith1MBPayload(benchmark::State& state) {
    static const std::string body = reply_with_payload(1'000'000);
    read_reply(state, body);
}
BENCHMARK(BM_ReplyWith1MBPayload)->Unit(benchmark::kMillisecond)->Repetitions(15);

// 1 MB as received on the wire; its payload is several times larger.
void BM_ReplyWith1MBBody(benchmark::State& state) {
    static const std::string body = reply_with_body(1'000'000);
    read_reply(state, body);
}
BENCHMARK(BM_ReplyWith1MBBody)->Unit(benchmark::kMillisecond)->Repetitions(15);

}  // namespace

BENCHMARK_MAIN();
