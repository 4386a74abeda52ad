/*
 * Decides what a click on a Markdown link may open. `classify_markdown_link` separates web and
 * mail addresses, which it returns normalised, from relative links, which it returns untouched. A
 * relative link then goes to `resolve_relative_markdown_link`, which turns it into the canonical
 * path of a regular, non-program file in the document's folder or below. `revalidate_linked_file`
 * takes that path and repeats the file checks just before opening, since the disk may have changed
 * in between. The steps share no state; each answers with a result or a message for the user.
 */
#include "markdown/link.h"

#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unicode/uchar.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <memory>

#include "file_paths.h"
#include "markdown/url.h"
#include "text/unicode.h"

namespace vornalith::markdown {

namespace fs = std::filesystem;

namespace {

constexpr const char* kUnsafeCharacters = "Markdown link contains unsafe display characters.";
constexpr const char* kProgram = "Markdown links may not open programs, launchers or scripts.";

// Kinds that the desktop opener would run rather than show.
constexpr std::array<std::string_view, 52> kProgramExtensions = {
    "app",   "appimage", "applescript", "awk",   "bash",  "bat",  "bin",  "cjs",       "cmd",   "com",
    "command", "cpl",    "csh",         "deb",   "desktop", "elf", "exe", "fish",      "flatpak", "flatpakref",
    "hta",   "jar",      "jnlp",        "js",    "ksh",   "lnk",  "lua",  "mjs",       "msi",   "out",
    "php",   "pif",      "pl",          "pm",    "ps1",   "psm1", "py",   "pyw",       "rb",    "reg",
    "rpm",   "run",      "scpt",        "scr",   "sh",    "snap", "tcl",  "tcsh",      "vbe",   "vbs",
    "wsf",   "zsh"};

// Drops Unicode white space at both ends and returns a view into the caller's text, which must
// outlive it. Blank text gives an empty view.
std::string_view trim_unicode(std::string_view text) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t next = begin;
        if (!u_isUWhiteSpace(static_cast<UChar32>(text::next_code_point(text, next)))) break;
        begin = next;
    }
    std::size_t end = text.size();
    while (end > begin) {
        // Moves back from the last byte to the start of its code point. A no-break space is C2 A0,
        // so from A0 it has to step to C2 before decoding.
        std::size_t start = text::floor_char_boundary(text, end - 1);
        std::size_t probe = start;
        if (!u_isUWhiteSpace(static_cast<UChar32>(text::next_code_point(text, probe)))) break;
        end = start;
    }
    return text.substr(begin, end - begin);
}

// An executable bit, a program's extension, or the first bytes of a script or a binary.
bool is_program(const fs::path& path, const struct stat& info) {
    // `info` must come from the same file as `path`; both callers have already made sure that it
    // is a regular one.
    if (info.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) return true;
    const std::string extension = lower_extension(path.native());
    for (std::string_view known : kProgramExtensions) {
        if (extension == known) return true;
    }
    // Should the path have been swapped since the caller's check, a link is refused and a pipe
    // does not block the open.
    const FileHandle file(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!file.valid()) return true;  // what cannot be looked at is not opened either
    char head[4] = {};
    const ssize_t n = ::read(file.get(), head, sizeof head);
    // The read count guards short files: a script mark needs two bytes, the ELF mark all four. The
    // literal is split because "E" is a hex digit and would otherwise be read as part of the
    // escape.
    return (n >= 2 && head[0] == '#' && head[1] == '!') || (n == 4 && std::string_view(head, 4) == "\x7f" "ELF");
}

struct UriDeleter {
    void operator()(GUri* uri) const { g_uri_unref(uri); }
};
struct GFreeDeleter {
    void operator()(char* p) const { g_free(p); }
};

// Expects letters already in lower case. The colon and brackets admit IPv6 addresses such as ::1;
// non-ASCII bytes, "%" and blanks are refused.
bool is_host_character(char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-' || c == ':' || c == '[' || c == ']';
}

// The URL as the dialog shows it and the opener receives it: scheme and host in lower case, an
// international host in its ASCII form, blanks and other unsafe bytes percent-encoded.
Result<std::string> normalize_url(const std::string& url, const std::string& scheme) {
    constexpr auto invalid = "Markdown link URL is invalid.";
    // The encoded flag keeps percent-escapes in the path, query and fragment as written, so an
    // escaped slash does not turn into a separator. This is also why the path is decoded
    // separately for the check below.
    constexpr GUriFlags flags = static_cast<GUriFlags>(G_URI_FLAGS_ENCODED | G_URI_FLAGS_SCHEME_NORMALIZE);
    std::unique_ptr<GUri, UriDeleter> uri(g_uri_parse(url.c_str(), flags, nullptr));
    if (!uri) return Failure{invalid};
    std::string host = g_uri_get_host(uri.get()) ? g_uri_get_host(uri.get()) : "";
    // A mail address has no host part, so an empty host is an error just for the web schemes.
    if (scheme != "mailto") {
        if (host.empty()) return Failure{invalid};
        // Folds the host in place; the URL is later rebuilt from this copy, so "Example.COM" comes
        // out as "example.com".
        for (char& c : host) {
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            if (!is_host_character(c)) return Failure{invalid};
        }
    }
    // A percent-escape in the path could spell a control or a bidirectional override.
    if (has_unsafe_display_characters(percent_decode(g_uri_get_path(uri.get())))) return Failure{kUnsafeCharacters};
    // Rebuilding from the parsed parts makes the result reflect how the parser understood the
    // link, not how it was typed. A null host leaves the authority out, as mailto needs.
    std::unique_ptr<GUri, UriDeleter> rebuilt(g_uri_build(
        flags, scheme.c_str(), g_uri_get_userinfo(uri.get()), host.empty() ? nullptr : host.c_str(),
        g_uri_get_port(uri.get()), g_uri_get_path(uri.get()), g_uri_get_query(uri.get()), g_uri_get_fragment(uri.get())));
    std::unique_ptr<char, GFreeDeleter> text(g_uri_to_string(rebuilt.get()));
    // Looks once more at the finished string, which also holds the user info, query and fragment.
    if (has_unsafe_display_characters(text.get())) return Failure{kUnsafeCharacters};
    return std::string(text.get());
}

}  // namespace

Result<MarkdownLinkTarget> classify_markdown_link(std::string_view href) {
    if (href.empty() || href.size() > kLinkLengthLimit) return Failure{"Markdown link is empty or too long."};
    if (has_unsafe_display_characters(href)) return Failure{kUnsafeCharacters};
    std::string link(trim_unicode(href));
    if (link.substr(0, 2) == "//") link.insert(0, "https:");
    const auto scheme = url_scheme(clean_url(link));
    // Without a scheme the original text goes back, not the trimmed one;
    // `resolve_relative_markdown_link` does its own trimming and checks.
    if (!scheme) return MarkdownLinkTarget{MarkdownLinkTarget::Kind::Relative, std::string(href)};
    if (*scheme != "http" && *scheme != "https" && *scheme != "mailto") {
        return Failure{"This Markdown link type is not supported."};
    }
    auto url = normalize_url(link, *scheme);
    if (!url) return url.failure();
    return MarkdownLinkTarget{MarkdownLinkTarget::Kind::Url, std::move(url.value())};
}

Result<std::string> resolve_relative_markdown_link(const fs::path& document, std::string_view href) {
    // Cutting comes before trimming, so blanks in front of the "?" go as well: "notes.md ?x" gives
    // "notes.md". A link such as "#part" leaves nothing and is refused next.
    const std::string_view reference = trim_unicode(href.substr(0, href.find_first_of("?#")));
    if (reference.empty()) return Failure{"The relative Markdown link is empty."};
    std::string decoded = percent_decode(reference);
    if (!text::is_valid_utf8(decoded)) return Failure{"The relative Markdown link has invalid encoding."};
    if (has_unsafe_display_characters(decoded)) return Failure{kUnsafeCharacters};
    // Backslashes count as separators, so "sub\a.md" finds a file in "sub". They are turned before
    // the test for a leading slash, which therefore catches "\a.md" too.
    for (char& c : decoded) {
        if (c == '\\') c = '/';
    }
    if (decoded[0] == '/') return Failure{"Markdown file links must be relative to the current document."};

    auto canonical_document = canonical_path(document, "Cannot resolve linked file: ");
    if (!canonical_document) return canonical_document.failure();
    const fs::path dir = canonical_document.value().parent_path();
    if (dir.empty() || dir == canonical_document.value())
        return Failure{"The Markdown document has no parent directory."};

    const fs::path joined = dir / decoded;
    struct stat info {};
    // Has to look at the joined path before it is resolved, because resolving would hide that the
    // last component is a link. Folders and devices are refused as well.
    if (::lstat(joined.c_str(), &info) != 0) return Failure{"Cannot inspect linked file: " + system_error_text(errno)};
    if (!S_ISREG(info.st_mode)) return Failure{"Markdown links may open only regular, non-symlink files."};
    auto canonical = canonical_path(joined, "Cannot resolve linked file: ");
    if (!canonical) return canonical.failure();
    const fs::path& path = canonical.value();
    // Catches both ".." and linked folders that lead outside, as the path is fully resolved by
    // now.
    if (!is_within(dir, path)) return Failure{"Markdown file links may not leave the document's folder."};
    if (is_program(path, info)) return Failure{kProgram};
    // The link text was checked above, but the resolved path also contains the document's own
    // folders and the targets of linked ones, which were not.
    if (!text::is_valid_utf8(path.native())) return Failure{"The linked file path is not valid UTF-8."};
    if (has_unsafe_display_characters(path.native())) return Failure{kUnsafeCharacters};
    return path.native();
}

// Expects the canonical path from `resolve_relative_markdown_link`. Nothing returned means that
// the file may be opened; otherwise the text says why not.
std::optional<std::string> revalidate_linked_file(const std::string& path) {
    constexpr auto changed = "The linked file changed before it could be opened.";
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return "Cannot revalidate linked file: " + system_error_text(errno);
    if (!S_ISREG(info.st_mode)) return changed;
    auto canonical = canonical_path(path, "Cannot revalidate linked file: ");
    if (!canonical) return canonical.error();
    // A canonical path resolves to itself. If folder "a" in "/notes/a/x.md" has since become a
    // link to "/tmp", the result is "/tmp/x.md" and the file counts as changed.
    if (canonical.value() != fs::path(path)) return changed;
    // Asked again because permissions and content can change while the path stays the same.
    if (is_program(path, info)) return kProgram;
    return std::nullopt;
}

}  // namespace vornalith::markdown
