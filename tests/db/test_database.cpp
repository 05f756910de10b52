#include "test_database.h"

#include <fmt/format.h>
#include <mysql.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace kps::db::testing {
namespace {

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

struct Session {
    MYSQL* mysql;
    explicit Session(const ConnectParams& p) : mysql(mysql_init(nullptr)) {
        mysql_options(mysql, MYSQL_SET_CHARSET_NAME, "utf8mb4");
        const char* db = p.database.empty() ? nullptr : p.database.c_str();
        if (mysql_real_connect(mysql, p.host.c_str(), p.user.c_str(), p.password.c_str(), db,
                               p.port, nullptr, CLIENT_MULTI_STATEMENTS) == nullptr) {
            const std::string message = mysql_error(mysql);
            mysql_close(mysql);
            throw std::runtime_error("test database: " + message);
        }
    }
    ~Session() { mysql_close(mysql); }

    // Runs every statement of `sql`, keeping the rows of the last one that has any.
    std::vector<std::vector<std::optional<std::string>>> run(std::string_view sql) {
        std::vector<std::vector<std::optional<std::string>>> rows;
        if (mysql_real_query(mysql, sql.data(), sql.size()) != 0) fail(sql);
        do {
            MYSQL_RES* res = mysql_store_result(mysql);
            if (res != nullptr) {
                rows.clear();
                const unsigned n = mysql_num_fields(res);
                while (MYSQL_ROW row = mysql_fetch_row(res)) {
                    const unsigned long* lengths = mysql_fetch_lengths(res);
                    auto& out = rows.emplace_back();
                    for (unsigned i = 0; i < n; ++i) {
                        if (row[i] == nullptr) {
                            out.emplace_back(std::nullopt);
                        } else {
                            out.emplace_back(std::string(row[i], lengths[i]));
                        }
                    }
                }
                mysql_free_result(res);
            } else if (mysql_field_count(mysql) != 0) {
                fail(sql);
            }
            const int next = mysql_next_result(mysql);
            if (next > 0) fail(sql);
            if (next < 0) break;
        } while (true);
        return rows;
    }

    [[noreturn]] void fail(std::string_view sql) {
        throw std::runtime_error(
            fmt::format("test database: {} (in: {:.200})", mysql_error(mysql), sql));
    }
};

}  // namespace

std::string required_env(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') {
        throw std::runtime_error(fmt::format(
            "{} is not set: run the tests through scripts/test, which starts MariaDB", name));
    }
    return value;
}

ConnectParams server_params() {
    ConnectParams p;
    p.host = required_env("KPS_TEST_DB_HOST");
    p.port = static_cast<std::uint16_t>(std::stoi(required_env("KPS_TEST_DB_PORT")));
    p.user = required_env("KPS_TEST_DB_USER");
    p.password = required_env("KPS_TEST_DB_PASSWORD");
    return p;
}

TestDatabase::TestDatabase(Sample sample) : TestDatabase(server_params(), sample) {}

TestDatabase::TestDatabase(const ConnectParams& server, Sample sample) : params_(server) {
    static std::atomic<int> sequence{0};
    params_.database = fmt::format("kps_t_{}_{}", getpid(), sequence++);
    const std::string schema = read_file(required_env("KPS_TEST_KHANZA_SCHEMA"));
    {
        ConnectParams server = params_;
        server.database.clear();
        Session(server).run(
            fmt::format("DROP DATABASE IF EXISTS `{0}`; CREATE DATABASE `{0}`", params_.database));
    }
    Session session(params_);
    session.run(schema);
    if (sample == Sample::Load) {
        session.run(read_file(std::string(KPS_FIXTURES_DIR) + "/khanza/sample_data.sql"));
    }
}

TestDatabase::~TestDatabase() {
    try {
        ConnectParams server = params_;
        server.database.clear();
        Session(server).run(fmt::format("DROP DATABASE IF EXISTS `{}`", params_.database));
    } catch (const std::exception&) {
        // The server may be the one a test stopped; the whole data folder goes anyway.
    }
}

DbPool TestDatabase::pool(PoolSettings settings) const {
    auto pool = ConnectionPool::create(params_, settings);
    if (!pool) throw std::runtime_error("test pool: " + pool.error());
    return *pool;
}

void TestDatabase::exec(std::string_view sql) const {
    Session(params_).run(sql);
}

std::vector<std::vector<std::optional<std::string>>> TestDatabase::rows(
    std::string_view sql) const {
    return Session(params_).run(sql);
}

std::optional<std::string> TestDatabase::scalar(std::string_view sql) const {
    const auto result = rows(sql);
    if (result.empty() || result[0].empty()) return std::nullopt;
    return result[0][0];
}

}  // namespace kps::db::testing
