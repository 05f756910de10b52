#include "bpjs/referral_search.h"

#include "bpjs/requests.h"
#include "common/log.h"
#include "config/app_config.h"

namespace kps::bpjs {

std::expected<common::Json, std::string> search_rujukan_bpjs(std::string_view identifier,
                                                             std::string_view jenis_faskes) {
    common::log_out("[VESTRA-BACKEND] Mencari Rujukan BPJS (Faskes: {}) untuk: {}", jenis_faskes,
                    identifier);
    const config::AppConfig config = config::load_app_config();
    return search_rujukan(make_bpjs_client(config.bpjs), identifier, jenis_faskes);
}

std::expected<common::Json, std::string> search_rujukan(const BpjsClient& client,
                                                        std::string_view identifier,
                                                        std::string_view jenis_faskes) {
    const bool hospital = jenis_faskes == "fkrtl" || jenis_faskes == "2";
    auto result =
        hospital ? get_rujukan_fkrtl(client, identifier) : get_rujukan_fktp(client, identifier);
    if (!result) {
        common::log_err("[VESTRA-BACKEND] ❌ Error penarikan rujukan BPJS: {}", result.error());
    }
    return result;
}

}  // namespace kps::bpjs
