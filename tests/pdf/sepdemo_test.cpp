#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "pdf_tools.h"
#include "run_process.h"
#include "temp_dir.h"

extern char** environ;

namespace {

using kps::tests::read_file;
using kps::tests::TempDir;
namespace fs = std::filesystem;

const std::string first = "../../contoh_sep_dummy.pdf";
const std::string second = "../dist-release/contoh_sep_dummy.pdf";

// An empty folder two levels below the test's own folder: the tool's working folder.
struct Tree {
    TempDir root;
    fs::path work = root.path() / "a" / "b";
    Tree() { fs::create_directories(work); }
    fs::path first_pdf() const { return root.path() / "contoh_sep_dummy.pdf"; }
    fs::path second_pdf() const {
        return root.path() / "a" / "dist-release" / "contoh_sep_dummy.pdf";
    }
};

kps::tools::ProcessResult run_sepdemo(const Tree& tree, std::vector<std::string> args = {}) {
    args.insert(args.begin(), SEPDEMO_PATH);
    return kps::tools::run_process(args, {}, tree.work.string());
}

std::string saved_lines(const std::string& path) {
    return "[PDF-SEP] ✅ Berhasil menyimpan PDF SEP ke \"" + path + "\"\n✅ Saved to \"" + path +
           "\"\n";
}

TEST(Sepdemo, WritesBothSamplesWhoseBarcodeAndQrDecode) {
    Tree tree;
    const auto r = run_sepdemo(tree);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, saved_lines(first) + saved_lines(second));
    EXPECT_EQ(r.err, "");
    ASSERT_TRUE(fs::is_regular_file(tree.first_pdf()));
    ASSERT_TRUE(fs::is_regular_file(tree.second_pdf())) << "../dist-release was not made";
    EXPECT_EQ(read_file(tree.first_pdf()), read_file(tree.second_pdf())) << "not the same page";

    EXPECT_EQ(kps::tests::decode_symbols(tree.first_pdf()),
              (std::vector<std::string>{
                  "QR-Code:Dikeluarkan di RUMAH SAKIT DERVANTA, Kabupaten/Kota Dervanta "
                  "Ditandatangani secara elektronik oleh PASIEN DUMMY CONTOH ID 0001234567890 "
                  "2026-08-19",
                  "CODE-128:9999R0010826V000001"}));
    const auto words = kps::tests::pdf_words(tree.first_pdf());
    for (const char* w : {"dr.", "Sp.PD", "Kontrol(ulangan)", "Dyspepsia", "4:58:00", "PM"}) {
        kps::tests::find_word(words, w);
    }
}

TEST(Sepdemo, ArgumentsChangeNothingAndASecondRunReplacesBothFiles) {
    Tree tree;
    fs::create_directories(tree.second_pdf().parent_path());
    std::ofstream(tree.first_pdf()) << "old";
    std::ofstream(tree.second_pdf()) << "old";
    const auto r = run_sepdemo(tree, {"--help", "x.pdf"});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, saved_lines(first) + saved_lines(second));
    EXPECT_EQ(read_file(tree.first_pdf()).substr(0, 5), "%PDF-");
    EXPECT_EQ(read_file(tree.second_pdf()).substr(0, 5), "%PDF-");
    EXPECT_FALSE(fs::exists(tree.work / "x.pdf"));
}

TEST(Sepdemo, FailedFirstWriteIsReportedAndTheSecondStillHappens) {
    Tree tree;
    fs::create_directory(tree.first_pdf());  // a folder holds the file's name
    const auto r = run_sepdemo(tree);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.err,
              "Error saving p1: Gagal membuat file PDF di \"" + first + "\": Is a directory\n");
    EXPECT_EQ(r.out, saved_lines(second));
    EXPECT_TRUE(fs::is_regular_file(tree.second_pdf()));
}

TEST(Sepdemo, BothWritesFailingGiveTwoErrorLinesInOrder) {
    Tree tree;
    fs::create_directory(tree.first_pdf());
    std::ofstream(tree.root.path() / "a" / "dist-release") << "a file, not a folder";
    const auto r = run_sepdemo(tree);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "Error saving p1: Gagal membuat file PDF di \"" + first +
                         "\": Is a directory\nError saving p2: Gagal membuat file PDF di \"" +
                         second + "\": Not a directory\n");
}

TEST(Sepdemo, AWriteCutShortLeavesTheEarlierFileWhole) {
    Tree tree;
    fs::create_directories(tree.second_pdf().parent_path());
    std::ofstream(tree.first_pdf()) << "earlier sample";
    // A 16 KiB file size limit stops the write halfway; the signal it raises is ignored so the
    // write itself reports the failure.
    const auto r = kps::tools::run_process(
        {"bash", "-c", std::string("trap '' XFSZ; ulimit -f 16; exec ") + SEPDEMO_PATH}, {},
        tree.work.string());
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.err,
              "Error saving p1: Gagal menulis konten PDF: File too large\n"
              "Error saving p2: Gagal menulis konten PDF: File too large\n");
    EXPECT_EQ(read_file(tree.first_pdf()), "earlier sample");
    EXPECT_FALSE(fs::exists(tree.second_pdf()));
    EXPECT_EQ(std::distance(fs::directory_iterator(tree.root.path()), {}), 2)
        << "a temporary file was left behind";
}

TEST(Sepdemo, RefusedConsoleLineEndsWithStatus101) {
    Tree tree;
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    close(fds[0]);  // nobody will read standard output
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addchdir_np(&actions, tree.work.c_str());
    char* argv[] = {const_cast<char*>(SEPDEMO_PATH), nullptr};
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, SEPDEMO_PATH, &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 101);
    EXPECT_TRUE(fs::is_regular_file(tree.first_pdf()));
    EXPECT_FALSE(fs::exists(tree.second_pdf())) << "the run went on after the refused line";
}

TEST(Sepdemo, AbsentStandardStreamsTakeTheLinesSilently) {
    Tree tree;
    const auto r = kps::tools::run_process(
        {"bash", "-c", std::string("exec ") + SEPDEMO_PATH + " >&- 2>&-"}, {}, tree.work.string());
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_TRUE(fs::is_regular_file(tree.first_pdf()));
    EXPECT_TRUE(fs::is_regular_file(tree.second_pdf()));
}

}  // namespace
