#include "platform/asset_lookup.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "fixture_pages.h"
#include "platform/content_type.h"

namespace kps::platform {
namespace {

std::string fixture_file(const std::string& key) {
    std::ifstream in(std::string(KPS_FIXTURE_PAGE_DIR) + key, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

struct LookupCase {
    std::string request;
    std::string key;
    std::string content_type;
};

TEST(AssetLookup, RequestPathsFindTheirEntryAndContentType) {
    const std::vector<LookupCase> cases = {
        {"/", "/index.html", "text/html"},
        {"", "/index.html", "text/html"},
        {"/index.html", "/index.html", "text/html"},
        {"/assets/app.js", "/assets/app.js", "text/javascript"},
        {"/assets/app.css", "/assets/app.css", "text/css"},
        {"/changelog.json", "/changelog.json", "application/json"},
        {"/logo-hospital.png", "/logo-hospital.png", "image/png"},
        // ".html" appended, then "/index.html" appended; one trailing "/" is ignored.
        {"/about", "/about.html", "text/html"},
        {"/about/", "/about.html", "text/html"},
        {"/guide", "/guide/index.html", "text/html"},
        {"/guide/", "/guide/index.html", "text/html"},
        // Percent-decoded before the lookup.
        {"/logo%2Dhospital.png", "/logo-hospital.png", "image/png"},
        {"/assets%2Fapp.js", "/assets/app.js", "text/javascript"},
        // Anything else is the document, typed by the requested extension (HTML without one).
        {"/antrian/loket", "/index.html", "text/html"},
        {"/changelog", "/index.html", "text/html"},
        {"/kiosk.svg", "/index.html", "image/svg+xml"},
        {"/assets/missing.js", "/index.html", "text/javascript"},
        {"/download.xyz", "/index.html", "text/html"},
        {"/assets/../index.html", "/index.html", "text/html"},
    };
    for (const LookupCase& c : cases) {
        auto served = serve_asset(tests::fixture_page(), c.request);
        ASSERT_TRUE(served) << c.request << ": " << served.error();
        EXPECT_EQ(served->key, c.key) << "request " << c.request;
        EXPECT_EQ(served->content_type, c.content_type) << "request " << c.request;
        EXPECT_EQ(served->body, fixture_file(c.key)) << "request " << c.request;
    }
}

TEST(AssetLookup, EveryFileIsStoredCompressedAndServedByteForByte) {
    for (const EmbeddedAsset& asset : tests::fixture_page()) {
        const std::string plain = fixture_file(std::string(asset.key));
        ASSERT_FALSE(plain.empty()) << asset.key;
        EXPECT_EQ(asset.plain_size, plain.size()) << asset.key;
        auto served = serve_asset(tests::fixture_page(), asset.key);
        ASSERT_TRUE(served) << asset.key;
        EXPECT_EQ(served->body, plain) << asset.key;
    }
    const auto index = find_asset(tests::fixture_page(), "/index.html");
    ASSERT_NE(index, nullptr);
    EXPECT_LT(index->blob.size(), index->plain_size) << "the document is stored compressed";
}

TEST(AssetLookup, IdenticalFilesShareOneBlob) {
    const EmbeddedAsset* logo = find_asset(tests::fixture_page(), "/logo-hospital.png");
    const EmbeddedAsset* desk = find_asset(tests::fixture_page(), "/resepsionis.png");
    ASSERT_NE(logo, nullptr);
    ASSERT_NE(desk, nullptr);
    ASSERT_NE(logo, desk);
    EXPECT_EQ(logo->blob.data(), desk->blob.data());
    EXPECT_EQ(serve_asset(tests::fixture_page(), "/logo-hospital.png")->body,
              serve_asset(tests::fixture_page(), "/resepsionis.png")->body);
}

TEST(AssetLookup, TableWithoutDocumentOrWithBrokenBlobFails) {
    const std::span<const EmbeddedAsset> page = tests::fixture_page();
    std::vector<EmbeddedAsset> without_index;
    for (const EmbeddedAsset& a : page) {
        if (a.key != "/index.html") without_index.push_back(a);
    }
    EXPECT_EQ(find_asset(without_index, "/nowhere"), nullptr);
    EXPECT_FALSE(serve_asset(without_index, "/"));
    EXPECT_TRUE(serve_asset(without_index, "/assets/app.js"));

    static constexpr unsigned char garbage[] = {0xff, 0x00, 0x13, 0x37};
    const std::vector<EmbeddedAsset> broken = {{"/index.html", garbage, 100}};
    auto served = serve_asset(broken, "/");
    ASSERT_FALSE(served);
    EXPECT_EQ(served.error(), "embedded asset does not decompress");
}

TEST(AssetLookup, PercentDecodingKeepsMalformedEscapes) {
    EXPECT_EQ(percent_decode("/a%20b"), "/a b");
    EXPECT_EQ(percent_decode("/%e2%9c%93"), "/\xe2\x9c\x93");
    EXPECT_EQ(percent_decode("/100%"), "/100%");
    EXPECT_EQ(percent_decode("/%4"), "/%4");
    EXPECT_EQ(percent_decode("/%zz%41"), "/%zzA");
}

TEST(ContentType, SignatureOutranksExtension) {
    EXPECT_EQ(content_type_for("/x.json", "\x89PNG\r\n\x1a\nrest"), "image/png");
    EXPECT_EQ(content_type_for("/fonts/inter.woff2", "wOF2data"), "font/woff2");
    EXPECT_EQ(content_type_for("/fonts/inter.bin", "wOFFdata"), "font/woff");
    EXPECT_EQ(content_type_for("/photo", "\xff\xd8\xff\xe0"), "image/jpeg");
    EXPECT_EQ(content_type_for("/APP.JS", "let a;"), "text/javascript");
    EXPECT_EQ(content_type_for("/dir.v2/readme", "text"), "text/html");
}

}  // namespace
}  // namespace kps::platform
