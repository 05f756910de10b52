// The Mobile JKN booking search against the sample bookings and visits, and the rules that
// classify the search key.
#include "db/queries/bookings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/queries/booking_key.h"
#include "test_database.h"

namespace kps::db {
namespace {

using testing::TestDatabase;

TEST(BookingKey, ShapeDecidesTheKind) {
    const std::vector<std::string> own = {"0301R001", "12"};
    struct Case {
        const char* key;
        BookingKeyKind kind;
    };
    const Case cases[] = {
        {"0301R0011225K000777", BookingKeyKind::ControlLetter},  // letters and a K
        {"0999R0011225K000777", BookingKeyKind::ControlLetter},  // K anywhere will do
        {"0301R0011225X000999", BookingKeyKind::ControlLetter},  // own provider code prefix
        {"0999R0011225X000999", BookingKeyKind::Other},          // neither
        {"0301R001122K", BookingKeyKind::Other},                 // shorter than 15
        {"123456789012345K", BookingKeyKind::ControlLetter},
        {"1234567890123456", BookingKeyKind::Nik},
        {"0301000000000000", BookingKeyKind::Nik},  // digits only: no letter
        {"0001234567890", BookingKeyKind::CardNumber},
        {"000001", BookingKeyKind::RecordNumber},
        {"1234567890", BookingKeyKind::RecordNumber},  // ten digits
        {"12345678901", BookingKeyKind::Other},        // eleven
        {"123456789012", BookingKeyKind::Other},       // twelve
        {"", BookingKeyKind::RecordNumber},
        {"2026/01/05/000123", BookingKeyKind::Other},
        {"BK006", BookingKeyKind::Other},
        {"ÄÖÜ-kontrol-123456", BookingKeyKind::Other},  // letters but no K or prefix
        {"ÄÖÜ-Kontrol-123456", BookingKeyKind::ControlLetter},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(classify_booking_key(c.key, own), c.kind) << c.key;
    }
    EXPECT_EQ(classify_booking_key("1299R0011225X000999", own), BookingKeyKind::Other)
        << "codes shorter than four characters prefix nothing";
}

TEST(BookingKey, TrimsUnicodeWhiteSpace) {
    EXPECT_EQ(trim_unicode(" \t000001\r\n"), "000001");
    EXPECT_EQ(trim_unicode("\u00A0\u3000000001\u2003"), "000001");
    EXPECT_EQ(trim_unicode("  "), "");
    EXPECT_EQ(trim_unicode("A B"), "A B");
    EXPECT_EQ(trim_unicode("É"), "É");
}

struct Expected {
    std::string no_rawat;
    bool is_mjkn;
    std::string status;
};

class BookingSearch : public ::testing::Test {
  protected:
    BookingSearch() : pool_(db_.pool()) {
        today_ = *db_.scalar("SELECT DATE_FORMAT(CURDATE(), '%Y/%m/%d')");
        yesterday_ = *db_.scalar("SELECT DATE_FORMAT(CURDATE() - INTERVAL 1 DAY, '%Y/%m/%d')");
        tomorrow_ = *db_.scalar("SELECT DATE_FORMAT(CURDATE() + INTERVAL 1 DAY, '%Y/%m/%d')");
        long_ago_ = *db_.scalar("SELECT DATE_FORMAT(CURDATE() - INTERVAL 40 DAY, '%Y/%m/%d')");
    }

    // Patient 000001: today's walk-in visit, today's booking, today's booking cancelled at
    // the hospital, then tomorrow's and yesterday's bookings.
    std::vector<Expected> patient_one() const {
        return {{today_ + "/000012", false, "Belum"},
                {today_ + "/000010", true, "Belum"},
                {today_ + "/000011", true, "Batal"},
                {tomorrow_ + "/000001", true, "Belum"},
                {yesterday_ + "/000005", true, "Sudah"}};
    }

    static std::vector<Expected> summary(const std::vector<BookingMobileJknRow>& rows) {
        std::vector<Expected> out;
        for (const auto& r : rows) out.push_back({r.no_rawat, r.is_mjkn, r.status});
        return out;
    }

    TestDatabase db_;
    DbPool pool_;
    std::string today_, yesterday_, tomorrow_, long_ago_;
};

bool operator==(const Expected& a, const Expected& b) {
    return a.no_rawat == b.no_rawat && a.is_mjkn == b.is_mjkn && a.status == b.status;
}

void PrintTo(const Expected& e, std::ostream* os) {
    *os << "{" << e.no_rawat << ", " << (e.is_mjkn ? "mjkn" : "visit") << ", " << e.status << "}";
}

TEST_F(BookingSearch, EachKindOfKeyFindsItsBookings) {
    const std::vector<Expected> card_only = {{today_ + "/000020", true, "Belum"}};
    struct Case {
        std::string key;
        std::vector<Expected> expected;
    };
    const std::vector<Case> cases = {
        {"000001", patient_one()},               // record number
        {" \t000001\n", patient_one()},          // trimmed first
        {"3374010101800001", patient_one()},     // NIK of a known patient
        {"0001234567890", patient_one()},        // card of a known patient
        {"0301R0011225K000777", patient_one()},  // control letter with its SEP
        {"0301R0011225X000999", patient_one()},  // own provider prefix, no K
        {"3374999999999999", card_only},         // NIK nobody has: booking's nik
        {"0009999999999", card_only},            // card without a patient record
        {"BK006", card_only},                    // booking code
        {today_ + "/000010", {{today_ + "/000010", true, "Belum"}}},  // visit number
        {yesterday_ + "/000005", {{yesterday_ + "/000005", true, "Sudah"}}},
        {long_ago_ + "/000003", {{long_ago_ + "/000003", true, "Sudah"}}},  // any date
        {"0301R0011225K000888", {{today_ + "/000021", true, "Belum"}}},     // letter, no SEP
        {"0999R0011225X000999", {}},  // neither a letter nor a number
        {"12345678901", {}},
        {"999999", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(summary(find_booking_mobilejkn(pool_, c.key)), c.expected) << "key " << c.key;
    }
}

TEST_F(BookingSearch, RowsCarryTheirNamesAndReferences) {
    const auto card_only = find_booking_mobilejkn(pool_, "0009999999999");
    ASSERT_EQ(card_only.size(), 1u);
    const BookingMobileJknRow& b = card_only[0];
    EXPECT_EQ(b.nama, "PASIEN BPJS");
    EXPECT_EQ(b.norm, "");
    EXPECT_EQ(b.tgl_lahir, std::nullopt);
    EXPECT_EQ(b.jk, std::nullopt);
    EXPECT_EQ(b.no_tlp, std::nullopt);
    EXPECT_EQ(b.nohp, "0899999");
    EXPECT_EQ(b.status_daftar, "Baru");
    EXPECT_EQ(b.namadokter, "99999") << "an unmapped doctor keeps the booking's code";
    EXPECT_EQ(b.namapoli, "ANAK");
    EXPECT_EQ(b.no_sep, std::nullopt);

    const auto letter = find_booking_mobilejkn(pool_, "0301R0011225K000777");
    ASSERT_EQ(letter.size(), 5u);
    const BookingMobileJknRow& walk_in = letter[0];
    EXPECT_FALSE(walk_in.is_mjkn);
    EXPECT_EQ(walk_in.nomorreferensi, "0301R0011225K000777");
    EXPECT_EQ(walk_in.jeniskunjungan, "3. Kontrol");
    EXPECT_EQ(walk_in.nohp, "081234567890") << "a visit's mobile number is the patient's phone";
    EXPECT_EQ(walk_in.kodedokter, "D002") << "an unmapped doctor keeps the hospital code";
    EXPECT_EQ(walk_in.namadokter, "dr. Budi, Sp.A");
    EXPECT_EQ(walk_in.kodepoli, "ANA");
    EXPECT_EQ(walk_in.namapoli, "ANAK");
    const BookingMobileJknRow& booked = letter[1];
    EXPECT_EQ(booked.nama, "SITI AMINAH");
    EXPECT_EQ(booked.tgl_lahir, "1980-01-01");
    EXPECT_EQ(booked.status_daftar, "Lama");
    EXPECT_EQ(booked.namadokter, "dr. Andi, Sp.PD");
    EXPECT_EQ(booked.namapoli, "PENYAKIT DALAM");
    EXPECT_EQ(booked.jeniskunjungan, "1 (Rujukan FKTP)");
    EXPECT_EQ(booked.no_sep, "0301R0010000V000010");

    const auto plain = find_booking_mobilejkn(pool_, "000001");
    EXPECT_EQ(plain[0].nomorreferensi, "") << "only a control-letter key fills in references";
    EXPECT_EQ(plain[0].jeniskunjungan, "1. Rujukan FKTP");
}

TEST_F(BookingSearch, TodaysVisitsOfOtherBpjsPayersAreListed) {
    const auto rows = find_booking_mobilejkn(pool_, "000003");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].no_rawat, today_ + "/000014");
    EXPECT_FALSE(rows[0].is_mjkn);
    EXPECT_EQ(rows[0].nomorkartu, "0003333333333");
    EXPECT_EQ(rows[0].tgl_lahir, std::nullopt);

    const auto self_pay = find_booking_mobilejkn(pool_, today_ + "/000013");
    EXPECT_TRUE(self_pay.empty()) << "a self-pay visit is not a BPJS visit";
}

TEST_F(BookingSearch, ACancelledRegistrationCancelsTheListedBooking) {
    db_.exec(
        "UPDATE referensi_mobilejkn_bpjs SET status = 'Checkin' WHERE nobooking = 'BK001';"
        "UPDATE reg_periksa SET stts = 'Batal' WHERE no_rawat = CONCAT(DATE_FORMAT("
        "CURDATE(), '%Y/%m/%d'), '/000010')");
    const auto rows = find_booking_mobilejkn(pool_, today_ + "/000010");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].status, "Batal");
    EXPECT_TRUE(rows[0].is_mjkn);
}

TEST_F(BookingSearch, BlankKeysFindNothing) {
    // Bookings and visits without a record number exist in real hospital data.
    db_.exec(
        "SET FOREIGN_KEY_CHECKS=0; SET SESSION sql_mode='';"
        "INSERT INTO pasien (no_rkm_medis, nm_pasien, kd_pj, kd_kel, kd_kec, kd_kab, "
        "perusahaan_pasien, suku_bangsa, bahasa_pasien, cacat_fisik, kd_prop) VALUES "
        "('', 'ANONYMOUS', 'BPJ', 1, 1, 1, '-', 1, 1, 1, 1);"
        "INSERT INTO referensi_mobilejkn_bpjs (nobooking, no_rawat, norm, tanggalperiksa, status) "
        "VALUES ('BK099', 'X/000099', '', CURDATE(), 'Belum');"
        "INSERT INTO reg_periksa (no_rawat, tgl_registrasi, no_rkm_medis, kd_pj, status_lanjut) "
        "VALUES ('X/000098', CURDATE(), '', 'BPJ', 'Ralan')");
    for (const char* blank : {"", " ", "\t\n", "\u00A0"}) {
        EXPECT_TRUE(find_booking_mobilejkn(pool_, blank).empty()) << "'" << blank << "'";
    }
}

TEST_F(BookingSearch, FailuresLeaveOutWhatTheyWouldHaveFound) {
    db_.exec("SET FOREIGN_KEY_CHECKS=0; DROP TABLE referensi_mobilejkn_bpjs");
    EXPECT_EQ(summary(find_booking_mobilejkn(pool_, "000001")),
              (std::vector<Expected>{{today_ + "/000012", false, "Belum"},
                                     {today_ + "/000010", false, "Belum"},
                                     {today_ + "/000011", false, "Batal"}}));
}

TEST_F(BookingSearch, ControlLetterLookup) {
    EXPECT_EQ(get_norm_by_surat_kontrol(pool_, "0301R0011225K000777"), "000001");
    EXPECT_EQ(get_norm_by_surat_kontrol(pool_, "0301R0011225K000888"), std::nullopt);
    db_.exec("SET FOREIGN_KEY_CHECKS=0; DROP TABLE bridging_sep");
    EXPECT_EQ(get_norm_by_surat_kontrol(pool_, "0301R0011225K000777"), std::nullopt);
}

TEST_F(BookingSearch, JsonKeepsTheFieldOrderWithNullsForAbsentFields) {
    const auto rows = find_booking_mobilejkn(pool_, "BK006");
    ASSERT_EQ(rows.size(), 1u);
    const common::Json json = rows[0];
    EXPECT_EQ(json.dump(),
              R"({"no_rawat":")" + today_ +
                  R"(/000020","norm":"","nomorkartu":"0009999999999","nik":"3374999999999999",)"
                  R"("nama":"PASIEN BPJS","tgl_lahir":null,"jk":null,"no_tlp":null,)"
                  R"("nohp":"0899999","status_daftar":"Baru","is_mjkn":true,"tanggalperiksa":")" +
                  *db_.scalar("SELECT CURDATE()") +
                  R"(","kodedokter":"99999","namadokter":"99999","kodepoli":"ANA",)"
                  R"("namapoli":"ANAK","nomorreferensi":"0301U0010101P000006",)"
                  R"j("jeniskunjungan":"1 (Rujukan FKTP)","status":"Belum","no_sep":null})j");
}

}  // namespace
}  // namespace kps::db
