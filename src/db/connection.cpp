#include "db/connection.h"

#include <errmsg.h>
#include <fmt/format.h>
#include <mysql.h>
#include <poll.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <mutex>
#include <vector>

namespace kps::db {
namespace {

// The session follows the kiosk's clock so that CURDATE() and NOW() are the hospital's local
// date and time, accepts the grouped booking searches whatever the server's default mode, and
// accepts the zero date that the hospital system's NOT NULL date columns hold for "no date"
// (bridging_sep.tglkkl), as the hospital system itself must. Strictness stays as it is.
constexpr std::string_view kSessionSetup =
    "SET time_zone = ?, sql_mode = TRIM(BOTH ',' FROM "
    "REPLACE(REPLACE(REPLACE(CONCAT(',', @@SESSION.sql_mode, ','), ',ONLY_FULL_GROUP_BY,', ','), "
    "',NO_ZERO_IN_DATE,', ','), ',NO_ZERO_DATE,', ','))";

void init_library() {
    static std::once_flag once;
    std::call_once(once, [] { mysql_library_init(0, nullptr, nullptr); });
}

struct MysqlCloser {
    void operator()(MYSQL* mysql) const { mysql_close(mysql); }
};
using MysqlPtr = std::unique_ptr<MYSQL, MysqlCloser>;

struct ResultCloser {
    void operator()(MYSQL_RES* res) const { mysql_free_result(res); }
};

int remaining_ms(Clock::time_point deadline) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    return static_cast<int>(std::max<std::int64_t>(0, left.count()));
}

// Connects without blocking past the deadline: the client's non-blocking interface lets us
// wait on the socket ourselves, so a server that accepts but never answers is bounded too.
std::expected<void, std::string> connect_until(MYSQL* mysql, const ConnectParams& p,
                                               Clock::time_point deadline) {
    MYSQL* ret = nullptr;
    int status =
        mysql_real_connect_start(&ret, mysql, p.host.c_str(), p.user.c_str(), p.password.c_str(),
                                 p.database.c_str(), p.port, nullptr, 0);
    while (status != 0) {
        const int left = remaining_ms(deadline);
        if (left == 0) return std::unexpected(std::string(kAcquireTimedOut));
        int wait_ms = left;
        if ((status & MYSQL_WAIT_TIMEOUT) != 0) {
            wait_ms = std::min<int>(wait_ms, static_cast<int>(mysql_get_timeout_value_ms(mysql)));
        }
        pollfd pfd{};
        pfd.fd = mysql_get_socket(mysql);
        if ((status & MYSQL_WAIT_READ) != 0) pfd.events |= POLLIN;
        if ((status & MYSQL_WAIT_WRITE) != 0) pfd.events |= POLLOUT;
        if ((status & MYSQL_WAIT_EXCEPT) != 0) pfd.events |= POLLPRI;
        const int ready = poll(&pfd, 1, wait_ms);
        int event = 0;
        if (ready < 0) {
            if (errno == EINTR) continue;
            return std::unexpected(fmt::format("poll failed (os error {})", errno));
        }
        if (ready == 0) {
            if ((status & MYSQL_WAIT_TIMEOUT) == 0 || wait_ms == left) {
                if (remaining_ms(deadline) == 0)
                    return std::unexpected(std::string(kAcquireTimedOut));
                continue;
            }
            event = MYSQL_WAIT_TIMEOUT;
        } else {
            if ((pfd.revents & (POLLIN | POLLHUP | POLLERR)) != 0) event |= MYSQL_WAIT_READ;
            if ((pfd.revents & POLLOUT) != 0) event |= MYSQL_WAIT_WRITE;
            if ((pfd.revents & POLLPRI) != 0) event |= MYSQL_WAIT_EXCEPT;
        }
        status = mysql_real_connect_cont(&ret, mysql, event);
    }
    if (ret == nullptr) return std::unexpected(std::string(mysql_error(mysql)));
    return {};
}

bool is_integer(enum_field_types type) {
    switch (type) {
        case MYSQL_TYPE_TINY:
        case MYSQL_TYPE_SHORT:
        case MYSQL_TYPE_LONG:
        case MYSQL_TYPE_INT24:
        case MYSQL_TYPE_LONGLONG:
        case MYSQL_TYPE_YEAR:
            return true;
        default:
            return false;
    }
}

bool is_string(enum_field_types type) {
    switch (type) {
        case MYSQL_TYPE_STRING:
        case MYSQL_TYPE_VAR_STRING:
        case MYSQL_TYPE_VARCHAR:
        case MYSQL_TYPE_TINY_BLOB:
        case MYSQL_TYPE_MEDIUM_BLOB:
        case MYSQL_TYPE_LONG_BLOB:
        case MYSQL_TYPE_BLOB:
        case MYSQL_TYPE_ENUM:
        case MYSQL_TYPE_SET:
        case MYSQL_TYPE_JSON:
            return true;
        default:
            return false;
    }
}

constexpr unsigned kBinaryCharset = 63;

// Output buffers of one result column.
struct ColumnBuffer {
    Cell::Kind kind = Cell::Kind::Other;
    std::vector<char> bytes;
    long long integer = 0;
    MYSQL_TIME time{};
    unsigned long length = 0;
    my_bool is_null = 0;
    my_bool error = 0;
};

}  // namespace

std::string local_utc_offset() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const long offset_min = local.tm_gmtoff / 60;
    const long magnitude = offset_min < 0 ? -offset_min : offset_min;
    return fmt::format("{}{:02}:{:02}", offset_min < 0 ? '-' : '+', magnitude / 60, magnitude % 60);
}

void Connection::StatementCloser::operator()(st_mysql_stmt* stmt) const {
    mysql_stmt_close(stmt);
}

Connection::Connection(st_mysql* mysql)
    : mysql_(mysql), opened_at_(Clock::now()), last_released_(opened_at_) {}

Connection::~Connection() {
    statements_.clear();
    mysql_close(mysql_);
}

std::expected<std::unique_ptr<Connection>, std::string> Connection::open(
    const ConnectParams& params, Clock::time_point deadline,
    std::chrono::seconds statement_timeout) {
    init_library();
    MysqlPtr mysql(mysql_init(nullptr));
    if (!mysql) return std::unexpected(std::string("out of memory"));
    mysql_options(mysql.get(), MYSQL_SET_CHARSET_NAME, "utf8mb4");
    // Host and port are always honoured: "localhost" means TCP to it, not a local socket.
    const unsigned protocol = MYSQL_PROTOCOL_TCP;
    mysql_options(mysql.get(), MYSQL_OPT_PROTOCOL, &protocol);
    const unsigned connect_seconds =
        static_cast<unsigned>(std::max(1, (remaining_ms(deadline) + 999) / 1000));
    mysql_options(mysql.get(), MYSQL_OPT_CONNECT_TIMEOUT, &connect_seconds);
    const unsigned io_seconds =
        static_cast<unsigned>(std::max<std::int64_t>(1, statement_timeout.count()));
    mysql_options(mysql.get(), MYSQL_OPT_READ_TIMEOUT, &io_seconds);
    mysql_options(mysql.get(), MYSQL_OPT_WRITE_TIMEOUT, &io_seconds);
    mysql_options(mysql.get(), MYSQL_OPT_NONBLOCK, nullptr);

    auto connected = connect_until(mysql.get(), params, deadline);
    if (!connected) return std::unexpected(connected.error());

    std::unique_ptr<Connection> connection(new Connection(mysql.release()));
    const std::string offset = local_utc_offset();
    const Param setup[] = {std::string_view(offset)};
    auto session = connection->execute(kSessionSetup, setup);
    if (!session) return std::unexpected(session.error());
    return connection;
}

bool Connection::ping() {
    if (broken_) return false;
    if (mysql_ping(mysql_) != 0) broken_ = true;
    return !broken_;
}

DbError Connection::fail(st_mysql_stmt* stmt, std::string_view sql) {
    DbError error{.code = stmt != nullptr ? mysql_stmt_errno(stmt) : mysql_errno(mysql_),
                  .message = stmt != nullptr ? mysql_stmt_error(stmt) : mysql_error(mysql_)};
    // A client-side error (lost, timed-out or unusable session) makes the connection unfit
    // for reuse.
    if (error.code >= CR_MIN_ERROR && error.code <= CR_MAX_ERROR) broken_ = true;
    // Drop the statement so that a later call prepares it afresh.
    statements_.erase(std::string(sql));
    return error;
}

std::expected<st_mysql_stmt*, DbError> Connection::prepared(std::string_view sql) {
    const auto found = statements_.find(std::string(sql));
    if (found != statements_.end()) return found->second.get();
    Statement stmt(mysql_stmt_init(mysql_));
    if (!stmt) return std::unexpected(fail(nullptr, sql));
    if (mysql_stmt_prepare(stmt.get(), sql.data(), sql.size()) != 0) {
        DbError error{.code = mysql_stmt_errno(stmt.get()),
                      .message = mysql_stmt_error(stmt.get())};
        if (error.code >= CR_MIN_ERROR && error.code <= CR_MAX_ERROR) broken_ = true;
        return std::unexpected(std::move(error));
    }
    const my_bool update_max_length = 1;
    mysql_stmt_attr_set(stmt.get(), STMT_ATTR_UPDATE_MAX_LENGTH, &update_max_length);
    st_mysql_stmt* raw = stmt.get();
    statements_.emplace(std::string(sql), std::move(stmt));
    return raw;
}

std::expected<ResultSet, std::string> Connection::execute(std::string_view sql,
                                                          std::span<const Param> params) {
    auto result = run(sql, params);
    if (!result) return std::unexpected(std::move(result.error().message));
    return std::move(*result);
}

std::expected<void, DbError> Connection::control(std::string_view sql) {
    if (mysql_real_query(mysql_, sql.data(), sql.size()) != 0) {
        DbError error{.code = mysql_errno(mysql_), .message = mysql_error(mysql_)};
        if (error.code >= CR_MIN_ERROR && error.code <= CR_MAX_ERROR) broken_ = true;
        return std::unexpected(std::move(error));
    }
    return {};
}

std::expected<void, DbError> Connection::begin_transaction() {
    return control("START TRANSACTION");
}

std::expected<void, DbError> Connection::commit() {
    return control("COMMIT");
}

std::expected<void, DbError> Connection::rollback() {
    return control("ROLLBACK");
}

std::expected<ResultSet, DbError> Connection::run(std::string_view sql,
                                                  std::span<const Param> params) {
    auto prepared_stmt = prepared(sql);
    if (!prepared_stmt) return std::unexpected(prepared_stmt.error());
    MYSQL_STMT* stmt = *prepared_stmt;

    if (mysql_stmt_param_count(stmt) != params.size()) {
        statements_.erase(std::string(sql));
        return std::unexpected(
            DbError{.code = 0,
                    .message = fmt::format("statement expects {} parameters, {} given",
                                           mysql_stmt_param_count(stmt), params.size())});
    }
    std::vector<MYSQL_BIND> binds(params.size());
    std::vector<unsigned long> lengths(params.size());
    std::vector<double> doubles(params.size());
    std::vector<long long> integers(params.size());
    for (std::size_t i = 0; i < params.size(); ++i) {
        MYSQL_BIND& b = binds[i];
        if (const auto* text = std::get_if<std::string_view>(&params[i])) {
            b.buffer_type = MYSQL_TYPE_STRING;
            b.buffer = const_cast<char*>(text->data());
            b.buffer_length = text->size();
            lengths[i] = text->size();
            b.length = &lengths[i];
        } else if (const auto* real = std::get_if<double>(&params[i])) {
            doubles[i] = *real;
            b.buffer_type = MYSQL_TYPE_DOUBLE;
            b.buffer = &doubles[i];
        } else if (const auto* i32 = std::get_if<std::int32_t>(&params[i])) {
            integers[i] = *i32;
            b.buffer_type = MYSQL_TYPE_LONGLONG;
            b.buffer = &integers[i];
        } else if (const auto* i64 = std::get_if<std::int64_t>(&params[i])) {
            integers[i] = *i64;
            b.buffer_type = MYSQL_TYPE_LONGLONG;
            b.buffer = &integers[i];
        } else {
            b.buffer_type = MYSQL_TYPE_NULL;
        }
    }
    if (!binds.empty() && mysql_stmt_bind_param(stmt, binds.data()) != 0) {
        return std::unexpected(fail(stmt, sql));
    }
    if (mysql_stmt_execute(stmt) != 0) return std::unexpected(fail(stmt, sql));

    ResultSet result;
    std::unique_ptr<MYSQL_RES, ResultCloser> meta(mysql_stmt_result_metadata(stmt));
    if (!meta) {  // a statement without rows
        result.affected_rows = mysql_stmt_affected_rows(stmt);
        return result;
    }
    if (mysql_stmt_store_result(stmt) != 0) return std::unexpected(fail(stmt, sql));

    const unsigned count = mysql_num_fields(meta.get());
    const MYSQL_FIELD* fields = mysql_fetch_fields(meta.get());
    std::vector<ColumnBuffer> columns(count);
    std::vector<MYSQL_BIND> out(count);
    result.columns.reserve(count);
    for (unsigned i = 0; i < count; ++i) {
        const MYSQL_FIELD& f = fields[i];
        result.columns.emplace_back(f.name, f.name_length);
        ColumnBuffer& c = columns[i];
        MYSQL_BIND& b = out[i];
        b.is_null = &c.is_null;
        b.error = &c.error;
        b.length = &c.length;
        if (is_integer(f.type)) {
            c.kind = (f.flags & UNSIGNED_FLAG) != 0 ? Cell::Kind::Unsigned : Cell::Kind::Signed;
            b.buffer_type = MYSQL_TYPE_LONGLONG;
            b.is_unsigned = (f.flags & UNSIGNED_FLAG) != 0;
            b.buffer = &c.integer;
        } else if (f.type == MYSQL_TYPE_DATE || f.type == MYSQL_TYPE_NEWDATE) {
            c.kind = Cell::Kind::Date;
            b.buffer_type = MYSQL_TYPE_DATE;
            b.buffer = &c.time;
        } else if (f.type == MYSQL_TYPE_TIME) {
            c.kind = Cell::Kind::Time;
            b.buffer_type = MYSQL_TYPE_TIME;
            b.buffer = &c.time;
        } else {
            if (is_string(f.type)) {
                c.kind = f.charsetnr == kBinaryCharset ? Cell::Kind::Bytes : Cell::Kind::Text;
            }
            c.bytes.resize(std::max<unsigned long>(f.max_length, 64) + 1);
            b.buffer_type = MYSQL_TYPE_STRING;
            b.buffer = c.bytes.data();
            b.buffer_length = c.bytes.size();
        }
    }
    if (mysql_stmt_bind_result(stmt, out.data()) != 0) return std::unexpected(fail(stmt, sql));
    result.rows.reserve(mysql_stmt_num_rows(stmt));
    while (true) {
        const int rc = mysql_stmt_fetch(stmt);
        if (rc == MYSQL_NO_DATA) break;
        if (rc == 1) return std::unexpected(fail(stmt, sql));
        std::vector<Cell>& row = result.rows.emplace_back(count);
        for (unsigned i = 0; i < count; ++i) {
            const ColumnBuffer& c = columns[i];
            Cell& cell = row[i];
            if (c.is_null != 0) continue;  // Kind::Null
            cell.kind = c.kind;
            switch (c.kind) {
                case Cell::Kind::Text:
                case Cell::Kind::Bytes:
                    cell.text.assign(c.bytes.data(),
                                     std::min<std::size_t>(c.length, c.bytes.size()));
                    break;
                case Cell::Kind::Signed:
                    cell.signed_value = c.integer;
                    break;
                case Cell::Kind::Unsigned:
                    cell.unsigned_value = static_cast<std::uint64_t>(c.integer);
                    break;
                case Cell::Kind::Date:
                    cell.date = {static_cast<int>(c.time.year), static_cast<int>(c.time.month),
                                 static_cast<int>(c.time.day)};
                    break;
                case Cell::Kind::Time:
                    // TIME spans -838:59:59 to 838:59:59; the client may carry whole days.
                    cell.text =
                        fmt::format("{}{:02}:{:02}:{:02}", c.time.neg != 0 ? "-" : "",
                                    c.time.day * 24 + c.time.hour, c.time.minute, c.time.second);
                    break;
                default:
                    break;
            }
        }
    }
    mysql_stmt_free_result(stmt);
    return result;
}

}  // namespace kps::db
