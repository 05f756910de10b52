// Names of the database server's named locks that the check-ins take. Named locks belong to
// the whole server, so each name is bound to the hospital database it guards; names are
// short and fixed in length (the server allows 64 characters), whatever the value.
#pragma once

#include <string>
#include <string_view>

namespace kps::checkin {

// "kps.{kind}.{16 hex digits}": a stable hash (the same in every build of the kiosk) of the
// database name, the kind and the value.
std::string lock_name(std::string_view database, std::string_view kind, std::string_view value);

}  // namespace kps::checkin
