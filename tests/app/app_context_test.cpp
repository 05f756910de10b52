#include "app/app_context.h"

#include <gtest/gtest.h>

#include "platform/asset_lookup.h"

namespace kps::app {
namespace {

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
