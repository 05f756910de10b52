// The client of the insurer's VClaim and Antrean web services: the five configured values,
// copied as stored. Each command builds its own from the configuration it loaded and drops it
// when it ends; requests made with it are the free functions of requests.h.
#pragma once

#include <chrono>
#include <string>

#include "config/app_config.h"

namespace kps::bpjs {

struct BpjsClient {
    std::string cons_id;
    std::string secret_key;
    std::string user_key;
    std::string base_url_vclaim;
    std::string base_url_antrean;
    // A stalled insurer must not hold a patient's check-in forever.
    std::chrono::milliseconds connect_timeout{std::chrono::seconds(10)};
    std::chrono::milliseconds total_timeout{std::chrono::seconds(60)};
};

// A client with the five values of the configuration's insurer section, as stored.
inline BpjsClient make_bpjs_client(const config::BpjsConfig& settings) {
    return BpjsClient{settings.cons_id, settings.secret_key, settings.user_key,
                      settings.base_url_vclaim, settings.base_url_antrean};
}

}  // namespace kps::bpjs
