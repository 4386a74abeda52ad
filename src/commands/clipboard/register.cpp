// clipboard_write_chunk: the page sends a large copy as raw-byte chunks with headers; the joined text
// goes to the system clipboard with the line ending of the window's document.
#include <algorithm>
#include <cctype>

#include "app/catalogue.h"
#include "autosave/autosave_registry.h"
#include "clipboard/chunk_registry.h"
#include "commands/clipboard/clipboard_text.h"
#include "commands/families.h"
#include "text/unicode.h"

namespace vornalith::commands {

namespace {

constexpr std::string_view kCopyId = "x-vornalith-copy-id";
constexpr std::string_view kCopyIndex = "x-vornalith-copy-index";
constexpr std::string_view kCopyFinal = "x-vornalith-copy-final";
constexpr std::string_view kCopyCancel = "x-vornalith-copy-cancel";

bool allowed_header_value(std::string_view value) {
    return std::all_of(value.begin(), value.end(), [](char c) {
        const auto b = static_cast<unsigned char>(c);
        return (b >= 0x21 && b <= 0x7E) || b == ' ' || b == '\t';
    });
}

// Header names are compared without regard to case.
const std::string* find_header(const RawRequest& raw, std::string_view name) {
    for (const auto& [key, value] : raw.headers) {
        if (key.size() == name.size() &&
            std::equal(key.begin(), key.end(), name.begin(), [](char a, char b) {
                return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
            })) {
            return &value;
        }
    }
    return nullptr;
}

std::string read_required_clipboard_header(const RawRequest& raw, std::string_view name) {
    const std::string* value = find_header(raw, name);
    if (!value) throw CommandError{Json("Missing clipboard request header '" + std::string(name) + "'.")};
    if (!allowed_header_value(*value)) {
        throw CommandError{Json("Invalid clipboard request header '" + std::string(name) + "'.")};
    }
    return *value;
}

bool clipboard_header_is_set(const RawRequest& raw, std::string_view name) {
    const std::string* value = find_header(raw, name);
    return value && *value == "1";
}

// An optional "+" and decimal digits, at most 2^64 - 1.
std::optional<std::uint64_t> parse_chunk_index(std::string_view text) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        const auto digit = static_cast<std::uint64_t>(c - '0');
        if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

Json chunk_result(bool completed, std::size_t input, std::size_t written) {
    nlohmann::ordered_json out;
    out["completed"] = completed;
    out["inputByteLength"] = input;
    out["byteLength"] = written;
    return Json::parse(out.dump());
}

Outcome clipboard_write_chunk(CommandCall& call) {
    auto registry = call.state<ClipboardChunkRegistry>("registry");
    const RawRequest& raw = call.raw();
    const std::string copy_id = read_required_clipboard_header(raw, kCopyId);
    if (copy_id.size() > 128) return Outcome::fail("Clipboard request identifier is too long.");
    if (clipboard_header_is_set(raw, kCopyCancel)) {
        registry->cancel(call.window(), copy_id);
        return Outcome::json(chunk_result(false, 0, 0));
    }
    const auto index = parse_chunk_index(read_required_clipboard_header(raw, kCopyIndex));
    if (!index) return Outcome::fail("Invalid clipboard chunk index.");
    const bool is_final = clipboard_header_is_set(raw, kCopyFinal);
    if (!call.is_raw()) return Outcome::fail("Clipboard chunks must use the raw-byte IPC transport.");

    auto appended = registry->append_clipboard_chunk(call.window(), copy_id, *index, raw.body, is_final);
    if (auto* error = std::get_if<ClipboardError>(&appended)) return Outcome::fail(error->message);
    if (std::holds_alternative<ClipboardNotFinished>(appended)) return Outcome::json(chunk_result(false, 0, 0));

    std::string joined = std::move(std::get<std::string>(appended));
    bool use_crlf = false;
    if (auto autosave = call.app().states().try_get<AutosaveRegistry>()) {
        use_crlf = autosave->active_document_uses_crlf(call.window());
    }
    if (!text::is_valid_utf8(joined)) return Outcome::fail("Clipboard copy contained invalid UTF-8 text.");
    const std::size_t received = joined.size();
    auto written = write_clipboard_text(call.app(), std::move(joined), use_crlf);
    if (!written) return Outcome::fail(written.error());
    return Outcome::json(chunk_result(true, received, *written));
}

}  // namespace

void register_clipboard_commands(CommandTable& table) {
    table.set(CommandId::clipboard_write_chunk, &clipboard_write_chunk);
}

}  // namespace vornalith::commands
