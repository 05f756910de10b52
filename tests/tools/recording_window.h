// A window that does nothing but report each operation asked of it, for the headless harness
// and tests that check which window operations a command performed.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/kiosk_window.h"

namespace kps::tools {

class RecordingWindow : public platform::KioskWindow {
  public:
    using Sink = std::function<void(const std::string&)>;
    explicit RecordingWindow(Sink sink = {}, std::string label = "main")
        : sink_(std::move(sink)), label_(std::move(label)) {}

    std::string label() const override { return label_; }
    bool set_fullscreen(bool enable) override { return note("set_fullscreen", enable); }
    bool set_decorations(bool enable) override { return note("set_decorations", enable); }
    bool maximize() override { return note("maximize"); }
    bool set_always_on_top(bool enable) override { return note("set_always_on_top", enable); }
    bool show() override { return note("show"); }
    bool unminimize() override { return note("unminimize"); }
    bool set_focus() override { return note("set_focus"); }
    std::optional<std::uint64_t> native_handle() override {
        note("native_handle");
        return std::nullopt;
    }

    std::vector<std::string> operations() const {
        std::lock_guard lock(mutex_);
        return operations_;
    }

  private:
    bool note(const std::string& op) {
        std::lock_guard lock(mutex_);
        operations_.push_back(op);
        if (sink_) sink_(op);
        return true;
    }
    bool note(const std::string& op, bool enable) {
        return note(op + (enable ? "(true)" : "(false)"));
    }

    Sink sink_;
    std::string label_;
    mutable std::mutex mutex_;
    std::vector<std::string> operations_;
};

}  // namespace kps::tools
