#include "queue_simulator.h"

#include <ctime>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace kps::sim {

QueueSimulator::QueueSimulator(int port) {
    server_.Get("/loket/antrian", [this](const httplib::Request& req, httplib::Response& res) {
        handle_count(req, res);
    });
    server_.Post("/loket/ambil-antrian", [this](const httplib::Request& req,
                                                httplib::Response& res) { handle_take(req, res); });
    listening_.emplace(server_, port);
}

QueueSimulator::~QueueSimulator() = default;

std::string QueueSimulator::base_url() const {
    return "http://127.0.0.1:" + std::to_string(port());
}

void QueueSimulator::script_count(QueueReply reply) {
    std::lock_guard lock(mutex_);
    count_script_.push_back(std::move(reply));
}

void QueueSimulator::script_take(QueueReply reply) {
    std::lock_guard lock(mutex_);
    take_script_.push_back(std::move(reply));
}

std::vector<ReceivedRequest> QueueSimulator::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

void QueueSimulator::record(const httplib::Request& req) {
    requests_.push_back({req.method, req.target, req.body, req.headers});
}

void QueueSimulator::answer(const QueueReply& reply, httplib::Response& res) {
    if (reply.head_delay.count() > 0) std::this_thread::sleep_for(reply.head_delay);
    res.status = reply.status;
    if (reply.body_delay.count() == 0) {
        res.set_content(reply.body, reply.content_type);
        return;
    }
    auto body = std::make_shared<std::string>(reply.body);
    const auto delay = reply.body_delay;
    res.set_content_provider(body->size(), reply.content_type,
                             [body, delay](size_t offset, size_t, httplib::DataSink& sink) {
                                 const size_t half = body->size() / 2;
                                 if (offset < half) {
                                     sink.write(body->data(), half);
                                 } else {
                                     std::this_thread::sleep_for(delay);
                                     sink.write(body->data() + offset, body->size() - offset);
                                 }
                                 return true;
                             });
}

void QueueSimulator::handle_count(const httplib::Request& req, httplib::Response& res) {
    std::unique_lock lock(mutex_);
    record(req);
    if (!count_script_.empty()) {
        const QueueReply reply = std::move(count_script_.front());
        count_script_.pop_front();
        lock.unlock();
        answer(reply, res);
        return;
    }
    nlohmann::json data = nlohmann::json::array();
    for (const auto& nomor : waiting_)
        data.push_back({{"nomor_antrian", nomor}, {"status", "menunggu"}});
    lock.unlock();
    res.set_content(nlohmann::json{{"status", "success"}, {"data", data}}.dump(),
                    "application/json");
}

void QueueSimulator::handle_take(const httplib::Request& req, httplib::Response& res) {
    std::unique_lock lock(mutex_);
    record(req);
    if (!take_script_.empty()) {
        const QueueReply reply = std::move(take_script_.front());
        take_script_.pop_front();
        lock.unlock();
        answer(reply, res);
        return;
    }
    char nomor[16];
    std::snprintf(nomor, sizeof nomor, "A-%03d", ++issued_);
    waiting_.push_back(nomor);
    const std::time_t now = std::time(nullptr);
    char created[32];
    std::strftime(created, sizeof created, "%Y-%m-%dT%H:%M:%SZ", std::gmtime(&now));
    const nlohmann::json reply = {{"status", "success"},
                                  {"message", "Nomor antrean berhasil dibuat"},
                                  {"data",
                                   {{"nomor_antrian", nomor},
                                    {"total_menunggu", static_cast<long long>(waiting_.size())},
                                    {"created_at", created}}}};
    lock.unlock();
    res.set_content(reply.dump(), "application/json");
}

}  // namespace kps::sim
