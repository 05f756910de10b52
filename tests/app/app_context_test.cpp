#include "app/app_context.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/asset_lookup.h"

namespace kps::app {
namespace {

TEST(UpdaterKey, BuiltKeyIsAMinisignPublicKey) {
    EXPECT_EQ(updater_pubkey().size(), 152u);
    EXPECT_TRUE(check_updater_pubkey(updater_pubkey()));
}

TEST(UpdaterKey, MalformedKeysAreNamed) {
    struct Case {
        std::string key;
        std::string error;
    };
    const std::string key = std::string(updater_pubkey());
    const std::vector<Case> cases = {
        {"", "updater public key is not 152 characters of Base64"},
        {key.substr(1), "updater public key is not 152 characters of Base64"},
        {"*" + key.substr(1), "updater public key is not 152 characters of Base64"},
        // "trusted   comment:" in place of the comment line
        {"dHJ1c3RlZCAgIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgRDY3RUI0NjIxODdDRUVEMwpSV1RUN253WVly"
         "UisxZ0puUmkzbG1wYldxWVFTU3JRclEyUHluSDl5SytYTC9pTmI3M2hObUVDSwo=",
         "updater public key is not a minisign public-key file"},
        // key line not starting with the Ed25519 marker
        {"dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgRDY3RUI0NjIxODdDRUVEMwpRV1RUN253WVly"
         "UisxZ0puUmkzbG1wYldxWVFTU3JRclEyUHluSDl5SytYTC9pTmI3M2hObUVDSwo=",
         "updater public key does not hold an Ed25519 key"},
        // key line that is not Base64
        {"dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgRDY3RUI0NjIxODdDRUVEMwpSV1RUN253IVly"
         "UisxZ0puUmkzbG1wYldxWVFTU3JRclEyUHluSDl5SytYTC9pTmI3M2hObUVDSwo=",
         "updater public key does not hold an Ed25519 key"},
    };
    for (const Case& c : cases) {
        auto checked = check_updater_pubkey(c.key);
        ASSERT_FALSE(checked) << c.key;
        EXPECT_EQ(checked.error(), c.error) << c.key;
    }
}

TEST(AppContext, BuiltContextServesTheEmbeddedPage) {
    auto context = generate_context();
    ASSERT_TRUE(context) << context.error();
    EXPECT_EQ(context->version, "1.2.17");
    auto index = platform::serve_asset(context->assets, "/");
    ASSERT_TRUE(index) << index.error();
    EXPECT_EQ(index->content_type, "text/html");
    EXPECT_NE(index->body.find("<div id=\"root\">"), std::string::npos);
    // Every embedded file decompresses to its recorded size.
    for (const platform::EmbeddedAsset& asset : context->assets) {
        auto served = platform::serve_asset(context->assets, asset.key);
        ASSERT_TRUE(served) << asset.key << ": " << served.error();
        EXPECT_EQ(served->key, asset.key);
    }
    // The header's default logo and the admission-queue picture are one stored image.
    const auto* logo = platform::find_asset(context->assets, "/logo-hospital.png");
    const auto* desk = platform::find_asset(context->assets, "/resepsionis.png");
    ASSERT_NE(logo, nullptr);
    ASSERT_NE(desk, nullptr);
    EXPECT_EQ(logo->blob.data(), desk->blob.data());
}

}  // namespace
}  // namespace kps::app
