// Which X server a connection or a DISPLAY text leads to, as one name per server, so that
// every spelling of one server (":0", "unix:0.0", "localhost:0", this computer's own address)
// is known as the same one.
#pragma once

#include <sys/socket.h>

#include <string>
#include <string_view>

namespace kps::platform {

// The X server at the other end of a connection's socket, as a file name: "x<n>" for display
// n of this computer (its socket /tmp/.X11-unix/X<n>, named or abstract, or TCP port 6000 + n
// on a loopback address or any other address of this computer), else the socket's address
// with "/" replaced.
std::string x_server_name(const sockaddr* peer, socklen_t length);

// The server a DISPLAY text leads to, by the same rule, without connecting to it ("x0" for
// ":0", "unix:0.0", "localhost:0"); empty when the text names no display.
std::string x_server_of_display(std::string_view display);

}  // namespace kps::platform
