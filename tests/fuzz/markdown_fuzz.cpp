// libFuzzer target: any bytes as Markdown, rendered and sanitised. Besides crashes and sanitizer
// reports it fails when an element the policy never allows reaches the output, and when the writer's
// final form (taken for text without raw HTML) differs from what the sanitiser makes of its HTML.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "markdown/render.h"
#include "markdown/sanitize.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::atomic<bool> cancel{false};
    auto html = vornalith::markdown::render_markdown_html(input, cancel);
    if (!html.ok()) std::abort();
    auto written = vornalith::markdown::write_markdown_html(input, cancel);
    if (!written.ok() || vornalith::markdown::sanitize_markdown_html(written.value()) != html.value()) std::abort();
    std::string lower = html.value();
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    for (const char* forbidden : {"<script", "<style", "<svg", "<math", "<iframe", "<object", "<embed", "<!--"}) {
        if (lower.find(forbidden) != std::string::npos) std::abort();
    }
    return 0;
}
