#include "printing/ticket_print_data.h"

#include <gtest/gtest.h>

namespace kps::printing {
namespace {

using common::Json;

Json required_only() {
    return Json{{"nama_rs", "RSUD Sulvaki"},       {"alamat_rs", "Jl. Merdeka 1"},
                {"no_rawat", "2026/03/04/000123"}, {"no_reg", "007"},
                {"tgl_registrasi", "2026-03-04"},  {"jam_reg", "09:05:07"},
                {"no_rkm_medis", "000456"},        {"nm_pasien", "SITI AMINAH"},
                {"poli", "PENYAKIT DALAM"},        {"dokter", "dr. Budi"},
                {"penjab", "BPJS Kesehatan"}};
}

TEST(TicketPrintData, RequiredKeysOnlyGiveAbsentOptionalsWrittenAsNull) {
    auto ticket = read_ticket_print_data(required_only());
    ASSERT_TRUE(ticket) << ticket.error();
    EXPECT_EQ(ticket->penjab, "BPJS Kesehatan");
    EXPECT_FALSE(ticket->tgl_lahir || ticket->jk || ticket->umur || ticket->no_sep ||
                 ticket->no_rujukan || ticket->diagnosa);
    EXPECT_EQ(common::dump_compact(Json(*ticket)),
              R"({"nama_rs":"RSUD Sulvaki","alamat_rs":"Jl. Merdeka 1",)"
              R"("no_rawat":"2026/03/04/000123","no_reg":"007","tgl_registrasi":"2026-03-04",)"
              R"("jam_reg":"09:05:07","no_rkm_medis":"000456","nm_pasien":"SITI AMINAH",)"
              R"("tgl_lahir":null,"jk":null,"umur":null,"poli":"PENYAKIT DALAM",)"
              R"("dokter":"dr. Budi","penjab":"BPJS Kesehatan","no_sep":null,)"
              R"("no_rujukan":null,"diagnosa":null})");
}

TEST(TicketPrintData, EmptyNullAndMissingOptionalsDiffer) {
    Json empty = required_only();
    empty["no_sep"] = "";
    Json null_sep = required_only();
    null_sep["no_sep"] = nullptr;
    auto a = read_ticket_print_data(empty);
    auto b = read_ticket_print_data(null_sep);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->no_sep, std::optional<std::string>(""));
    EXPECT_EQ(b->no_sep, std::nullopt);
}

TEST(TicketPrintData, ExtraKeysAreSkippedAndKeyOrderIsFree) {
    Json reordered = Json::object();
    reordered["kd_poli"] = Json::array({1, 2});
    const Json base = required_only();
    for (auto it = base.rbegin(); it != base.rend(); ++it) reordered[it.key()] = it.value();
    auto ticket = read_ticket_print_data(reordered);
    ASSERT_TRUE(ticket) << ticket.error();
    EXPECT_EQ(*ticket, *read_ticket_print_data(base));
}

TEST(TicketPrintData, RejectionTexts) {
    struct Case {
        std::string name;
        Json value;
        std::string error;
    };
    auto with = [](std::string key, Json v) {
        Json j = required_only();
        j[key] = std::move(v);
        return j;
    };
    Json no_penjab = required_only();
    no_penjab.erase("penjab");
    Json sixteen = Json::array();
    for (int i = 0; i < 16; ++i) sixteen.push_back("x");
    Json eighteen = sixteen;
    eighteen.push_back("x");
    eighteen.push_back("x");
    Json typed_before_short = sixteen;
    typed_before_short[3] = 7;

    const std::vector<Case> cases = {
        {"number for a required text", with("no_reg", 7),
         "invalid type: integer `7`, expected a string"},
        {"null for a required text", with("poli", nullptr),
         "invalid type: null, expected a string"},
        {"number for an optional text", with("no_sep", 12),
         "invalid type: integer `12`, expected a string"},
        {"missing required key", no_penjab, "missing field `penjab`"},
        {"sixteen elements", sixteen,
         "invalid length 16, expected struct TicketPrintData with 17 elements"},
        {"eighteen elements", eighteen, "invalid length 18, expected fewer elements in array"},
        {"bad element before the short end", typed_before_short,
         "invalid type: integer `7`, expected a string"},
        {"a text for the record", Json("tiket"),
         R"(invalid type: string "tiket", expected struct TicketPrintData)"},
        {"null for the record", Json(nullptr),
         "invalid type: null, expected struct TicketPrintData"},
    };
    for (const auto& c : cases) {
        auto r = read_ticket_print_data(c.value);
        ASSERT_FALSE(r) << c.name;
        EXPECT_EQ(r.error(), c.error) << c.name;
    }
    EXPECT_TRUE(read_ticket_print_data(with("no_reg", "7")));
}

TEST(TicketPrintData, ArrayFormReadsFieldsInOrderWithNullOnlyForOptionals) {
    // Field order, with the optional slots tgl_lahir, jk, umur and no_sep, no_rujukan, diagnosa.
    Json array = Json::array();
    for (const char* text : {"RSUD Sulvaki", "Jl. Merdeka 1", "2026/03/04/000123", "007",
                             "2026-03-04", "09:05:07", "000456", "SITI AMINAH", "1990-01-02"}) {
        array.push_back(text);
    }
    array.push_back(nullptr);
    for (const char* text : {"", "PENYAKIT DALAM", "dr. Budi", "BPJS Kesehatan", "0301R001"}) {
        array.push_back(text);
    }
    array.push_back(nullptr);
    array.push_back("I10");
    auto ticket = read_ticket_print_data(array);
    ASSERT_TRUE(ticket) << ticket.error();
    EXPECT_EQ(ticket->tgl_lahir, std::optional<std::string>("1990-01-02"));
    EXPECT_EQ(ticket->jk, std::nullopt);
    EXPECT_EQ(ticket->umur, std::optional<std::string>(""));
    EXPECT_EQ(ticket->poli, "PENYAKIT DALAM");
    EXPECT_EQ(ticket->no_sep, std::optional<std::string>("0301R001"));
    EXPECT_EQ(ticket->diagnosa, std::optional<std::string>("I10"));

    array[0] = nullptr;
    EXPECT_EQ(read_ticket_print_data(array).error(), "invalid type: null, expected a string");
}

TEST(TicketPrintData, WrittenTextReadsBackEqualIncludingEscapes) {
    TicketPrintData t = *read_ticket_print_data(required_only());
    t.nm_pasien = "NUR \"ANI\" \\ K\xc3\xa9\x1b";
    t.no_sep = "";
    t.umur = "36 Th";
    const std::string text = common::dump_compact(Json(t));
    EXPECT_NE(text.find(R"("nm_pasien":"NUR \"ANI\" \\ K)"
                        "\xc3\xa9"
                        R"(\u001b")"),
              std::string::npos)
        << text;
    auto back = read_ticket_print_data(*common::parse_json(text));
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(*back, t);
}

}  // namespace
}  // namespace kps::printing
