/*
 * Answers requests for the page from files embedded in the program. serve_asset turns the
 * requested path into a table entry, decompresses it, picks the content type by extension and adds
 * the security headers. An HTML file also gets a policy built for that page, with the hashes of
 * its scripts joined to the configured sources. Lookups return pointers into the table, which must
 * outlive their use.
 */
#include "app/assets.h"

#include <brotli/decode.h>

#include "app/config/app_config.h"

namespace vornalith {

namespace {

bool ends_with(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// The policy's directives as (name, sources) in their order.
std::vector<std::pair<std::string, std::string>> split_policy(std::string_view policy) {
    std::vector<std::pair<std::string, std::string>> directives;
    while (!policy.empty()) {
        const auto end = policy.find(';');
        std::string_view part = policy.substr(0, end);
        // Shortening the view leaves `part` intact, as both only point into the same text. Without
        // a further semicolon, `part` is the whole rest and the loop ends after it.
        policy = end == std::string_view::npos ? std::string_view() : policy.substr(end + 1);
        while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
        while (!part.empty() && part.back() == ' ') part.remove_suffix(1);
        // Doubled or trailing semicolons give empty parts, which are skipped.
        if (part.empty()) continue;
        // Only the first space separates: "script-src 'self' data:" gives the name "script-src"
        // and the sources "'self' data:".
        const auto space = part.find(' ');
        if (space == std::string_view::npos) {
            directives.emplace_back(std::string(part), "");
        } else {
            directives.emplace_back(std::string(part.substr(0, space)), std::string(part.substr(space + 1)));
        }
    }
    return directives;
}

}  // namespace

const EmbeddedAsset* find_asset(const EmbeddedAssetTable& table, std::string_view path) {
    for (const auto& asset : table.assets) {
        // The match is exact and case-sensitive; the variants of a path are tried by serve_asset.
        if (asset.path == path) return &asset;
    }
    return nullptr;
}

std::optional<std::string> decompress_asset(const EmbeddedAsset& asset) {
    std::string plain(asset.plain_size, '\0');
    // The decoder reads this as the room in the buffer and overwrites it with the number of bytes
    // written.
    std::size_t size = plain.size();
    // An empty file compresses to one byte; the decoder needs a non-null buffer either way.
    uint8_t dummy = 0;
    uint8_t* out = plain.empty() ? &dummy : reinterpret_cast<uint8_t*>(plain.data());
    // A successful decode that yields fewer bytes than the table promises is refused too, since
    // the rest of the buffer would be zero bytes.
    if (BrotliDecoderDecompress(asset.size, asset.data, &size, out) != BROTLI_DECODER_RESULT_SUCCESS ||
        size != asset.plain_size) {
        return std::nullopt;
    }
    return plain;
}

std::string content_security_policy(const EmbeddedAssetTable& table, std::string_view page) {
    // These are views of the table's texts, global hashes first; they are copied only when
    // appended to the sources.
    std::vector<std::string_view> hashes(table.global_script_hashes.begin(), table.global_script_hashes.end());
    for (const auto& entry : table.page_script_hashes) {
        if (entry.page == page) hashes.insert(hashes.end(), entry.hashes.begin(), entry.hashes.end());
    }
    auto directives = split_policy(config::kContentSecurityPolicy);
    for (auto& [name, sources] : directives) {
        if (name != "script-src") continue;
        // Scripts from the page's own origin stay allowed whatever the configured sources say.
        // Empty sources and one hash H end as "'self' H".
        if (sources.find("'self'") == std::string::npos) sources = sources.empty() ? "'self'" : "'self' " + sources;
        for (std::string_view hash : hashes) {
            sources += ' ';
            sources += hash;
        }
    }
    std::string policy;
    for (const auto& [name, sources] : directives) {
        if (!policy.empty()) policy += "; ";
        policy += name;
        // A directive without sources is written as its bare name, with no trailing space.
        if (!sources.empty()) policy += ' ' + sources;
    }
    return policy;
}

std::string_view content_type_for(std::string_view path) {
    static constexpr std::pair<std::string_view, std::string_view> kTypes[] = {
        {".html", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".mjs", "text/javascript; charset=utf-8"},
        {".css", "text/css; charset=utf-8"},
        {".json", "application/json"},
        {".svg", "image/svg+xml"},
        {".png", "image/png"},
        {".jpg", "image/jpeg"},
        {".ico", "image/x-icon"},
        {".webp", "image/webp"},
        {".woff2", "font/woff2"},
        {".woff", "font/woff"},
        {".ttf", "font/ttf"},
        {".txt", "text/plain; charset=utf-8"},
        {".md", "text/markdown; charset=utf-8"},
        {".wasm", "application/wasm"},
    };
    // The dot is part of each suffix, so "/a.mjs" does not match ".js" and the order of the
    // entries does not matter.
    for (const auto& [extension, type] : kTypes) {
        if (ends_with(path, extension)) return type;
    }
    return "application/octet-stream";
}

AssetResponse serve_asset(const EmbeddedAssetTable& table, std::string_view path) {
    AssetResponse response;
    // The common headers go in before the lookup, so error answers carry them as well.
    for (const auto& [name, value] : config::kSecurityHeaders) response.headers.emplace_back(name, value);
    response.headers.emplace_back("Access-Control-Allow-Origin", config::kPageOrigin);
    response.headers.emplace_back("Permissions-Policy", config::kPermissionsPolicy);

    std::string key(path);
    // "/docs/" and "/docs" are then looked up alike, while "/" becomes an empty key.
    if (!key.empty() && key.back() == '/') key.pop_back();
    const EmbeddedAsset* asset = nullptr;
    // "/docs" tries "/docs", "/docs.html", "/docs/index.html" and then "/index.html", so an
    // unknown path still gets the start page. The temporary strings end with the loop, but the
    // asset found points into the table.
    for (const std::string& candidate : {key, key + ".html", key + "/index.html", std::string("/index.html")}) {
        if ((asset = find_asset(table, candidate))) break;
    }
    std::optional<std::string> plain = asset ? decompress_asset(*asset) : std::nullopt;
    // Both a failed lookup and a failed decompression end here; `asset` tells them apart for the
    // text.
    if (!plain) {
        response.status = 500;
        response.content_type = "text/plain; charset=utf-8";
        response.body = asset ? "The embedded file " + std::string(asset->path) + " could not be decompressed."
                              : "No embedded file answers " + std::string(path) + ".";
        return response;
    }
    response.content_type = std::string(content_type_for(asset->path));
    if (ends_with(asset->path, ".html")) {
        // The policy goes by the path of the file found, not the one requested, because the
        // fallbacks can answer with another page and the hashes must fit the page sent.
        response.headers.emplace_back("Content-Security-Policy", content_security_policy(table, asset->path));
    }
    response.body = std::move(*plain);
    return response;
}

}  // namespace vornalith
