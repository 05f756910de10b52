// Values fitted to the hospital system's bridging_sep as the server defines it: what a
// strict server would refuse after the SEP was issued is shaped, or refused before.
#include "db/column_fit.h"

#include <gtest/gtest.h>

#include "db/queries/sep.h"
#include "test_database.h"

namespace kps::db {
namespace {

using testing::Sample;
using testing::TestDatabase;

const std::string kLong150(150, 'x');

TEST(ColumnFit, ValuesTakeTheShapeOfTheirColumn) {
    TestDatabase db(Sample::None);
    const auto columns = table_columns(db.pool(), "bridging_sep");
    ASSERT_TRUE(columns) << columns.error();
    struct Case {
        std::string column;
        std::string value;
        Fit fit;
        std::optional<std::string> fitted;  // nullopt: NULL
    };
    const std::vector<Case> cases = {
        {"jkel", "", Fit::Loose, std::nullopt},
        {"jkel", "p", Fit::Loose, "P"},
        {"jkel", "X", Fit::Loose, std::nullopt},
        {"catatan", kLong150, Fit::Loose, std::string(100, 'x')},
        {"nama_pasien", "Siti Müller 王芳 😀", Fit::Loose, "Siti Müller ?? ?"},
        {"nmpolitujuan", std::string(49, 'a') + "é€z", Fit::Loose, std::string(49, 'a') + "é"},
        {"tglrujukan", "31-12-2026", Fit::Exact, "2026-12-31"},
        {"tglrujukan", "2026/02/28", Fit::Exact, "2026-02-28"},
        {"tglrujukan", "", Fit::Exact, std::nullopt},
        {"tanggal_lahir", "0000-00-00", Fit::Loose, std::nullopt},
        {"tanggal_lahir", "tidak tahu", Fit::Loose, std::nullopt},
        {"asesmenpelayanan", "9", Fit::Loose, ""},
        {"klsrawat", "", Fit::Loose, std::nullopt},
        {"diagawal", "I10", Fit::Exact, "I10"},
    };
    for (const Case& c : cases) {
        auto fitted = fit_value(c.column, columns->get()->at(c.column), c.value, c.fit);
        ASSERT_TRUE(fitted) << c.column << " '" << c.value << "': " << fitted.error();
        EXPECT_EQ(*fitted, c.fitted) << c.column << " '" << c.value << "'";
    }
}

TEST(ColumnFit, ValuesTheInsurerNeedsExactlyAreRefusedInsteadOfChanged) {
    TestDatabase db(Sample::None);
    const auto columns = table_columns(db.pool(), "bridging_sep");
    ASSERT_TRUE(columns) << columns.error();
    struct Case {
        std::string column;
        std::string value;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {"diagawal", "A01.234567890", "kolom diagawal 'A01.234567890' melebihi 10 karakter"},
        {"no_kartu", std::string(26, '1'),
         "kolom no_kartu '" + std::string(26, '1') + "' melebihi"},
        {"no_rujukan", "rujukan-ü-王", "kolom no_rujukan 'rujukan-ü-王' melebihi 40 karakter"},
        {"tglrujukan", "2026-02-30", "kolom tglrujukan '2026-02-30' bukan tanggal"},
        {"tglsep", "12/31/2026", "kolom tglsep '12/31/2026' bukan tanggal"},
        {"tujuankunjungan", "7", "kolom tujuankunjungan '7' tidak termasuk nilai"},
    };
    for (const Case& c : cases) {
        const Fit fit = c.column == "tujuankunjungan" ? Fit::Loose : Fit::Exact;
        auto fitted = fit_value(c.column, columns->get()->at(c.column), c.value, fit);
        ASSERT_FALSE(fitted) << c.column << " '" << c.value << "' was taken";
        EXPECT_TRUE(fitted.error().starts_with(c.reason)) << fitted.error();
    }
}

TEST(ColumnFit, DefinitionsAreReadOncePerPoolFromTheServer) {
    TestDatabase db(Sample::None);
    db.exec("ALTER TABLE bridging_sep MODIFY catatan varchar(200) DEFAULT NULL");
    const DbPool pool = db.pool();
    auto wide = table_columns(pool, "bridging_sep");
    ASSERT_TRUE(wide) << wide.error();
    EXPECT_EQ(fit_value("catatan", wide->get()->at("catatan"), kLong150, Fit::Loose), kLong150)
        << "a hospital with a wider column keeps the whole note";

    db.exec("ALTER TABLE bridging_sep MODIFY catatan varchar(100) DEFAULT NULL");
    auto again = table_columns(pool, "bridging_sep");
    ASSERT_TRUE(again) << again.error();
    EXPECT_EQ(again->get(), wide->get()) << "the pool asks information_schema once";
    auto fresh = table_columns(db.pool(), "bridging_sep");
    ASSERT_TRUE(fresh) << fresh.error();
    EXPECT_EQ(fresh->get()->at("catatan").max_chars, 100u) << "a new pool reads them again";
}

TEST(ColumnFit, DatesReadOneWayOnly) {
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
        {"2026-12-31", "2026-12-31"},  {"31-12-2026", "2026-12-31"},
        {"31/12/2026", "2026-12-31"},  {" 2026-12-31 08:00:00", "2026-12-31"},
        {"2024-02-29", "2024-02-29"},  {"2026-02-29", std::nullopt},
        {"2026-13-01", std::nullopt},  {"26-12-31", std::nullopt},
        {"2026-12-31x", std::nullopt}, {"", std::nullopt},
        {"31-12-26", std::nullopt},    {"2026.12.31", std::nullopt},
    };
    for (const auto& [text, date] : cases) EXPECT_EQ(normalised_date(text), date) << text;
}

}  // namespace
}  // namespace kps::db
