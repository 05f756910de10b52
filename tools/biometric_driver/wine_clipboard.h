// The clipboard of a Wine session. A Windows program under Wine pastes from its session's own
// clipboard, which Wine's clipboard process (in the session's explorer.exe) keeps in step with
// the X clipboard in its own time: when the X clipboard gets a new owner, it asks that owner for
// its targets and takes them up, holding the session's clipboard open meanwhile, and a paste
// made before then or during it gets the earlier content or nothing. It does not follow the X
// clipboard losing its owner: what it took up stays, for any program of the session to paste,
// until the next owner's offer replaces it. The driver sees the session's clipboard from inside
// the session, through its Windows helper.
#pragma once

#include <sys/types.h>

#include <expected>
#include <future>
#include <memory>
#include <optional>
#include <string>

#include "windows_controls.h"

namespace kps::biometric_driver {

class WineSessionClipboard {
  public:
    // For an application that runs under Wine: the Windows helper is started in its session at
    // once, in the background, so that a drive does not wait for it. None for a native
    // application.
    static std::unique_ptr<WineSessionClipboard> of(pid_t app);
    ~WineSessionClipboard();
    WineSessionClipboard(const WineSessionClipboard&) = delete;
    WineSessionClipboard& operator=(const WineSessionClipboard&) = delete;

    // What the session's clipboard shows; none when the helper cannot tell (its failure is
    // reported once).
    std::optional<WinClipboard> view();
    // Who holds the session's clipboard open, against the application's window `app_window`;
    // none when the helper cannot tell (its failure is reported once).
    std::optional<WinClipboardOpener> opener(std::uint32_t app_window);
    // Empties the session's clipboard through the helper, which leaves Wine offering that empty
    // clipboard on X. A failure is reported on standard error: the drive goes on.
    void clear();

  private:
    explicit WineSessionClipboard(pid_t app);
    // The helper once it has started; nullptr when it could not (reported once).
    WindowsControls* helper();
    // The helper's answer; a helper that failed once is reported and not asked again.
    template <typename T>
    std::optional<T> answer(std::expected<T, std::string> reply);

    std::future<std::expected<WindowsControls, std::string>> starting_;
    std::optional<std::expected<WindowsControls, std::string>> helper_;
};

}  // namespace kps::biometric_driver
