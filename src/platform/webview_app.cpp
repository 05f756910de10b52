#include "platform/webview_app.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <cstdlib>
#include <memory>

#include "common/log.h"
#include "platform/app_origin.h"
#include "platform/asset_lookup.h"
#include "platform/desktop_opener.h"
#include "platform/gtk_kiosk_window.h"
#include "platform/kiosk_icon.h"
#include "platform/link_startup_script.h"
#include "platform/main_thread.h"
#include "platform/reload_backoff.h"
#include "platform/x11_connect_lock.h"

namespace kps::platform {
namespace {

// Everything the callbacks need. It lives until the process ends; the view pointer is
// cleared on the main thread when the window goes.
struct Shell {
    WebViewApp app;
    WebKitWebView* view = nullptr;
    std::shared_ptr<GtkKioskWindow> window;
    ShellHandles handles;
    ReloadBackoff reloads;
};

class PageEvents final : public AppEvents {
  public:
    explicit PageEvents(Shell* shell) : shell_(shell) {}
    void emit(const std::string& event, const common::Json& payload) override {
        run_on_main([shell = shell_, script = page_event_script(event, payload)] {
            if (shell->view == nullptr) return;
            webkit_web_view_evaluate_javascript(shell->view, script.c_str(), -1, nullptr, nullptr,
                                                nullptr, nullptr, nullptr);
        });
    }

  private:
    Shell* shell_;
};

// A page call waiting for its answer. It holds the WebKit reply (and the script context the
// value is built in) and answers exactly once, on the main thread; a call dropped without an
// answer is rejected rather than left pending.
class PendingReply {
  public:
    PendingReply(WebKitScriptMessageReply* reply, JSCContext* context)
        : reply_(webkit_script_message_reply_ref(reply)),
          context_(JSC_CONTEXT(g_object_ref(context))) {}
    PendingReply(const PendingReply&) = delete;
    PendingReply& operator=(const PendingReply&) = delete;

    ~PendingReply() {
        const bool unanswered = !answered_.exchange(true);
        run_on_main([reply = reply_, context = context_, unanswered] {
            if (unanswered) {
                webkit_script_message_reply_return_error_message(reply,
                                                                 "the call ended without a reply");
            }
            webkit_script_message_reply_unref(reply);
            g_object_unref(context);
        });
    }

    static void answer(const std::shared_ptr<PendingReply>& self, PageReply result) {
        if (self->answered_.exchange(true)) return;
        run_on_main([self, result = std::move(result)] { self->deliver(result); });
    }

  private:
    void deliver(const PageReply& result) {
        if (!result) {
            webkit_script_message_reply_return_error_message(reply_, result.error().c_str());
            return;
        }
        const std::string text = common::dump_compact(*result);
        JSCValue* value = jsc_value_new_from_json(context_, text.c_str());
        if (value == nullptr) {
            webkit_script_message_reply_return_error_message(reply_, "reply is not valid JSON");
            return;
        }
        webkit_script_message_reply_return_value(reply_, value);
        g_object_unref(value);
    }

    WebKitScriptMessageReply* reply_;
    JSCContext* context_;
    std::atomic<bool> answered_{false};
};

bool from_own_page(Shell* shell) {
    const char* uri = shell->view != nullptr ? webkit_web_view_get_uri(shell->view) : nullptr;
    return uri != nullptr && is_app_uri(uri);
}

void serve_request(WebKitURISchemeRequest* request, gpointer data) {
    auto* shell = static_cast<Shell*>(data);
    const char* uri = webkit_uri_scheme_request_get_uri(request);
    const char* path = webkit_uri_scheme_request_get_path(request);
    auto served = is_app_uri(uri != nullptr ? uri : "")
                      ? serve_asset(shell->app.assets, path != nullptr ? path : "")
                      : std::unexpected(std::string("unknown page origin"));
    if (!served) {
        GError* error =
            g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, served.error().c_str());
        webkit_uri_scheme_request_finish_error(request, error);
        g_error_free(error);
        return;
    }
    auto* body = new std::string(std::move(served->body));
    GBytes* bytes = g_bytes_new_with_free_func(
        body->data(), body->size(), [](gpointer p) { delete static_cast<std::string*>(p); }, body);
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    WebKitURISchemeResponse* response =
        webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
    webkit_uri_scheme_response_set_content_type(response, served->content_type.c_str());
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
    g_bytes_unref(bytes);
}

gboolean on_page_call(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                      gpointer data) {
    auto* shell = static_cast<Shell*>(data);
    if (!from_own_page(shell)) {
        common::log_err("[KPS-SHELL] refused a backend call from outside the kiosk page");
        webkit_script_message_reply_return_error_message(
            reply, "calls are accepted only from the kiosk page");
        return TRUE;
    }
    char* text = jsc_value_to_json(value, 0);
    const auto message = common::read_json(text != nullptr ? text : "");
    g_free(text);
    auto call = message ? read_page_message(*message)
                        : std::unexpected("invalid page call: " + message.error());
    if (!call) {
        webkit_script_message_reply_return_error_message(reply, call.error().c_str());
        return TRUE;
    }
    auto pending = std::make_shared<PendingReply>(reply, jsc_value_get_context(value));
    call->reply = [pending](PageReply result) { PendingReply::answer(pending, std::move(result)); };
    shell->app.on_call(std::move(*call), shell->handles);
    return TRUE;
}

gboolean on_open_link(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                      gpointer data) {
    auto* shell = static_cast<Shell*>(data);
    char* address = jsc_value_is_string(value) ? jsc_value_to_string(value) : nullptr;
    const std::string link = address != nullptr ? address : "";
    g_free(address);
    if (!from_own_page(shell) || !is_external_link(link)) {
        webkit_script_message_reply_return_error_message(reply, "link refused");
        return TRUE;
    }
    if (auto opened = open_with_desktop(link); !opened) {
        common::log_err("[KPS-SHELL] cannot start the desktop opener: {}", opened.error());
        webkit_script_message_reply_return_error_message(reply, opened.error().c_str());
        return TRUE;
    }
    JSCValue* done = jsc_value_new_null(jsc_value_get_context(value));
    webkit_script_message_reply_return_value(reply, done);
    g_object_unref(done);
    return TRUE;
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer) {
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        // The kiosk has one window; external links leave through the desktop opener.
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (uri != nullptr && may_navigate(uri)) return FALSE;
    common::log_err("[KPS-SHELL] refused navigation away from the kiosk page: {}",
                    uri != nullptr ? uri : "");
    webkit_policy_decision_ignore(decision);
    return TRUE;
}

// Files the page saves (a configuration export) go to the user's download folder under their
// suggested name, numbered when that name is taken; nothing is overwritten.
gboolean on_decide_destination(WebKitDownload* download, gchar* suggested, gpointer) {
    const char* special = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
    gchar* folder = special != nullptr ? g_strdup(special)
                                       : g_build_filename(g_get_home_dir(), "Downloads", nullptr);
    g_mkdir_with_parents(folder, 0755);
    gchar* name = g_path_get_basename(suggested != nullptr && *suggested ? suggested : "download");
    std::string base = name;
    g_free(name);
    const auto dot = base.rfind('.');
    const std::string stem = dot == std::string::npos || dot == 0 ? base : base.substr(0, dot);
    const std::string extension = stem.size() == base.size() ? "" : base.substr(dot);
    gchar* path = g_build_filename(folder, base.c_str(), nullptr);
    for (int n = 1; g_file_test(path, G_FILE_TEST_EXISTS); ++n) {
        g_free(path);
        const std::string numbered = fmt::format("{} ({}){}", stem, n, extension);
        path = g_build_filename(folder, numbered.c_str(), nullptr);
    }
    gchar* uri = g_filename_to_uri(path, nullptr, nullptr);
    webkit_download_set_destination(download, uri);
    g_free(uri);
    g_free(path);
    g_free(folder);
    return TRUE;
}

void on_download_finished(WebKitDownload* download, gpointer) {
    const char* uri = webkit_download_get_destination(download);
    common::log_out("[KPS-SHELL] file saved: {}", uri != nullptr ? uri : "");
}

void on_download_failed(WebKitDownload*, GError* error, gpointer) {
    common::log_err("[KPS-SHELL] file not saved: {}", error != nullptr ? error->message : "");
}

void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer) {
    g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), nullptr);
    g_signal_connect(download, "finished", G_CALLBACK(on_download_finished), nullptr);
    g_signal_connect(download, "failed", G_CALLBACK(on_download_failed), nullptr);
}

const char* termination_text(WebKitWebProcessTerminationReason reason) {
    switch (reason) {
        case WEBKIT_WEB_PROCESS_CRASHED:
            return "crashed";
        case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT:
            return "exceeded its memory limit";
        case WEBKIT_WEB_PROCESS_TERMINATED_BY_API:
            return "was terminated";
    }
    return "ended";
}

gboolean reload_page(gpointer data) {
    auto* shell = static_cast<Shell*>(data);
    if (shell->view != nullptr) webkit_web_view_reload(shell->view);
    return G_SOURCE_REMOVE;
}

// A page whose process has gone stays frozen on its last picture and answers no touch: bring
// it back rather than leave the lobby with a dead screen.
void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                               gpointer data) {
    auto* shell = static_cast<Shell*>(data);
    const auto pause = shell->reloads.next_pause(ReloadBackoff::Clock::now());
    common::log_err("[KPS-SHELL] the page's web process {}; reloading the page in {} ms",
                    termination_text(reason), pause.count());
    g_timeout_add(static_cast<guint>(pause.count()), reload_page, shell);
}

void on_window_destroyed(GtkWidget*, gpointer data) {
    auto* shell = static_cast<Shell*>(data);
    shell->view = nullptr;
    shell->window->forget();
    gtk_main_quit();
}

gboolean run_ready_hook(gpointer data) {
    auto* shell = static_cast<Shell*>(data);
    if (shell->app.on_ready) shell->app.on_ready(shell->handles);
    return G_SOURCE_REMOVE;
}

WebKitWebContext* create_context(Shell* shell) {
    gchar* data_dir =
        g_build_filename(g_get_user_data_dir(), shell->app.identifier.c_str(), nullptr);
    gchar* cache_dir =
        g_build_filename(g_get_user_cache_dir(), shell->app.identifier.c_str(), nullptr);
    // Created before anything else looks for it (the GL driver keeps its shader cache there).
    g_mkdir_with_parents(cache_dir, 0700);
    WebKitWebsiteDataManager* data = webkit_website_data_manager_new(
        "base-data-directory", data_dir, "base-cache-directory", cache_dir, nullptr);
    g_free(data_dir);
    g_free(cache_dir);
    WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data);
    g_object_unref(data);
    // One local page: the browser caches would only hold copies of embedded files.
    webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    const std::string scheme(kAppScheme);
    webkit_web_context_register_uri_scheme(context, scheme.c_str(), serve_request, shell, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
    g_signal_connect(context, "download-started", G_CALLBACK(on_download_started), nullptr);
    return context;
}

WebKitUserContentManager* create_content_manager(Shell* shell) {
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    webkit_user_content_manager_register_script_message_handler_with_reply(content, "kps", nullptr);
    webkit_user_content_manager_register_script_message_handler_with_reply(content, "kpsOpen",
                                                                           nullptr);
    g_signal_connect(content, "script-message-with-reply-received::kps", G_CALLBACK(on_page_call),
                     shell);
    g_signal_connect(content, "script-message-with-reply-received::kpsOpen",
                     G_CALLBACK(on_open_link), shell);
    const std::string script(kLinkStartupScript);
    WebKitUserScript* links =
        webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, links);
    webkit_user_script_unref(links);
    return content;
}

GtkWidget* create_window(const WindowSettings& settings) {
    GtkWidget* widget = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWindow* window = GTK_WINDOW(widget);
    gtk_window_set_title(window, settings.title.c_str());
    gtk_window_set_default_size(window, settings.width, settings.height);
    if (settings.min_width > 0 || settings.min_height > 0) {
        GdkGeometry hints{};
        hints.min_width = settings.min_width;
        hints.min_height = settings.min_height;
        gtk_window_set_geometry_hints(window, nullptr, &hints, GDK_HINT_MIN_SIZE);
    }
    gtk_window_set_resizable(window, settings.resizable);
    gtk_window_set_decorated(window, settings.decorations);
    GdkPixbuf* icon = draw_kiosk_icon();
    gtk_window_set_icon(window, icon);
    g_object_unref(icon);
    if (settings.maximized) gtk_window_maximize(window);
    return widget;
}

}  // namespace

std::expected<void, std::string> run_webview_app(const WebViewApp& app) {
    mark_main_thread();
    gdk_set_allowed_backends("x11");
    // GDK opens its display here.
    const bool initialised = [] {
        const auto connecting = lock_x_connecting();
        return gtk_init_check(nullptr, nullptr) != FALSE;
    }();
    if (!initialised) {
        const char* display = std::getenv("DISPLAY");
        return std::unexpected(
            fmt::format("failed to open display \"{}\"", display != nullptr ? display : ""));
    }

    auto* shell = new Shell();  // lives until the process ends
    shell->app = app;
    WebKitWebContext* context = create_context(shell);
    WebKitUserContentManager* content = create_content_manager(shell);
    shell->view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                               "user-content-manager", content, nullptr));
    g_object_unref(content);
    WebKitSettings* settings = webkit_web_view_get_settings(shell->view);
    webkit_settings_set_enable_developer_extras(settings, FALSE);
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    // The admission desk pastes scanned numbers from the clipboard into the page.
    webkit_settings_set_javascript_can_access_clipboard(settings, TRUE);
    webkit_settings_set_hardware_acceleration_policy(settings,
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    g_signal_connect(shell->view, "decide-policy", G_CALLBACK(on_decide_policy), shell);
    g_signal_connect(shell->view, "web-process-terminated", G_CALLBACK(on_web_process_terminated),
                     shell);

    GtkWidget* window = create_window(app.window);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(shell->view));
    shell->window = std::make_shared<GtkKioskWindow>(app.window.label, GTK_WINDOW(window));
    shell->handles = {shell->window, std::make_shared<PageEvents>(shell)};
    g_signal_connect(window, "destroy", G_CALLBACK(on_window_destroyed), shell);

    webkit_web_view_load_uri(shell->view, app_uri(app.window.page).c_str());
    gtk_widget_show_all(window);
    gtk_widget_grab_focus(GTK_WIDGET(shell->view));
    g_idle_add(run_ready_hook, shell);
    gtk_main();
    return {};
}

}  // namespace kps::platform
