#include "platform/x_server_name.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/un.h>

#include <charconv>
#include <cstring>
#include <memory>

namespace kps::platform {
namespace {

constexpr std::string_view kSocketFolder = "/tmp/.X11-unix/X";
constexpr int kFirstDisplayPort = 6000;

std::string display_name(int number) {
    return "x" + std::to_string(number);
}

bool same_address(const sockaddr* a, const sockaddr* b) {
    if (a->sa_family != b->sa_family) return false;
    if (a->sa_family == AF_INET) {
        return reinterpret_cast<const sockaddr_in*>(a)->sin_addr.s_addr ==
               reinterpret_cast<const sockaddr_in*>(b)->sin_addr.s_addr;
    }
    return std::memcmp(&reinterpret_cast<const sockaddr_in6*>(a)->sin6_addr,
                       &reinterpret_cast<const sockaddr_in6*>(b)->sin6_addr, sizeof(in6_addr)) == 0;
}

// An IPv4 address mapped into IPv6 is compared as the IPv4 address it is.
sockaddr_in unmapped(const sockaddr_in6& mapped) {
    sockaddr_in v4{};
    v4.sin_family = AF_INET;
    std::memcpy(&v4.sin_addr, mapped.sin6_addr.s6_addr + 12, 4);
    return v4;
}

// A loopback address or an address of one of this computer's interfaces: a server reached
// there is a server of this computer.
bool local_address(const sockaddr* peer) {
    sockaddr_in v4{};
    if (peer->sa_family == AF_INET6) {
        const auto* in6 = reinterpret_cast<const sockaddr_in6*>(peer);
        if (IN6_IS_ADDR_LOOPBACK(&in6->sin6_addr)) return true;
        if (IN6_IS_ADDR_V4MAPPED(&in6->sin6_addr)) {
            v4 = unmapped(*in6);
            peer = reinterpret_cast<const sockaddr*>(&v4);
        }
    }
    if (peer->sa_family == AF_INET &&
        (ntohl(reinterpret_cast<const sockaddr_in*>(peer)->sin_addr.s_addr) >> 24) == 127) {
        return true;
    }
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return false;
    const std::unique_ptr<ifaddrs, decltype(&freeifaddrs)> held(list, freeifaddrs);
    for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
        if (entry->ifa_addr != nullptr && same_address(entry->ifa_addr, peer)) return true;
    }
    return false;
}

std::string socket_path_name(std::string path) {
    if (path.starts_with(kSocketFolder)) {
        const std::string_view number = std::string_view(path).substr(kSocketFolder.size());
        int value = 0;
        const auto [end, error] =
            std::from_chars(number.data(), number.data() + number.size(), value);
        if (!number.empty() && error == std::errc() && end == number.data() + number.size()) {
            return display_name(value);
        }
    }
    std::string name = "unix" + path;
    for (char& c : name) {
        if (c == '/') c = '_';
    }
    return name;
}

}  // namespace

std::string x_server_name(const sockaddr* peer, socklen_t length) {
    if (peer->sa_family == AF_UNIX) {
        const auto* unix_peer = reinterpret_cast<const sockaddr_un*>(peer);
        const size_t size =
            length > offsetof(sockaddr_un, sun_path) ? length - offsetof(sockaddr_un, sun_path) : 0;
        std::string path(unix_peer->sun_path, size);
        // An abstract socket's name starts with a NUL; a named one's path ends with one.
        if (!path.empty() && path.front() == '\0') path.erase(0, 1);
        if (const size_t end = path.find('\0'); end != std::string::npos) path.resize(end);
        return socket_path_name(path);
    }
    if (peer->sa_family != AF_INET && peer->sa_family != AF_INET6) {
        return "family-" + std::to_string(peer->sa_family);
    }
    const bool v4 = peer->sa_family == AF_INET;
    const int port = ntohs(v4 ? reinterpret_cast<const sockaddr_in*>(peer)->sin_port
                              : reinterpret_cast<const sockaddr_in6*>(peer)->sin6_port);
    if (port >= kFirstDisplayPort && local_address(peer)) {
        return display_name(port - kFirstDisplayPort);
    }
    char address[INET6_ADDRSTRLEN] = {};
    inet_ntop(
        peer->sa_family,
        v4 ? static_cast<const void*>(&reinterpret_cast<const sockaddr_in*>(peer)->sin_addr)
           : static_cast<const void*>(&reinterpret_cast<const sockaddr_in6*>(peer)->sin6_addr),
        address, sizeof address);
    return "tcp-" + std::string(address) + "-" + std::to_string(port);
}

// DISPLAY's forms, as the X libraries read them: "[protocol/][host]:number[.screen]", where no
// host (or "unix") is this computer's socket, and a socket's own path.
std::string x_server_of_display(std::string_view display) {
    if (display.starts_with('/')) {
        const size_t colon = display.rfind(':');
        return socket_path_name(std::string(display.substr(0, colon)));
    }
    const size_t colon = display.rfind(':');
    if (colon == std::string_view::npos) return {};
    std::string_view host = display.substr(0, colon);
    std::string_view protocol;
    if (const size_t slash = host.find('/'); slash != std::string_view::npos) {
        protocol = host.substr(0, slash);
        host = host.substr(slash + 1);
    }
    std::string_view rest = display.substr(colon + 1);
    rest = rest.substr(0, rest.find('.'));
    int number = 0;
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), number);
    if (rest.empty() || error != std::errc() || end != rest.data() + rest.size()) return {};
    if (protocol == "unix" || (protocol.empty() && (host.empty() || host == "unix"))) {
        return display_name(number);
    }
    if (host.starts_with('[') && host.ends_with(']')) host = host.substr(1, host.size() - 2);
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_family = protocol == "inet6" ? AF_INET6 : protocol == "inet" ? AF_INET : AF_UNSPEC;
    addrinfo* found = nullptr;
    const std::string port = std::to_string(kFirstDisplayPort + number);
    if (getaddrinfo(std::string(host).c_str(), port.c_str(), &hints, &found) != 0 ||
        found == nullptr) {
        return "host-" + std::string(host) + "-" + port;
    }
    const std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> held(found, freeaddrinfo);
    return x_server_name(found->ai_addr, found->ai_addrlen);
}

}  // namespace kps::platform
