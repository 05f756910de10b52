#include "platform/x11_connect_lock.h"

namespace kps::platform {

std::unique_lock<std::mutex> lock_x_connecting() {
    static std::mutex connecting;
    return std::unique_lock(connecting);
}

xcb_connection_t* connect_xcb(int* screen) {
    const auto connecting = lock_x_connecting();
    return xcb_connect(nullptr, screen);
}

}  // namespace kps::platform
