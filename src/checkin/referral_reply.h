// Where an insurer's referral reply keeps the referral.
#pragma once

#include "common/json.h"
#include "common/json_path.h"

namespace kps::checkin {

// "/response/rujukan", else "/response", else the whole reply.
inline const common::Json& referral_object(const common::Json& reply) {
    if (const common::Json* node = common::find_path(reply, "/response/rujukan")) return *node;
    if (const common::Json* node = common::find_path(reply, "/response")) return *node;
    return reply;
}

}  // namespace kps::checkin
