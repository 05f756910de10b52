#include "app/popup_classifier.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kps::app {
namespace {

struct Case {
    std::string name;
    PopupWindowFacts window;
    PopupAction expected;
};

PopupWindowFacts facts(std::string title, std::string process, std::string window_class = "",
                       bool dialog = false, bool owner = false) {
    return PopupWindowFacts{.title = std::move(title),
                            .window_class = std::move(window_class),
                            .standard_dialog = dialog,
                            .has_owner = owner,
                            .process_name = std::move(process)};
}

const std::vector<Case> kCases = {
    // FRISTA: its main window is minimised, its pop-ups closed.
    {"frista main window", facts("FRISTA BPJS Kesehatan", "frista.exe", "frista.exe Frista.exe"),
     PopupAction::MinimizeFrista},
    {"frista result pop-up", facts("Hasil Verifikasi", "frista.exe"), PopupAction::CloseFrista},
    {"frista window with an owner", facts("Frista", "frista.exe", "", false, true),
     PopupAction::CloseFrista},
    {"frista standard dialog", facts("Frista", "frista.exe", "", true), PopupAction::CloseFrista},
    {"frista class naming a dialog", facts("Frista", "frista.exe", "frista.exe MessageDialog"),
     PopupAction::CloseFrista},
    {"frista class is matched as written", facts("Frista", "frista.exe", "frista.exe dialog"),
     PopupAction::MinimizeFrista},
    {"frista by title only", facts("Frista - Konfirmasi", ""), PopupAction::CloseFrista},
    {"frista process in capitals", facts("Utama", "FRISTA.EXE"), PopupAction::MinimizeFrista},
    {"frista pop-up words", facts("Notifikasi", "frista.exe"), PopupAction::CloseFrista},
    {"frista success abbreviation", facts("Succeeded", "frista.exe"), PopupAction::CloseFrista},
    {"frista peringatan", facts("PERINGATAN", "frista.exe"), PopupAction::CloseFrista},
    // The fingerprint application comes first, whatever the title says.
    {"fingerprint app with a result title", facts("Hasil Pengenalan", "After.exe"),
     PopupAction::MinimizeFingerprint},
    {"fingerprint title of any program", facts("Aplikasi Sidik Jari", "notepad"),
     PopupAction::MinimizeFingerprint},
    {"fingerprint registration title", facts("Verifikasi dan Registrasi", ""),
     PopupAction::MinimizeFingerprint},
    {"fingerprint before frista", facts("frista", "after.exe"), PopupAction::MinimizeFingerprint},
    // Other programs: result words anywhere close; dialog words only in standard dialogs.
    {"other program's result window", facts("Hasil Pemeriksaan", "gedit"), PopupAction::CloseOther},
    {"result word inside a longer word", facts("penghasilan", "gedit"), PopupAction::CloseOther},
    {"face word", facts("Foto WAJAH", ""), PopupAction::CloseOther},
    {"standard dialog with info", facts("Info", "zenity", "", true), PopupAction::CloseOther},
    {"standard dialog with bpjs", facts("Pesan BPJS", "zenity", "", true), PopupAction::CloseOther},
    {"standard dialog with berhasil", facts("Data berhasil disimpan", "x", "", true),
     PopupAction::CloseOther},
    {"info outside a standard dialog", facts("Info", "zenity"), PopupAction::Keep},
    {"standard dialog with only peringatan", facts("Peringatan", "zenity", "", true),
     PopupAction::Keep},
    {"owned window of another program", facts("Simpan", "gedit", "", false, true),
     PopupAction::Keep},
    {"ordinary window", facts("Terminal", "xterm"), PopupAction::Keep},
    {"untitled window", facts("", ""), PopupAction::Keep},
    // Titles are lower-cased by the full Unicode mapping before matching: a dotted capital I
    // becomes "i" and a combining dot, so "İNFO" does not read as "info".
    {"title with a dotted capital I", facts("İNFO", "zenity", "", true), PopupAction::Keep},
    {"title in capitals", facts("HASIL VERIFIKASI", "gedit"), PopupAction::CloseOther},
};

TEST(PopupClassifier, SortsWindowsLikeTheBiometricAppsLeaveThem) {
    for (const Case& c : kCases) {
        EXPECT_EQ(classify_popup(c.window), c.expected) << c.name;
    }
}

}  // namespace
}  // namespace kps::app
