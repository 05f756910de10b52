#include "biometric/drive_turn.h"

#include <semaphore>

namespace kps::biometric {
namespace {

// A semaphore rather than a mutex: a patient launch takes the turn on the command's thread
// and its driver's waiter releases it on another.
std::binary_semaphore& turn() {
    static std::binary_semaphore semaphore(1);
    return semaphore;
}

}  // namespace

DriveTurn::~DriveTurn() {
    if (held_) turn().release();
}

std::optional<DriveTurn> take_drive_turn(std::chrono::milliseconds wait) {
    if (!turn().try_acquire_for(wait)) return std::nullopt;
    return DriveTurn();
}

}  // namespace kps::biometric
