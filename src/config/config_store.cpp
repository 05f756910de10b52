#include "config/app_config.h"

namespace kps::config {

// The encrypted store joins in the next step; until then every load sees an empty store.
AppConfig load_app_config() {
    return default_app_config();
}

}  // namespace kps::config
