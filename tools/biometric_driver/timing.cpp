#include "timing.h"

#include <cstdlib>
#include <string>
#include <thread>

namespace kps::biometric_driver {
namespace {

double time_scale() {
    const char* text = std::getenv("KPS_BIOMETRIC_TIME_SCALE");
    if (text == nullptr) return 1.0;
    try {
        const double scale = std::stod(text);
        return scale > 0 ? scale : 1.0;
    } catch (const std::exception&) {
        return 1.0;
    }
}

}  // namespace

void pause(milliseconds length) {
    std::this_thread::sleep_for(length);
}

milliseconds bound(milliseconds length) {
    static const double scale = time_scale();
    return milliseconds(static_cast<long>(static_cast<double>(length.count()) * scale));
}

}  // namespace kps::biometric_driver
