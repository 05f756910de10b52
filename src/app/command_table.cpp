// The kiosk's backend commands in the order of the page's service layer. Each row reads its
// arguments in the declared order (the first failure rejects the call) and runs the body.
// A command joins this table together with its body.
#include "app/command_table.h"

#include <optional>
#include <string>
#include <vector>

#include "app/biometric_warmup.h"
#include "app/command_reply.h"
#include "app/kiosk_focus.h"
#include "app/satusehat.h"
#include "app/window_placement.h"
#include "biometric/launch.h"
#include "biometric/readiness.h"
#include "bpjs/control_letter_search.h"
#include "bpjs/fingerprint_dispensation.h"
#include "bpjs/fingerprint_status.h"
#include "bpjs/referral_search.h"
#include "checkin/checkin_mobilejkn.h"
#include "checkin/checkin_umum.h"
#include "checkin/lookup_commands.h"
#include "checkin/sep_dan_registrasi.h"
#include "common/log.h"
#include "config/app_config_json.h"
#include "config/config_store.h"
#include "config/settings_commands.h"
#include "config/update_check.h"
#include "config/update_install.h"
#include "db/db_commands.h"
#include "printing/print_ticket.h"
#include "printing/queue_server.h"

namespace kps::app {
namespace {

CommandResult get_app_config(const CommandArgs&) {
    return Json(config::get_app_config());
}

CommandResult save_app_config(const CommandArgs& args) {
    auto config = args.record("config", config::parse_app_config_value);
    if (!config) return std::unexpected(config.error());
    return to_reply(config::save_app_config(*config));
}

CommandResult import_config_json_cmd(const CommandArgs& args) {
    auto content = args.text("jsonContent");
    if (!content) return std::unexpected(content.error());
    return to_reply(config::import_config_json(*content));
}

CommandResult check_app_configured(const CommandArgs&) {
    return Json(config::check_app_configured());
}

CommandResult reset_factory_settings_cmd(const CommandArgs&) {
    common::log_out("[VESTRA-BACKEND] ⚠️ Mereset aplikasi ke pengaturan pabrik...");
    config::reset_factory_settings();
    return Json(nullptr);
}

CommandResult test_db_connection(const CommandArgs& args) {
    auto config = args.record("config", config::parse_database_config_value);
    if (!config) return std::unexpected(config.error());
    return to_reply(db::test_db_connection(*config));
}

CommandResult get_poliklinik_list_cmd(const CommandArgs&) {
    return to_reply(db::get_poliklinik_list_cmd());
}

CommandResult test_updater_endpoint(const CommandArgs& args) {
    auto url = args.text("url");
    if (!url) return std::unexpected(url.error());
    return to_reply(config::test_updater_endpoint(*url));
}

CommandResult download_and_install_direct_update(const CommandArgs& args) {
    auto url = args.text("downloadUrl");
    if (!url) return std::unexpected(url.error());
    return to_reply(config::download_and_install_direct_update(args.app(), *url));
}

CommandResult search_rujukan_bpjs(const CommandArgs& args) {
    auto identifier = args.text("identifier");
    if (!identifier) return std::unexpected(identifier.error());
    auto jenis_faskes = args.text("jenisFaskes");
    if (!jenis_faskes) return std::unexpected(jenis_faskes.error());
    return bpjs::search_rujukan_bpjs(*identifier, *jenis_faskes);
}

CommandResult search_surat_kontrol(const CommandArgs& args) {
    auto no_surat = args.text("noSurat");
    if (!no_surat) return std::unexpected(no_surat.error());
    return bpjs::search_surat_kontrol(*no_surat);
}

CommandResult check_bpjs_fingerprint(const CommandArgs& args) {
    auto no_kartu = args.text("noKartu");
    if (!no_kartu) return std::unexpected(no_kartu.error());
    return bpjs::check_bpjs_fingerprint(*no_kartu);
}

// The four arguments of the fingerprint dispensation commands, read in order.
struct DispensationArgs {
    std::string no_kartu;
    std::string tgl_sep;
    std::string no_rm;
    std::optional<std::string> keterangan;
};

std::expected<DispensationArgs, std::string> dispensation_args(const CommandArgs& args) {
    auto no_kartu = args.text("noKartu");
    if (!no_kartu) return std::unexpected(no_kartu.error());
    auto tgl_sep = args.text("tglSep");
    if (!tgl_sep) return std::unexpected(tgl_sep.error());
    auto no_rm = args.text("noRm");
    if (!no_rm) return std::unexpected(no_rm.error());
    auto keterangan = args.optional_text("keterangan");
    if (!keterangan) return std::unexpected(keterangan.error());
    return DispensationArgs{*no_kartu, *tgl_sep, *no_rm, *keterangan};
}

CommandResult pengajuan_fingerprint_cmd(const CommandArgs& args) {
    auto a = dispensation_args(args);
    if (!a) return std::unexpected(a.error());
    return bpjs::pengajuan_fingerprint_cmd(a->no_kartu, a->tgl_sep, a->no_rm, a->keterangan);
}

CommandResult approval_fingerprint_cmd(const CommandArgs& args) {
    auto a = dispensation_args(args);
    if (!a) return std::unexpected(a.error());
    return bpjs::approval_fingerprint_cmd(a->no_kartu, a->tgl_sep, a->no_rm, a->keterangan);
}

CommandResult pengajuan_approval_fingerprint_cmd(const CommandArgs& args) {
    auto a = dispensation_args(args);
    if (!a) return std::unexpected(a.error());
    return bpjs::pengajuan_approval_fingerprint_cmd(a->no_kartu, a->tgl_sep, a->no_rm,
                                                    a->keterangan);
}

// Biometric applications. A launch may wait up to a minute for another drive to end and a
// warm-up waits for its drivers: both run as tasks of the runtime, which grows rather than
// let them hold up other commands, never on the thread that serves the window.
CommandResult launch_biometric_cmd(const CommandArgs& args) {
    auto jenis = args.text("jenis");
    if (!jenis) return std::unexpected(jenis.error());
    auto no_kartu = args.text("noKartu");
    if (!no_kartu) return std::unexpected(no_kartu.error());
    return to_reply(biometric::launch_biometric_cmd(*jenis, *no_kartu));
}

CommandResult launch_frista_cmd(const CommandArgs& args) {
    auto no_kartu = args.text("noKartu");
    if (!no_kartu) return std::unexpected(no_kartu.error());
    return to_reply(biometric::launch_biometric_cmd("frista", *no_kartu));
}

CommandResult check_biometric_readiness_cmd(const CommandArgs& args) {
    auto config = args.record("config", config::parse_biometric_config_value);
    if (!config) return std::unexpected(config.error());
    return Json(biometric::check_biometric_readiness_cmd(*config));
}

CommandResult run_warmup_biometrics(const CommandArgs& args) {
    auto result = warmup_biometrics_cmd(args.window());
    if (!result) return std::unexpected(result.error());
    return biometric::warmup_result_json(*result);
}

// Window control. The start-up placement (setup_app) is the shell's setup hook, not a
// command.
CommandResult run_set_kiosk_mode(const CommandArgs& args) {
    auto enable = args.boolean("enable");
    if (!enable) return std::unexpected(enable.error());
    return to_reply(set_kiosk_mode_cmd(*args.window(), *enable));
}

CommandResult run_focus_kiosk_window(const CommandArgs& args) {
    return to_reply(focus_kiosk_window_cmd(*args.window()));
}

CommandResult search_booking_mobilejkn(const CommandArgs& args) {
    auto identifier = args.text("identifier");
    if (!identifier) return std::unexpected(identifier.error());
    return to_reply(checkin::search_booking_mobilejkn(*identifier));
}

CommandResult search_booking_umum(const CommandArgs& args) {
    auto norm = args.text("norm");
    if (!norm) return std::unexpected(norm.error());
    return to_reply(checkin::search_booking_umum(*norm));
}

CommandResult get_pasien_info(const CommandArgs& args) {
    auto identifier = args.text("identifier");
    if (!identifier) return std::unexpected(identifier.error());
    auto patient = checkin::get_pasien_info(*identifier);
    if (!patient) return std::unexpected(std::move(patient.error()));
    return *patient ? Json(**patient) : Json(nullptr);
}

CommandResult run_launch_satusehat(const CommandArgs&) {
    return to_reply(launch_satusehat());
}

CommandResult print_ticket_cmd(const CommandArgs& args) {
    auto data = args.record("data", printing::read_ticket_print_data);
    if (!data) return std::unexpected(data.error());
    return to_reply(printing::print_ticket_cmd(*data));
}

CommandResult get_total_antrian_loket_cmd(const CommandArgs&) {
    return to_reply(printing::get_total_antrian_loket_cmd());
}

CommandResult ambil_antrian_loket_cmd(const CommandArgs&) {
    return to_reply(printing::ambil_antrian_loket_cmd());
}

CommandResult process_checkin_mobilejkn(const CommandArgs& args) {
    auto payload = args.value("payload");
    if (!payload) return std::unexpected(payload.error());
    return to_reply(checkin::run_checkin_mobilejkn(*payload));
}

CommandResult submit_sep_dan_registrasi(const CommandArgs& args) {
    auto payload = args.value("payload");
    if (!payload) return std::unexpected(payload.error());
    return to_reply(checkin::run_sep_dan_registrasi(*payload));
}

CommandResult process_checkin_umum(const CommandArgs& args) {
    auto no_rkm_medis = args.text("noRkmMedis");
    if (!no_rkm_medis) return std::unexpected(no_rkm_medis.error());
    auto kd_dokter = args.text("kdDokter");
    if (!kd_dokter) return std::unexpected(kd_dokter.error());
    auto kd_poli = args.text("kdPoli");
    if (!kd_poli) return std::unexpected(kd_poli.error());
    return to_reply(checkin::run_checkin_umum(*no_rkm_medis, *kd_dokter, *kd_poli));
}

}  // namespace

const CommandTable& kiosk_commands() {
    static const std::vector<CommandSpec> commands = {
        {"get_app_config", Mode::Sync, get_app_config},
        {"save_app_config", Mode::Sync, save_app_config},
        {"import_config_json_cmd", Mode::Sync, import_config_json_cmd},
        {"check_app_configured", Mode::Sync, check_app_configured},
        {"reset_factory_settings_cmd", Mode::Sync, reset_factory_settings_cmd},
        {"test_db_connection", Mode::Async, test_db_connection},
        {"get_poliklinik_list_cmd", Mode::Async, get_poliklinik_list_cmd},
        {"test_updater_endpoint", Mode::Async, test_updater_endpoint},
        {"download_and_install_direct_update", Mode::Async, download_and_install_direct_update},
        {"set_kiosk_mode_cmd", Mode::Sync, run_set_kiosk_mode},
        {"focus_kiosk_window_cmd", Mode::Sync, run_focus_kiosk_window},
        {"launch_satusehat", Mode::Sync, run_launch_satusehat},
        {"search_booking_mobilejkn", Mode::Async, search_booking_mobilejkn},
        {"search_booking_umum", Mode::Async, search_booking_umum},
        {"get_pasien_info", Mode::Async, get_pasien_info},
        {"search_rujukan_bpjs", Mode::Async, search_rujukan_bpjs},
        {"search_surat_kontrol", Mode::Async, search_surat_kontrol},
        {"check_bpjs_fingerprint", Mode::Async, check_bpjs_fingerprint},
        {"pengajuan_fingerprint_cmd", Mode::Async, pengajuan_fingerprint_cmd},
        {"approval_fingerprint_cmd", Mode::Async, approval_fingerprint_cmd},
        {"pengajuan_approval_fingerprint_cmd", Mode::Async, pengajuan_approval_fingerprint_cmd},
        {"process_checkin_mobilejkn", Mode::Async, process_checkin_mobilejkn},
        {"submit_sep_dan_registrasi", Mode::Async, submit_sep_dan_registrasi},
        {"process_checkin_umum", Mode::Async, process_checkin_umum},
        {"launch_biometric_cmd", Mode::Async, launch_biometric_cmd},
        {"launch_frista_cmd", Mode::Async, launch_frista_cmd},
        {"check_biometric_readiness_cmd", Mode::Sync, check_biometric_readiness_cmd},
        {"warmup_biometrics_cmd", Mode::Async, run_warmup_biometrics},
        {"print_ticket_cmd", Mode::Sync, print_ticket_cmd},
        {"get_total_antrian_loket_cmd", Mode::Async, get_total_antrian_loket_cmd},
        {"ambil_antrian_loket_cmd", Mode::Async, ambil_antrian_loket_cmd},
    };
    static const CommandTable table{commands};
    return table;
}

}  // namespace kps::app
