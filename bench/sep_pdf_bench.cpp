// Writing one SEP PDF the way the kiosk does after a check-in: page built, logo decoded and
// re-encoded, serialised, written beside its final name and renamed over it.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <fmt/format.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>

#include "pdf/sep_page.h"
#include "sample_record.h"

namespace {

void WriteSepPdf(benchmark::State& state) {
    char folder[] = "/tmp/kps-sep-bench-XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::filesystem::path path = std::filesystem::path(folder) / "sep.pdf";
    const kps::pdf::SepPrintData data = kps::sepdemo::sample_sep_record();
    for (auto _ : state) {
        if (!kps::pdf::write_sep_pdf(data, path)) state.SkipWithError("write failed");
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(WriteSepPdf)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly();

void BuildSepDocument(benchmark::State& state) {
    const kps::pdf::SepPrintData data = kps::sepdemo::sample_sep_record();
    for (auto _ : state) benchmark::DoNotOptimize(kps::pdf::build_sep_document(data));
}
BENCHMARK(BuildSepDocument)->Unit(benchmark::kMillisecond);

void RenderSepDocument(benchmark::State& state) {
    const kps::pdf::PdfDocument document =
        kps::pdf::build_sep_document(kps::sepdemo::sample_sep_record());
    for (auto _ : state) benchmark::DoNotOptimize(kps::pdf::render_pdf(document));
}
BENCHMARK(RenderSepDocument)->Unit(benchmark::kMillisecond);

}  // namespace

// Every write logs its success line on standard output: those go to /dev/null, the report to
// the original standard output.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    std::ofstream report(fmt::format("/dev/fd/{}", dup(STDOUT_FILENO)));
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    benchmark::ConsoleReporter reporter(benchmark::ConsoleReporter::OO_None);
    reporter.SetOutputStream(&report);
    reporter.SetErrorStream(&std::cerr);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
