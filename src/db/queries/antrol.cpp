#include "db/queries/antrol.h"

namespace kps::db {
namespace {

constexpr std::string_view kCreateStatus200 =
    "CREATE TABLE IF NOT EXISTS `referensi_mobilejkn_bpjs_taskid_status200` ("
    "`no_rawat` varchar(17) NOT NULL, "
    "`taskid1` varchar(19) DEFAULT '0000-00-00 00:00:00', "
    "`taskid2` varchar(19) DEFAULT '0000-00-00 00:00:00', "
    "`taskid3` varchar(19) DEFAULT '0000-00-00 00:00:00', "
    "`taskid4` varchar(19) DEFAULT '0000-00-00 00:00:00', "
    "`taskid5` varchar(19) DEFAULT '0000-00-00 00:00:00', "
    "`taskid6` varchar(19) DEFAULT '0000-00-00 00:00:00', "
    "`taskid7` varchar(19) DEFAULT '0000-00-00 00:00:00', "
    "PRIMARY KEY (`no_rawat`)"
    ") ENGINE=InnoDB DEFAULT CHARSET=latin1;";

constexpr std::string_view kUpsertStatus200 =
    "INSERT INTO referensi_mobilejkn_bpjs_taskid_status200 "
    "(no_rawat, taskid1, taskid2, taskid3, taskid4, taskid5, taskid6, taskid7) "
    "VALUES (?, '0000-00-00 00:00:00', '0000-00-00 00:00:00', '0000-00-00 00:00:00', "
    "'0000-00-00 00:00:00', '0000-00-00 00:00:00', '0000-00-00 00:00:00', "
    "'0000-00-00 00:00:00') "
    "ON DUPLICATE KEY UPDATE no_rawat = VALUES(no_rawat)";

constexpr std::string_view kCreateStatus201 =
    "CREATE TABLE IF NOT EXISTS `qorel_referensi_mobilejkn_bpjs_taskid_status201` ("
    "`no_rawat` varchar(17) NOT NULL, "
    "`pesan` text DEFAULT NULL, "
    "`code` varchar(10) DEFAULT NULL, "
    "`tgl_input` timestamp NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP, "
    "PRIMARY KEY (`no_rawat`)"
    ") ENGINE=InnoDB DEFAULT CHARSET=latin1;";

constexpr std::string_view kUpsertStatus201 =
    "INSERT INTO qorel_referensi_mobilejkn_bpjs_taskid_status201 (no_rawat, pesan, code) "
    "VALUES (?, ?, ?) ON DUPLICATE KEY UPDATE pesan = VALUES(pesan), code = VALUES(code)";

}  // namespace

void save_taskid_status200(const DbPool& pool, std::string_view no_rawat) {
    // Created before every write: the table may have been dropped or never made.
    (void)pool->execute(kCreateStatus200);
    const Param params[] = {no_rawat};
    (void)pool->execute(kUpsertStatus200, params);
}

void save_taskid_status201(const DbPool& pool, std::string_view no_rawat, std::string_view pesan,
                           std::string_view code) {
    (void)pool->execute(kCreateStatus201);
    const Param params[] = {no_rawat, pesan, code};
    (void)pool->execute(kUpsertStatus201, params);
}

}  // namespace kps::db
