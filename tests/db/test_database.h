// A fresh database on the test MariaDB server for one test: the hospital system's real table
// definitions, optionally the sample rows of tests/fixtures, dropped again afterwards. Tests
// use it to arrange rows and to read back what the kiosk wrote, through the plain client.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/db_pool.h"

namespace kps::db::testing {

// The test server's address and account, from the variables scripts/test exports. Throws
// (failing the test loudly) when they are missing.
ConnectParams server_params();

// A value of an environment variable the tests need; throws when it is missing.
std::string required_env(const char* name);

enum class Sample { None, Load };

class TestDatabase {
  public:
    explicit TestDatabase(Sample sample = Sample::Load);
    // The same on another server (its address and account in `server`).
    TestDatabase(const ConnectParams& server, Sample sample);
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    // Settings that reach this database as the test account.
    const ConnectParams& params() const { return params_; }
    // A pool of its own on this database (not the process-wide cached one).
    DbPool pool(PoolSettings settings = {}) const;

    // Runs one or more statements (test-side arrangement); throws on an error.
    void exec(std::string_view sql) const;
    // Every row of a query, NULL as nullopt.
    std::vector<std::vector<std::optional<std::string>>> rows(std::string_view sql) const;
    // The first column of the first row; nullopt for NULL or no row.
    std::optional<std::string> scalar(std::string_view sql) const;

  private:
    ConnectParams params_;
};

}  // namespace kps::db::testing
