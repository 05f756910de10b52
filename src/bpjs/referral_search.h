// The page's referral search at the insurer: by referral number or card number, from a
// primary-care provider or from a hospital.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "bpjs/bpjs_client.h"
#include "common/json.h"

namespace kps::bpjs {

// Body of the command search_rujukan_bpjs: loads the configuration and asks with a new client.
std::expected<common::Json, std::string> search_rujukan_bpjs(std::string_view identifier,
                                                             std::string_view jenis_faskes);

// The search with a given client: `jenis_faskes` exactly "fkrtl" or "2" asks for hospital
// referrals, anything else for primary-care ones.
std::expected<common::Json, std::string> search_rujukan(const BpjsClient& client,
                                                        std::string_view identifier,
                                                        std::string_view jenis_faskes);

}  // namespace kps::bpjs
