// How a typed or scanned booking search key is understood: which kind of identifier its
// shape says it is. Pure text rules, no database.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "common/unicode_trim.h"

namespace kps::db {

enum class BookingKeyKind {
    ControlLetter,  // a control-letter number: the record number comes from its SEP
    Nik,            // a 16-digit national identity number
    CardNumber,     // a 13-digit insurance card number
    RecordNumber,   // at most 10 digits, no "/": taken as the record number itself
    Other,          // booking code, visit number, referral number...
};

using common::trim_unicode;

// `provider_codes` are the hospital's own BPJS provider codes: a key that begins with the
// first four characters of one of them may be a control-letter number without a "K".
BookingKeyKind classify_booking_key(std::string_view key,
                                    std::span<const std::string> provider_codes);

// Whether the key may be a control-letter number by its length and letters alone (at least 15
// bytes with an alphabetic character), so that the provider codes are worth looking up.
bool may_be_control_letter(std::string_view key);

// Whether a trimmed identifier names nobody: empty, only zeros ("0", "000") or without any
// letter or digit ("-", "."). Hospital rows hold such texts for "no number", so searching by
// one would find an arbitrary patient.
bool is_placeholder_identifier(std::string_view key);

}  // namespace kps::db
