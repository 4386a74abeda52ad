// The embedded page: its files compressed with brotli inside the executable, the hashes of the
// scripts it may run, and how a request of the web view for one of its paths is answered (with the
// security headers). Nothing is read from disk.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vornalith {

struct EmbeddedAsset {
    std::string_view path;  // begins with "/"
    const unsigned char* data;  // brotli-compressed bytes
    std::size_t size;
    std::size_t plain_size;
};

struct PageScriptHashes {
    std::string_view page;  // "/index.html"
    std::span<const std::string_view> hashes;
};

struct EmbeddedAssetTable {
    std::span<const EmbeddedAsset> assets;
    // "'sha256-<base64>'" of every script file (all pages) and of each page's inline scripts.
    std::span<const std::string_view> global_script_hashes;
    std::span<const PageScriptHashes> page_script_hashes;
};

// The table generated from the page build; linked into the program only.
const EmbeddedAssetTable& embedded_page();

struct AssetResponse {
    int status = 200;
    std::string content_type;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
};

// The plain bytes of the file at exactly `path`, or none (no such file, or bytes that do not decompress).
const EmbeddedAsset* find_asset(const EmbeddedAssetTable& table, std::string_view path);
std::optional<std::string> decompress_asset(const EmbeddedAsset& asset);

// The configured policy with the script hashes of `page` (global first, then the page's own)
// appended to "script-src".
std::string content_security_policy(const EmbeddedAssetTable& table, std::string_view page);

std::string_view content_type_for(std::string_view path);

// Answers a request for `path` (the path of the requested URL, without query or fragment): the
// file itself, else the path with ".html", with "/index.html", and last the page "/index.html".
AssetResponse serve_asset(const EmbeddedAssetTable& table, std::string_view path);

}  // namespace vornalith
