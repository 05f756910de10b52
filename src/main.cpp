// The kiosk program.
#include "app/app_context.h"
#include "app/run_app.h"
#include "app/setup_app.h"

namespace kps {

void app_main() {
    app::run_app(app::setup_app, app::generate_context);
}

}  // namespace kps

int main() {
    kps::app_main();
}
