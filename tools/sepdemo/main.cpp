// sepdemo: writes the sample SEP page twice, to ../../contoh_sep_dummy.pdf and
// ../dist-release/contoh_sep_dummy.pdf (relative to the working folder), one console line
// for each. Takes no arguments and reads nothing; the exit status is 0 once both writes have
// been tried, 101 when the console refuses a line.
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string_view>

#include "common/log.h"
#include "pdf/quoted_path.h"
#include "pdf/sep_page.h"
#include "sample_record.h"

// Running out of memory ends the tool at once with one line naming the request, instead of
// an exception escaping halfway through a write.
void* operator new(std::size_t size) {
    static thread_local bool reporting = false;
    if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
    if (!reporting) {
        reporting = true;
        kps::common::log_err("memory allocation of {} bytes failed", size);
    }
    std::abort();
}

void operator delete(void* block) noexcept {
    std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
    std::free(block);
}

namespace {

constexpr int console_refused = 101;

void report(const kps::pdf::SepPrintData& record, const std::filesystem::path& path,
            std::string_view name) {
    const auto written = kps::pdf::write_sep_pdf(record, path);
    const bool shown =
        written
            ? kps::common::try_log_out(
                  fmt::format("✅ Saved to {}", kps::pdf::quoted_path(path.string())))
            : kps::common::try_log_err(fmt::format("Error saving {}: {}", name, written.error()));
    if (!shown) std::exit(console_refused);
}

}  // namespace

int main() {
    std::signal(SIGPIPE, SIG_IGN);  // a vanished reader shows as a refused line, not a signal
    const kps::pdf::SepPrintData record = kps::sepdemo::sample_sep_record();
    report(record, "../../contoh_sep_dummy.pdf", "p1");
    report(record, "../dist-release/contoh_sep_dummy.pdf", "p2");
    return 0;
}
