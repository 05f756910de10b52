// The kiosk's start-up with a context source that fails, as a build whose embedded page or
// updater key is unusable would.
#include "app/run_app.h"

int main() {
    kps::app::run_app({}, []() -> std::expected<kps::app::AppContext, std::string> {
        return std::unexpected(std::string("the embedded page has no /index.html"));
    });
}
