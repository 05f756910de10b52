#include "printing/ticket_print_data.h"

#include <fmt/format.h>

#include <array>
#include <string_view>

#include "common/json_phrases.h"

namespace kps::printing {
namespace {

using common::Json;

// One field of the record: its key, whether it may be absent, and where it lives.
struct Field {
    std::string_view key;
    std::string TicketPrintData::*required = nullptr;
    std::optional<std::string> TicketPrintData::*optional = nullptr;
};

constexpr size_t kFieldCount = 17;

const std::array<Field, kFieldCount>& fields() {
    using T = TicketPrintData;
    static const std::array<Field, kFieldCount> all = {{
        {"nama_rs", &T::nama_rs},
        {"alamat_rs", &T::alamat_rs},
        {"no_rawat", &T::no_rawat},
        {"no_reg", &T::no_reg},
        {"tgl_registrasi", &T::tgl_registrasi},
        {"jam_reg", &T::jam_reg},
        {"no_rkm_medis", &T::no_rkm_medis},
        {"nm_pasien", &T::nm_pasien},
        {"tgl_lahir", nullptr, &T::tgl_lahir},
        {"jk", nullptr, &T::jk},
        {"umur", nullptr, &T::umur},
        {"poli", &T::poli},
        {"dokter", &T::dokter},
        {"penjab", &T::penjab},
        {"no_sep", nullptr, &T::no_sep},
        {"no_rujukan", nullptr, &T::no_rujukan},
        {"diagnosa", nullptr, &T::diagnosa},
    }};
    return all;
}

std::string invalid_type(const Json& value, std::string_view expected) {
    return common::invalid_type(common::phrase_of(value), expected);
}

// Stores one value into its field; null is accepted only by the optional fields.
std::expected<void, std::string> assign(TicketPrintData& ticket, const Field& field,
                                        const Json& value) {
    if (field.optional != nullptr && value.is_null()) {
        ticket.*field.optional = std::nullopt;
        return {};
    }
    if (!value.is_string()) return std::unexpected(invalid_type(value, "a string"));
    if (field.optional != nullptr) {
        ticket.*field.optional = value.get<std::string>();
    } else {
        ticket.*field.required = value.get<std::string>();
    }
    return {};
}

std::expected<TicketPrintData, std::string> read_object(const Json& object) {
    TicketPrintData ticket;
    std::array<bool, kFieldCount> seen{};
    // Values are judged in the order the keys arrive; missing fields only after all of them.
    for (const auto& [key, value] : object.items()) {
        for (size_t i = 0; i < kFieldCount; ++i) {
            if (fields()[i].key != key) continue;
            auto stored = assign(ticket, fields()[i], value);
            if (!stored) return std::unexpected(stored.error());
            seen[i] = true;
            break;
        }
    }
    for (size_t i = 0; i < kFieldCount; ++i) {
        if (!seen[i] && fields()[i].required != nullptr) {
            return std::unexpected(fmt::format("missing field `{}`", fields()[i].key));
        }
    }
    return ticket;
}

std::expected<TicketPrintData, std::string> read_array(const Json& array) {
    TicketPrintData ticket;
    const size_t count = array.size();
    for (size_t i = 0; i < kFieldCount && i < count; ++i) {
        auto stored = assign(ticket, fields()[i], array[i]);
        if (!stored) return std::unexpected(stored.error());
    }
    if (count < kFieldCount) {
        return std::unexpected(
            fmt::format("invalid length {}, expected struct TicketPrintData with {} elements",
                        count, kFieldCount));
    }
    if (count > kFieldCount) {
        return std::unexpected(
            fmt::format("invalid length {}, expected fewer elements in array", count));
    }
    return ticket;
}

}  // namespace

std::expected<TicketPrintData, std::string> read_ticket_print_data(const Json& value) {
    if (value.is_object()) return read_object(value);
    if (value.is_array()) return read_array(value);
    return std::unexpected(invalid_type(value, "struct TicketPrintData"));
}

void to_json(Json& json, const TicketPrintData& ticket) {
    json = Json::object();
    for (const Field& field : fields()) {
        if (field.optional == nullptr) {
            json[std::string(field.key)] = ticket.*field.required;
        } else if (const auto& text = ticket.*field.optional) {
            json[std::string(field.key)] = *text;
        } else {
            json[std::string(field.key)] = nullptr;
        }
    }
}

}  // namespace kps::printing
