#include "bpjs/fingerprint_status.h"

#include <algorithm>
#include <ctime>

#include "bpjs/bpjs_client.h"
#include "bpjs/requests.h"
#include "common/local_clock.h"
#include "common/log.h"
#include "config/app_config.h"
#include "config/text_util.h"
#include "db/db_pool.h"
#include "db/queries/patients.h"

namespace kps::bpjs {
namespace {

// The card number the hospital database knows for the identifier; the cleaned identifier
// when it knows none or cannot be asked. Database failures are not the page's concern.
std::string resolve_card_number(const config::DatabaseConfig& database, std::string_view given,
                                const std::string& cleaned) {
    auto pool = db::get_db_pool(database);
    if (!pool) return cleaned;

    auto by_identifier = db::find_no_peserta_by_identifier(*pool, cleaned);
    if (by_identifier && *by_identifier) {
        const std::string card(config::trim_unicode(**by_identifier));
        if (!is_card_number(card)) return cleaned;
        common::log_out("[VESTRA-BACKEND] ℹ️ Resolusi identifier '{}' -> No. Kartu BPJS: '{}'",
                        cleaned, card);
        return card;
    }

    // A visit number keeps its slashes: look it up as typed.
    const std::string_view no_rawat = config::trim_unicode(given);
    auto by_visit = db::find_no_peserta_by_no_rawat(*pool, no_rawat);
    if (by_visit && *by_visit) {
        const std::string card(config::trim_unicode(**by_visit));
        if (is_card_number(card)) {
            common::log_out(
                "[VESTRA-BACKEND] ℹ️ Resolusi No. Rawat '{}' -> No. Kartu BPJS: '{}'", no_rawat,
                card);
            return card;
        }
    }
    return cleaned;
}

}  // namespace

std::string clean_identifier(std::string_view identifier) {
    std::string cleaned(config::trim_unicode(identifier));
    std::erase_if(cleaned, [](char c) { return c == ' ' || c == '-' || c == '.' || c == '/'; });
    return cleaned;
}

bool is_card_number(std::string_view text) {
    return text.size() == 13 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::expected<common::Json, std::string> check_bpjs_fingerprint(std::string_view no_kartu) {
    const config::AppConfig config = config::load_app_config();
    const std::string cleaned = clean_identifier(no_kartu);
    const std::string card =
        is_card_number(cleaned) ? cleaned : resolve_card_number(config.database, no_kartu, cleaned);

    common::log_out(
        "[VESTRA-BACKEND] 🔍 Memeriksa fingerprint BPJS ke server VClaim untuk No. Kartu: '{}'",
        card);
    const BpjsClient client = make_bpjs_client(config.bpjs);
    auto result = get_fingerprint_status(
        client, card, common::local_text(std::chrono::system_clock::now(), "%Y-%m-%d"));
    if (result) {
        common::log_out("[VESTRA-BACKEND] ✅ Response Fingerprint BPJS: {}",
                        common::dump_compact(*result));
    } else {
        common::log_err("[VESTRA-BACKEND] ❌ Error Fingerprint BPJS: {}", result.error());
    }
    return result;
}

}  // namespace kps::bpjs
