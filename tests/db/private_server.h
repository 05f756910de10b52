// A MariaDB server of one test's own, for tests that stop and restart the database while the
// kiosk works (the shared test server serves other tests at the same time). Its data folder
// is made with mariadb-install-db; it listens on 127.0.0.1 with the test account of
// scripts/services/mariadb.sh.
#pragma once

#include <sys/types.h>

#include <string>

#include "db/connection.h"

namespace kps::db::testing {

class PrivateServer {
  public:
    // Installs a data folder and starts the server; throws when it cannot.
    PrivateServer();
    ~PrivateServer();
    PrivateServer(const PrivateServer&) = delete;
    PrivateServer& operator=(const PrivateServer&) = delete;

    // Stops the server and waits until it has ended.
    void stop();
    // Starts it again on the same port and data, and waits until it answers.
    void start();

    // The server's address and test account (no database).
    ConnectParams params() const;

  private:
    std::string dir_;
    int port_ = 0;
    pid_t pid_ = -1;
};

}  // namespace kps::db::testing
