#include "platform/x11_clipboard.h"

#include <poll.h>
#include <string.h>
#include <xcb/res.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/x11_connection.h"

namespace kps::platform {
namespace {

using x11::Reply;

constexpr std::string_view kSecretHint = "secret";

// The text held and what has become of it, while it is offered.
struct Serving {
    const std::string& text;
    bool secret = false;  // marked for clipboard managers
    bool blank = false;   // nothing but the targets and the time is offered
    const ClipboardOffer::Recipient& recipient;
    const ClipboardOffer::Gate& gate;
    xcb_timestamp_t taken_at = XCB_CURRENT_TIME;
    ClipboardOffer::Progress& progress;
};

// The process of the client that created `window`, as the X server knows it from its local
// connection; none when the server cannot tell (no X-Resource extension, a remote client).
std::optional<pid_t> client_pid(const x11::Connection& c, xcb_window_t window) {
    xcb_res_client_id_spec_t spec{window, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
    Reply<xcb_res_query_client_ids_reply_t> reply(
        xcb_res_query_client_ids_reply(c.xcb, xcb_res_query_client_ids(c.xcb, 1, &spec), nullptr));
    if (!reply) return std::nullopt;
    for (auto ids = xcb_res_query_client_ids_ids_iterator(reply.get()); ids.rem > 0;
         xcb_res_client_id_value_next(&ids)) {
        if ((ids.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) == 0 ||
            xcb_res_client_id_value_value_length(ids.data) != 1) {
            continue;
        }
        return static_cast<pid_t>(*xcb_res_client_id_value_value(ids.data));
    }
    return std::nullopt;
}

bool is_recipient(const x11::Connection& c, const Serving& serving, xcb_window_t requestor) {
    const std::optional<pid_t> pid = client_pid(c, requestor);
    return pid && serving.recipient(*pid);
}

// Tells the requestor where its answer is; XCB_NONE refuses the request.
void notify(const x11::Connection& c, const xcb_selection_request_event_t& request,
            xcb_atom_t property) {
    xcb_selection_notify_event_t event{};
    event.response_type = XCB_SELECTION_NOTIFY;
    event.time = request.time;
    event.requestor = request.requestor;
    event.selection = request.selection;
    event.target = request.target;
    event.property = property;
    xcb_send_event(c.xcb, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(c.xcb);
}

// Answers one request while the text is offered.
void answer(const x11::Connection& c, Serving& serving,
            const xcb_selection_request_event_t& request) {
    // Obsolete requestors name no property; ICCCM says to use the target then.
    const xcb_atom_t property = request.property != XCB_NONE ? request.property : request.target;
    const bool text_target = request.target == c.atoms[x11::kUtf8String] ||
                             request.target == XCB_ATOM_STRING ||
                             request.target == c.atoms[x11::kText];
    const bool recipient = is_recipient(c, serving, request.requestor);
    if (recipient) {
        serving.progress.recipient_asked = true;
        serving.progress.last_recipient_request = std::chrono::steady_clock::now();
    }
    if (request.selection != c.atoms[x11::kClipboard]) {
        notify(c, request, XCB_NONE);
    } else if (request.target == c.atoms[x11::kTargets]) {
        std::vector<xcb_atom_t> targets = {c.atoms[x11::kTargets], c.atoms[x11::kTimestamp]};
        if (!serving.blank) {
            targets.insert(targets.end(),
                           {c.atoms[x11::kUtf8String], XCB_ATOM_STRING, c.atoms[x11::kText]});
        }
        if (serving.secret) targets.push_back(c.atoms[x11::kPasswordHint]);
        xcb_change_property(c.xcb, XCB_PROP_MODE_REPLACE, request.requestor, property,
                            XCB_ATOM_ATOM, 32, static_cast<uint32_t>(targets.size()),
                            targets.data());
        notify(c, request, property);
    } else if (request.target == c.atoms[x11::kTimestamp]) {
        xcb_change_property(c.xcb, XCB_PROP_MODE_REPLACE, request.requestor, property,
                            XCB_ATOM_INTEGER, 32, 1, &serving.taken_at);
        notify(c, request, property);
    } else if (request.target == c.atoms[x11::kPasswordHint] && serving.secret) {
        xcb_change_property(c.xcb, XCB_PROP_MODE_REPLACE, request.requestor, property,
                            XCB_ATOM_STRING, 8, static_cast<uint32_t>(kSecretHint.size()),
                            kSecretHint.data());
        notify(c, request, property);
    } else if (text_target && !serving.blank && recipient && (!serving.gate || serving.gate())) {
        // STRING is Latin-1 by the book; the values pasted here (user names, passwords, card
        // numbers) are handed over byte for byte, which keeps ASCII exact.
        const xcb_atom_t type = request.target == XCB_ATOM_STRING ? xcb_atom_t{XCB_ATOM_STRING}
                                                                  : c.atoms[x11::kUtf8String];
        xcb_change_property(c.xcb, XCB_PROP_MODE_REPLACE, request.requestor, property, type, 8,
                            static_cast<uint32_t>(serving.text.size()), serving.text.data());
        notify(c, request, property);
        serving.progress.delivered = true;
    } else {
        // Anything else (MULTIPLE, a clipboard manager's SAVE_TARGETS, the text asked for by
        // any other client than a recipient, or on another program's account) is refused.
        notify(c, request, XCB_NONE);
    }
}

// Handles the events that have arrived: requests are answered while `serving` is given and
// refused otherwise (a late paste must not wait for an answer that never comes). Returns the
// time of a PropertyNotify among them, else nullopt.
std::optional<xcb_timestamp_t> handle_events(const x11::Connection& c, Serving* serving) {
    std::optional<xcb_timestamp_t> property_time;
    while (xcb_generic_event_t* event = xcb_poll_for_event(c.xcb)) {
        switch (event->response_type & 0x7f) {
            case XCB_SELECTION_REQUEST: {
                const auto& request = *reinterpret_cast<xcb_selection_request_event_t*>(event);
                if (serving != nullptr) {
                    answer(c, *serving, request);
                } else {
                    notify(c, request, XCB_NONE);
                }
                break;
            }
            case XCB_SELECTION_CLEAR:
                if (serving != nullptr) serving->progress.lost = true;
                break;
            case XCB_PROPERTY_NOTIFY:
                property_time = reinterpret_cast<xcb_property_notify_event_t*>(event)->time;
                break;
            default:
                break;
        }
        std::free(event);
    }
    return property_time;
}

// Waits up to `wait` for something to arrive on the connection.
void wait_for_events(const x11::Connection& c, std::chrono::milliseconds wait) {
    pollfd waiting{xcb_get_file_descriptor(c.xcb), POLLIN, 0};
    ::poll(&waiting, 1, static_cast<int>(std::max<long>(1, wait.count())));
}

// The server's current time: a zero-length property append and the PropertyNotify it causes.
xcb_timestamp_t server_time(const x11::Connection& c, xcb_window_t window) {
    xcb_change_property(c.xcb, XCB_PROP_MODE_APPEND, window, c.atoms[x11::kTimestamp],
                        XCB_ATOM_INTEGER, 32, 0, nullptr);
    c.sync();
    for (int attempt = 0; attempt < 100 && !xcb_connection_has_error(c.xcb); ++attempt) {
        if (const auto time = handle_events(c, nullptr)) return *time;
        wait_for_events(c, std::chrono::milliseconds(10));
    }
    return XCB_CURRENT_TIME;
}

xcb_window_t selection_owner(const x11::Connection& c, xcb_atom_t selection) {
    Reply<xcb_get_selection_owner_reply_t> reply(
        xcb_get_selection_owner_reply(c.xcb, xcb_get_selection_owner(c.xcb, selection), nullptr));
    return reply ? reply->owner : XCB_NONE;
}

}  // namespace

ClipboardOffer::ClipboardOffer(std::unique_ptr<x11::Connection> connection, std::uint32_t window)
    : connection_(std::move(connection)), window_(window) {}

ClipboardOffer::~ClipboardOffer() {
    release();
}

std::unique_ptr<ClipboardOffer> ClipboardOffer::open() {
    auto c = x11::connect();
    if (!c) return nullptr;
    // An unmapped window that owns the selection and receives property changes, whose events
    // carry the server time ICCCM wants for taking ownership.
    const xcb_window_t window = xcb_generate_id(c->xcb);
    const uint32_t events[] = {XCB_EVENT_MASK_PROPERTY_CHANGE};
    xcb_create_window(c->xcb, XCB_COPY_FROM_PARENT, window, c->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, events);
    xcb_flush(c->xcb);
    return std::unique_ptr<ClipboardOffer>(new ClipboardOffer(std::move(c), window));
}

bool ClipboardOffer::take_blank(Recipient recipient) {
    if (!take({}, false, std::move(recipient), {})) return false;
    blank_ = true;
    return true;
}

bool ClipboardOffer::take(const std::string& text, bool secret, Recipient recipient, Gate gate) {
    release();
    const x11::Connection& c = *connection_;
    text_ = text;
    secret_ = secret;
    blank_ = false;
    recipient_ = std::move(recipient);
    gate_ = std::move(gate);
    progress_ = {};
    const xcb_window_t before = selection_owner(c, c.atoms[x11::kClipboard]);
    if (before != XCB_NONE && before != window_) {
        const std::optional<pid_t> pid = client_pid(c, before);
        progress_.taken_from_recipient = pid && recipient_(*pid);
    }
    taken_at_ = server_time(c, window_);
    xcb_set_selection_owner(c.xcb, window_, c.atoms[x11::kClipboard], taken_at_);
    if (selection_owner(c, c.atoms[x11::kClipboard]) == window_) return true;
    // Another owner's later claim stood: it is left alone.
    progress_.lost = true;
    release();
    return false;
}

bool ClipboardOffer::serve_until(const std::function<bool(const Progress&)>& done,
                                 std::chrono::milliseconds limit) {
    using namespace std::chrono_literals;
    // How often `done` is asked while nothing arrives: it may watch more than this connection.
    constexpr auto kRecheck = 10ms;
    if (!text_) return false;
    const x11::Connection& c = *connection_;
    Serving serving{.text = *text_,
                    .secret = secret_,
                    .blank = blank_,
                    .recipient = recipient_,
                    .gate = gate_,
                    .taken_at = taken_at_,
                    .progress = progress_};
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        handle_events(c, &serving);
        if (done(progress_)) return true;
        const auto left = deadline - std::chrono::steady_clock::now();
        if (progress_.lost || left <= 0ms || xcb_connection_has_error(c.xcb)) return false;
        wait_for_events(c, std::min(kRecheck, std::chrono::ceil<std::chrono::milliseconds>(left)));
    }
}

void ClipboardOffer::release() {
    if (!text_) return;
    const x11::Connection& c = *connection_;
    // Requests that came meanwhile are still answered: their requestors wait for an answer.
    serve_until([](const Progress&) { return true; }, std::chrono::milliseconds(0));
    if (!progress_.lost) {
        xcb_set_selection_owner(c.xcb, XCB_NONE, c.atoms[x11::kClipboard], taken_at_);
    }
    c.sync();
    handle_events(c, nullptr);
    explicit_bzero(text_->data(), text_->size());
    text_.reset();
    recipient_ = nullptr;
    gate_ = nullptr;
}

}  // namespace kps::platform
