// Serving the embedded page: lookup with its fallbacks, the security headers and the policy with
// the script hashes.
#include <gtest/gtest.h>

#include <brotli/encode.h>

#include <algorithm>
#include <map>

#include "app/assets.h"
#include "app/config/app_config.h"

namespace vornalith {
namespace {

std::string compress(const std::string& plain) {
    // Size goes in as the room in the buffer and comes back as the number of bytes written, so the
    // string is cut to it afterwards. Without the cut, the zero padding would be stored as part of
    // the stream.
    std::string out(BrotliEncoderMaxCompressedSize(plain.size()) + 16, '\0');
    std::size_t size = out.size();
    EXPECT_TRUE(BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, plain.size(),
                                      reinterpret_cast<const uint8_t*>(plain.data()), &size,
                                      reinterpret_cast<uint8_t*>(out.data())));
    out.resize(size);
    return out;
}

// A small page: its files are kept compressed as the generated table keeps them.
class Page {
public:
    explicit Page(const std::map<std::string, std::string>& files, bool with_hashes = true) {
        // All files are stored before the loop below takes pointers into them. Growing stored_
        // moves its strings, and a short string keeps its bytes inside the object, so a pointer
        // taken too early could dangle.
        for (const auto& [path, plain] : files) stored_.push_back({path, compress(plain), plain.size()});
        for (const auto& file : stored_) {
            assets_.push_back({file.path, reinterpret_cast<const unsigned char*>(file.packed.data()), file.packed.size(),
                               file.plain_size});
        }
        table_.assets = assets_;
        // Without hashes the table keeps its empty defaults.
        if (with_hashes) {
            table_.global_script_hashes = kGlobal;
            table_.page_script_hashes = kPages;
        }
    }
    const EmbeddedAssetTable& table() const { return table_; }
    // Points the stored bytes of `path` at something that is no brotli stream.
    void corrupt(const std::string& path) {
        for (auto& asset : assets_) {
            if (asset.path != path) continue;
            // The literal lives as long as the program, so the pointer stays valid. The plain size
            // is left alone, so the entry still promises a file that its four bytes cannot
            // deliver.
            asset.data = reinterpret_cast<const unsigned char*>("\xff\xff\xff\xff");
            asset.size = 4;
        }
        table_.assets = assets_;
    }

private:
    // Owns the compressed bytes that the entries in assets_ point to, and keeps the original
    // length, which can't be read from them.
    struct Stored {
        std::string path, packed;
        std::size_t plain_size;
    };
    static constexpr std::string_view kGlobal[] = {"'sha256-AAA='", "'sha256-BBB='"};
    static constexpr std::string_view kIndexHashes[] = {"'sha256-III='"};
    static constexpr PageScriptHashes kPages[] = {{"/index.html", kIndexHashes}};
    std::vector<Stored> stored_;
    std::vector<EmbeddedAsset> assets_;
    EmbeddedAssetTable table_{};
};

std::optional<std::string> header(const AssetResponse& response, std::string_view name) {
    // The name must match exactly, including case, and the first match wins. An empty result means
    // the header is absent, which the tests use to show that an image carries no policy.
    for (const auto& [key, value] : response.headers) {
        if (key == name) return value;
    }
    return std::nullopt;
}

TEST(Assets, PathsFallBackToHtmlThenIndexThenThePage) {
    Page page({{"/index.html", "<p>root</p>"},
               {"/about.html", "about"},
               {"/docs/index.html", "docs"},
               {"/logo.png", "png"},
               {"/empty.txt", ""}});
    // "/about" has no file of its own and finds /about.html, "/docs" finds /docs/index.html, and a
    // slash at the end changes neither. "/settings" matches nothing and gets the root page with
    // status 200, so a route known to the page alone can be loaded directly. The empty file must
    // answer with an empty body and not be taken for a missing one.
    const std::pair<const char*, const char*> cases[] = {
        {"/", "<p>root</p>"},   {"/index.html", "<p>root</p>"}, {"/about", "about"},     {"/about/", "about"},
        {"/docs", "docs"},      {"/docs/", "docs"},             {"/settings", "<p>root</p>"},
        {"/logo.png", "png"},   {"/empty.txt", ""},
    };
    for (const auto& [path, body] : cases) {
        const AssetResponse response = serve_asset(page.table(), path);
        EXPECT_EQ(response.status, 200) << path;
        EXPECT_EQ(response.body, body) << path;
    }
}

TEST(Assets, EveryResponseCarriesTheSecurityHeadersAndOnlyHtmlThePolicy) {
    Page page({{"/index.html", "x"}, {"/logo.png", "png"}, {"/app.js", "js"}});
    // "/missing" is answered by the root page, so the headers are checked on the fallback as well.
    for (const char* path : {"/", "/logo.png", "/app.js", "/missing"}) {
        const AssetResponse response = serve_asset(page.table(), path);
        EXPECT_EQ(header(response, "X-Content-Type-Options"), "nosniff") << path;
        EXPECT_EQ(header(response, "Access-Control-Allow-Origin"), "vornalith://localhost") << path;
        EXPECT_EQ(header(response, "Permissions-Policy"),
                  "camera=(), microphone=(), geolocation=(), display-capture=(), usb=(), serial=(), hid=(), payment=()");
    }
    EXPECT_FALSE(header(serve_asset(page.table(), "/logo.png"), "Content-Security-Policy"));
    EXPECT_EQ(serve_asset(page.table(), "/logo.png").content_type, "image/png");
    EXPECT_EQ(serve_asset(page.table(), "/app.js").content_type, "text/javascript; charset=utf-8");
    EXPECT_EQ(serve_asset(page.table(), "/").content_type, "text/html; charset=utf-8");
}

TEST(Assets, PolicyAppendsGlobalThenPageHashesToScriptSrc) {
    Page page({{"/index.html", "x"}, {"/other.html", "y"}});
    const auto index = header(serve_asset(page.table(), "/"), "Content-Security-Policy");
    ASSERT_TRUE(index);
    // The separators on both sides are part of the searched text, so the directive must hold
    // exactly these sources in this order, with 'self' first.
    EXPECT_NE(index->find("; script-src 'self' 'sha256-AAA=' 'sha256-BBB=' 'sha256-III='; "), std::string::npos) << *index;
    EXPECT_NE(index->find("style-src 'self' 'unsafe-inline'; "), std::string::npos);
    // A search backwards from position 0 can match at the start alone, so this is a test for a
    // prefix.
    EXPECT_EQ(index->rfind("default-src 'self'; ", 0), 0u);
    // 13 directives, the others as configured.
    EXPECT_EQ(std::count(index->begin(), index->end(), ';'), 12);
    // "/other" is served from /other.html, which has no entry in the page hashes. Its script-src
    // therefore ends after the global ones, and the hash of the index page must not leak into it.
    const auto other = header(serve_asset(page.table(), "/other"), "Content-Security-Policy");
    EXPECT_NE(other->find("script-src 'self' 'sha256-AAA=' 'sha256-BBB='; "), std::string::npos) << *other;
}

TEST(Assets, MissingOrBrokenFilesAnswer500) {
    // With no root page the last fallback fails too, and the answer is 500 instead of an empty
    // page.
    Page empty({}, false);
    EXPECT_EQ(serve_asset(empty.table(), "/").status, 500);
    Page broken({{"/index.html", "page"}, {"/logo.png", "png"}});
    // A file that is found but cannot be unpacked answers 500 and does not fall back to the root
    // page. The response keeps its headers, and the other file in the table is still served.
    broken.corrupt("/logo.png");
    const AssetResponse response = serve_asset(broken.table(), "/logo.png");
    EXPECT_EQ(response.status, 500);
    EXPECT_EQ(header(response, "Access-Control-Allow-Origin"), "vornalith://localhost");
    EXPECT_EQ(serve_asset(broken.table(), "/").body, "page");
}

}  // namespace
}  // namespace vornalith
