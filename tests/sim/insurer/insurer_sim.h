// A running insurer simulator (server.js of this folder) for one test: started on a free
// loopback port with the given fixtures, stopped when the object goes away. See README.md.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "common/json.h"

namespace kps::sim {

using common::Json;

class InsurerSim {
  public:
    // Starts the simulator; aborts the test program (with the reason on standard error) when
    // Node.js or the simulator cannot be started, so a missing service never passes silently.
    explicit InsurerSim(const Json& fixtures);
    ~InsurerSim();
    InsurerSim(const InsurerSim&) = delete;
    InsurerSim& operator=(const InsurerSim&) = delete;

    int port() const { return port_; }
    // "http://127.0.0.1:<port>" followed by `path`.
    std::string url(std::string_view path = "") const;

    // Replaces the fixtures of the running simulator.
    void set_fixtures(const Json& fixtures);
    // Sends the replies held with "holdUntil" `name` (see README.md).
    void release(std::string_view name);
    // Waits until the simulator has received `count` requests to `path` (exact); false when
    // `limit` passed first.
    bool await_requests(std::string_view path, std::size_t count, std::chrono::milliseconds limit);
    // Every request received so far, oldest first (see README.md for the entry's members).
    std::vector<Json> journal() const;

    // Runs the simulator's own cipher on `payload`: what the insurer would send as the
    // enciphered "response" for a request signed at `timestamp`.
    static std::string encipher(std::string_view payload, std::string_view form,
                                std::string_view cons_id, std::string_view secret_key,
                                std::string_view timestamp);

  private:
    std::string dir_;
    pid_t pid_ = -1;
    int port_ = 0;
};

}  // namespace kps::sim
