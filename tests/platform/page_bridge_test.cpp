#include "platform/page_bridge.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/app_origin.h"

namespace kps::platform {
namespace {

using common::Json;

TEST(PageMessage, ArgumentsBecomeAnObjectOrABytePayload) {
    struct Case {
        std::string message;
        std::variant<Json, std::string> args;
    };
    const std::vector<Case> cases = {
        {R"({"cmd":"get_app_config","args":{}})", Json::object()},
        {R"({"cmd":"set_kiosk_mode_cmd","args":{"enable":true}})", Json{{"enable", true}}},
        {R"({"cmd":"get_app_config"})", Json::object()},
        {R"({"cmd":"print_ticket_cmd","args":"raw"})", std::string("raw")},
        {R"({"cmd":"print_ticket_cmd","args":[1,2]})", std::string("[1,2]")},
        {R"({"cmd":"print_ticket_cmd","args":null})", std::string("null")},
        {R"({"cmd":"print_ticket_cmd","args":7})", std::string("7")},
    };
    for (const Case& c : cases) {
        auto call = read_page_message(Json::parse(c.message));
        ASSERT_TRUE(call) << c.message;
        EXPECT_EQ(call->args, c.args) << c.message;
    }
}

TEST(PageMessage, MessageWithoutCommandNameIsRejected) {
    for (const char* message :
         {R"("get_app_config")", R"({"args":{}})", R"({"cmd":5})", R"({"cmd":""})", "[]", "null"}) {
        auto call = read_page_message(Json::parse(message));
        ASSERT_FALSE(call) << message;
        EXPECT_EQ(call.error(), "invalid page call: expected an object with a command name");
    }
}

TEST(PageEvent, ScriptCarriesEventAndPayloadAsAsciiJson) {
    EXPECT_EQ(page_event_script("updater-progress", Json{{"percentage", 50}}),
              "typeof window.__kpsEmit === \"function\" && "
              "window.__kpsEmit(\"updater-progress\", {\"percentage\":50});");
    const std::string script =
        page_event_script("x\");alert(1);//", Json{{"status", "é\u2028</script>\"'"}});
    for (const unsigned char c : script) EXPECT_LT(c, 0x80) << script;
    EXPECT_NE(script.find(R"(window.__kpsEmit("x\");alert(1);//", )"), std::string::npos) << script;
    EXPECT_NE(script.find(R"(\u00e9\u2028</script>\"')"), std::string::npos) << script;
}

TEST(AppOrigin, OnlyThePagesOwnOriginMayBeShown) {
    EXPECT_EQ(app_uri("index.html"), "kps://app/index.html");
    for (const char* uri : {"kps://app/index.html", "kps://app/", "kps://app", "about:blank",
                            "about:srcdoc", "blob:kps://app/5f1c-41"}) {
        EXPECT_TRUE(may_navigate(uri)) << uri;
    }
    for (const char* uri :
         {"https://example.invalid/", "http://127.0.0.1/", "file:///etc/passwd", "kps://other/",
          "kps://app.evil/", "kps://app@evil/", "data:text/html,hi", "blob:https://x/1",
          "javascript:alert(1)", "about:config", ""}) {
        EXPECT_FALSE(may_navigate(uri)) << uri;
    }
}

}  // namespace
}  // namespace kps::platform
