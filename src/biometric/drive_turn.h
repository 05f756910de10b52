// One drive of the biometric applications at a time. Two drivers at once would share the
// clipboard and the keyboard focus and could paste one patient's card number into the form
// another drive is filling; every launch and warm-up therefore holds the turn from starting
// its driver until the driver has ended.
#pragma once

#include <chrono>
#include <optional>
#include <string_view>

namespace kps::biometric {

// The rejection of a drive that did not get its turn in time.
inline constexpr std::string_view kDriveBusyText = "Otomasi biometrik lain masih berjalan";

// Holds the turn until destroyed; may be handed to and released on another thread.
class DriveTurn {
  public:
    DriveTurn(DriveTurn&& other) noexcept : held_(other.held_) { other.held_ = false; }
    DriveTurn& operator=(DriveTurn&&) = delete;
    DriveTurn(const DriveTurn&) = delete;
    ~DriveTurn();

  private:
    friend std::optional<DriveTurn> take_drive_turn(std::chrono::milliseconds wait);
    DriveTurn() = default;
    bool held_ = true;
};

// Waits at most `wait` for the turn; nullopt when another drive still holds it then.
std::optional<DriveTurn> take_drive_turn(std::chrono::milliseconds wait);

}  // namespace kps::biometric
