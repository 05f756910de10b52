// What the check-in tests arrange: a fresh hospital database with the sample rows, the
// insurer simulator with routes of their own, a client pointed at it, and the log lines a
// step wrote.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "bpjs/bpjs_client.h"
#include "common/json.h"
#include "insurer_sim.h"
#include "test_database.h"

namespace kps::checkin::testing {

using common::Json;

// An accepted reply of the insurer carrying `response`, enciphered like the real service.
inline Json ok_reply(Json response) {
    return Json{
        {"json",
         {{"metaData", {{"code", "200"}, {"message", "OK"}}}, {"response", std::move(response)}}},
        {"encipher", "uri"}};
}

// A refused reply: "{code}: {message}" for the client.
inline Json refused_reply(std::string_view code, std::string_view message) {
    return Json{
        {"json", {{"metaData", {{"code", code}, {"message", message}}}, {"response", nullptr}}}};
}

inline Json route(std::string_view method, std::string_view path, Json reply) {
    return Json{{"method", method}, {"path", path}, {"reply", std::move(reply)}};
}

// Fixtures with the simulator's credentials; a request no route matches is refused with 404.
inline Json fixtures(Json routes = Json::array()) {
    return Json{
        {"credentials", {{"consId", "1234"}, {"secretKey", "rahasia"}, {"userKey", "uk-123"}}},
        {"routes", std::move(routes)}};
}

inline bpjs::BpjsClient client_for(const sim::InsurerSim& sim) {
    return bpjs::BpjsClient{"1234", "rahasia", "uk-123", sim.url("/vclaim-rest"),
                            sim.url("/antreanrs")};
}

// The decoded paths the simulator was asked for, oldest first.
inline std::vector<std::string> asked_paths(const sim::InsurerSim& sim) {
    std::vector<std::string> paths;
    for (const Json& entry : sim.journal()) paths.push_back(entry["decodedPath"]);
    return paths;
}

// The lines written to standard output and standard error while it lives.
class CapturedLogs {
  public:
    CapturedLogs() {
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
    }
    ~CapturedLogs() { stop(); }
    void stop() {
        if (stopped_) return;
        out_ = ::testing::internal::GetCapturedStdout();
        err_ = ::testing::internal::GetCapturedStderr();
        stopped_ = true;
    }
    const std::string& out() {
        stop();
        return out_;
    }
    const std::string& err() {
        stop();
        return err_;
    }

  private:
    bool stopped_ = false;
    std::string out_, err_;
};

inline bool has_line(std::string_view log, std::string_view line) {
    const std::string whole = "\n" + std::string(log);
    return whole.find("\n" + std::string(line) + "\n") != std::string::npos;
}

// Today's visit-number prefix "YYYY/MM/DD" and date "YYYY-MM-DD" as the database sees them.
inline std::string today_prefix(const db::testing::TestDatabase& db) {
    return *db.scalar("SELECT DATE_FORMAT(CURDATE(), '%Y/%m/%d')");
}
inline std::string today(const db::testing::TestDatabase& db) {
    return *db.scalar("SELECT DATE_FORMAT(CURDATE(), '%Y-%m-%d')");
}

}  // namespace kps::checkin::testing
