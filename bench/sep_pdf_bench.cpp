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

namespace {

kps::pdf::SepPrintData sample() {
    kps::pdf::SepPrintData d;
    d.no_sep = "0301R0010826V000001";
    d.tgl_sep = "2026-08-19";
    d.no_kartu = "0001234567890";
    d.no_rm = "999999";
    d.nama_peserta = "PASIEN DUMMY CONTOH";
    d.tgl_lahir = "1990-01-01";
    d.no_telepon = "081234567890";
    d.sub_spesialis = "PENYAKIT DALAM";
    d.dokter = "dr. Contoh Dokter, Sp.PD";
    d.faskes_perujuk = "PUSKESMAS CONTOH";
    d.diagnosa_awal = "Dyspepsia";
    d.catatan = "KONTROL ULANG POLIKLINIK";
    d.no_rawat = "2026/08/19/000001";
    d.no_reg = "001";
    d.peserta = "BPJS SULVAKI";
    d.jns_rawat = "Rawat Jalan";
    d.jns_kunjungan = "Kunjungan Kontrol(ulangan)";
    d.poli_perujuk = "-";
    d.kls_hak = "Kelas 3";
    d.penjamin = "BPJS Kesehatan";
    d.cetakan_ke = 1;
    d.waktu_cetak = "19/08/2026 4:58:00 PM";
    d.nama_rs = "RUMAH SAKIT DERVANTA";
    d.kabupaten = "Dervanta";
    d.tgl_ttd = "2026-08-19";
    return d;
}

void WriteSepPdf(benchmark::State& state) {
    char folder[] = "/tmp/kps-sep-bench-XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::filesystem::path path = std::filesystem::path(folder) / "sep.pdf";
    const kps::pdf::SepPrintData data = sample();
    for (auto _ : state) {
        if (!kps::pdf::write_sep_pdf(data, path)) state.SkipWithError("write failed");
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(WriteSepPdf)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly();

void BuildSepDocument(benchmark::State& state) {
    const kps::pdf::SepPrintData data = sample();
    for (auto _ : state) benchmark::DoNotOptimize(kps::pdf::build_sep_document(data));
}
BENCHMARK(BuildSepDocument)->Unit(benchmark::kMillisecond);

void RenderSepDocument(benchmark::State& state) {
    const kps::pdf::PdfDocument document = kps::pdf::build_sep_document(sample());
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
