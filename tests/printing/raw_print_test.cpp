#include "printing/raw_print.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

#include "scoped_env.h"
#include "test_printer.h"

namespace kps::printing {
namespace {

using kps::testing::TestPrinter;
using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStdout;

// Each test runs in its own process (ctest); the default printer is chosen per process, the
// way a user's default is, through LPDEST. The scheduler itself never has a default.
class RawPrint : public ::testing::Test {
  protected:
    void SetUp() override {
        kps::testing::cups_server();
        env_.unset("LPDEST");
        env_.unset("PRINTER");
    }
    void use_default(const std::string& name) { env_.set("LPDEST", name); }
    void use_no_default() { env_.unset("LPDEST"); }

    kps::testing::ScopedEnv env_;

    const platform::Spooler& spooler = platform::system_spooler();
};

std::string every_byte_value() {
    std::string bytes;
    for (int i = 0; i < 256; ++i) bytes.push_back(static_cast<char>(i));
    return bytes + "\x1d\x56\x00" + std::string(3000, 'x');
}

TEST_F(RawPrint, NamedPrinterReceivesEveryByteUnchanged) {
    TestPrinter printer("kps-named");
    const std::string data = every_byte_value();
    CaptureStdout();
    auto sent = print_raw_to_printer(spooler, "  " + printer.name() + "\t ", data);
    const std::string out = GetCapturedStdout();
    ASSERT_TRUE(sent) << sent.error();
    EXPECT_EQ(out, "[PRINTER] ✅ Berhasil mengirim " + std::to_string(data.size()) +
                       " bytes ke printer '" + printer.name() + "'\n");
    EXPECT_EQ(printer.next_job(), data);
}

TEST_F(RawPrint, BlankNameUsesTheDefaultPrinterWithoutFallbackLine) {
    TestPrinter printer("kps-default");
    use_default(printer.name());
    CaptureStdout();
    auto sent = print_raw_to_printer(spooler, " \u3000 ", "ticket");
    const std::string out = GetCapturedStdout();
    ASSERT_TRUE(sent) << sent.error();
    EXPECT_EQ(out, "[PRINTER] ✅ Berhasil mengirim 6 bytes ke printer '" + printer.name() + "'\n");
    EXPECT_EQ(printer.next_job(), "ticket");
}

TEST_F(RawPrint, MissingPrinterFallsBackToTheDefaultPrinter) {
    TestPrinter fallback("kps-fallback");
    use_default(fallback.name());
    CaptureStdout();
    auto sent = print_raw_to_printer(spooler, "POS-58", "struk");
    const std::string out = GetCapturedStdout();
    ASSERT_TRUE(sent) << sent.error();
    EXPECT_EQ(out,
              "[PRINTER] ⚠️ Printer 'POS-58' tidak ditemukan, beralih ke printer default: '" +
                  fallback.name() + "'\n[PRINTER] ✅ Berhasil mengirim 5 bytes ke printer '" +
                  fallback.name() + "'\n");
    EXPECT_EQ(fallback.next_job(), "struk");
}

TEST_F(RawPrint, FailureTextsWithoutAUsablePrinter) {
    struct Case {
        std::string name;
        std::optional<std::string> default_printer;
        std::string printer;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"blank name, no default", std::nullopt, "   ",
         "Tidak ada printer default yang terpasang di Windows."},
        {"missing printer, no default", std::nullopt, " POS-58 ",
         "Printer 'POS-58' tidak ditemukan di Windows."},
        {"missing printer that is the default", "kps-ghost", "kps-ghost",
         "Printer 'kps-ghost' tidak dapat dibuka di Windows."},
        {"missing printer and missing default", "kps-ghost", "POS-58",
         "Printer 'POS-58' maupun printer default 'kps-ghost' tidak dapat dibuka."},
    };
    for (const auto& c : cases) {
        if (c.default_printer) {
            use_default(*c.default_printer);
        } else {
            use_no_default();
        }
        CaptureStdout();
        auto sent = print_raw_to_printer(spooler, c.printer, "data");
        EXPECT_EQ(GetCapturedStdout(), "") << c.name << ": failures are not logged";
        ASSERT_FALSE(sent) << c.name;
        EXPECT_EQ(sent.error(), c.error) << c.name;
    }
}

TEST_F(RawPrint, PrinterRefusingJobsFailsToStartTheDocument) {
    TestPrinter printer("kps-rejecting");
    ASSERT_EQ(kps::testing::run_cups_tool({"cupsreject", printer.name()}), "");
    auto sent = print_raw_to_printer(spooler, printer.name(), "data");
    ASSERT_FALSE(sent);
    EXPECT_EQ(sent.error(), "Gagal memulai antrean cetak (StartDocPrinterW) pada printer '" +
                                printer.name() + "'");
}

TEST_F(RawPrint, NothingToSendIsNotASuccess) {
    TestPrinter printer("kps-empty");
    auto sent = print_raw_to_printer(spooler, printer.name(), "");
    ASSERT_FALSE(sent);
    EXPECT_EQ(sent.error(), "Gagal mengirim data cetak ke printer '" + printer.name() + "'");
}

// The test printer's own set-up failure reaches the test as lpadmin's words, not as a
// terminated program.
TEST_F(RawPrint, TestPrinterReportsARefusedRegistration) {
    try {
        TestPrinter printer("kps/refused");
        FAIL() << "lpadmin accepted a queue name with a slash";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("lpadmin -p kps/refused"), std::string::npos)
            << e.what();
        EXPECT_NE(std::string(e.what()).find("Printer name can only contain"), std::string::npos)
            << e.what();
    }
}

}  // namespace
}  // namespace kps::printing
