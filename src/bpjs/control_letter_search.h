// The control letter (surat kontrol) as the hospital database recorded it when it was issued,
// with the SEP it refers to. Only the database is asked; the insurer is not.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "common/json.h"

namespace kps::bpjs {

// Body of the command search_surat_kontrol: the letter numbered `no_surat` (used as given) as
// a JSON object with its keys in name order; "Surat Kontrol tidak ditemukan di database SIMRS"
// when it is not recorded or cannot be read, or the pool's text when there is no database.
std::expected<common::Json, std::string> search_surat_kontrol(std::string_view no_surat);

}  // namespace kps::bpjs
