// Shell and batch scripts: a descriptive comment near the top decides; otherwise function or label
// names, then variable names.
#include "extractors.h"
#include "languages/scan.h"
#include "text/unicode.h"

namespace vornalith::langnaming {

namespace {

using scan::Regex;

constexpr std::uint8_t kHeaderWeight = 10;

// Searched for anywhere in the lower-cased comment, so entries must be lower case and long enough
// not to hit ordinary words: a bare "mit" would also reject "limit".
constexpr std::string_view kShellCommentSkipPhrases[] = {
    "shellcheck",          "vim:",         "copyright",         "license",         "author",
    "spdx",                "apache",       "mit license",       "bsd",             "gnu",
    "you may not use",     "distributed on an", "unless required by", "without warranties", "see the license",
    "all rights reserved", "permission is hereby granted", "redistribution"};
constexpr std::string_view kShellIgnoredFunctions[] = {"main", "init",  "setup", "run",   "start", "cleanup", "usage", "help",
                                                   "die",  "warn",  "log",   "error", "debug", "info",    "exit_handler"};
constexpr std::string_view kShellIgnoredVariables[] = {"PATH",   "HOME",  "USER",  "PWD",     "SHELL", "TERM", "LANG",
                                                   "LC_ALL", "VERBOSE", "DEBUG", "QUIET", "DRY_RUN", "FORCE"};

// Compared with the start of the lower-cased comment only, so a comment that mentions "version"
// further on is still accepted.
constexpr std::string_view kCmdCommentSkipPrefixes[] = {
    "copyright", "license", "author", "version", "usage", "---", "===", "you may not use", "distributed on an",
    "unless required by", "without warranties", "all rights reserved", "permission is hereby granted"};
constexpr std::string_view kCmdIgnoredLabels[] = {"end",   "eof",  "exit",  "error", "err",  "usage",
                                              "help",  "start", "begin", "init",  "main", "done"};
constexpr std::string_view kCmdIgnoredVariables[] = {"PATH",   "TEMP",    "TMP",    "USERPROFILE", "SYSTEMROOT", "WINDIR",
                                                 "COMSPEC", "PROMPT", "ERRORLEVEL", "VERBOSE", "DEBUG",      "CD"};

// Counts bytes, not characters, so text outside ASCII reaches the upper bound sooner.
bool fits_header_length(std::string_view comment) { return comment.size() >= 5 && comment.size() <= 80; }

// The first telling `#` comment of the leading comment block (the interpreter line excepted).
std::optional<std::string_view> shell_header_comment(std::string_view content) {
    for (std::string_view raw : scan::first_lines(content, 20)) {
        std::string_view line = trim_space(raw);
        if (line.empty() || line.starts_with("#!")) continue;
        // The first command ends the search, so a comment further down, which may describe just
        // one step, is not taken for the whole script.
        if (!line.starts_with('#')) return std::nullopt;
        while (line.starts_with('#')) line.remove_prefix(1);
        line = trim_space(line);
        // Passes over empty comments and ruled lines such as "# -----" or "# =====", which could
        // otherwise meet the length test.
        if (line.empty() || line.starts_with('!') || line.starts_with('-') || line.starts_with('=')) continue;
        std::string lowered = text::to_lower(line);
        bool boilerplate = false;
        for (std::string_view phrase : kShellCommentSkipPhrases) {
            if (lowered.find(phrase) != std::string::npos) boilerplate = true;
        }
        // The lower-cased copy serves the phrase test alone; the returned view keeps the original
        // spelling and points into `content`.
        if (!boilerplate && fits_header_length(line)) return line;
    }
    return std::nullopt;
}

// The first telling REM or :: comment among the first lines, command lines passed over.
std::optional<std::string_view> cmd_header_comment(std::string_view content) {
    for (std::string_view raw : scan::first_lines(content, 15)) {
        std::string_view line = trim_space(raw);
        std::string_view comment;
        // The space is part of the test, so "remove old files" is not taken for a comment. A bare
        // "REM" has three bytes once trimmed and is passed over.
        if (line.size() >= 4 && scan::ascii_lower(line.substr(0, 4)) == "rem ") {
            comment = line.substr(4);
        } else if (line.starts_with("::")) {
            comment = line.substr(2);
        } else {
            // Unlike in the shell version, a command does not end the search, so a script that
            // opens with `@echo off` can still be named by the comment below it.
            continue;
        }
        comment = trim_space(comment);
        if (!fits_header_length(comment)) continue;
        std::string lowered = scan::ascii_lower(comment);
        bool boilerplate = false;
        for (std::string_view prefix : kCmdCommentSkipPrefixes) {
            if (lowered.starts_with(prefix)) boilerplate = true;
        }
        if (!boilerplate) return comment;
    }
    return std::nullopt;
}

}  // namespace

RawName name_from_shell(std::string_view content) {
    // `build()` matches here and `function build` matches the next pattern; `function build()`
    // fits just the second, because this one wants the parentheses right after the first word, so
    // a function is not listed twice.
    static const Regex function = Regex::must(R"((?m)^([a-zA-Z_][a-zA-Z0-9_]*)\s*\(\s*\))");
    static const Regex keyword_function = Regex::must(R"((?m)^function\s+([a-zA-Z_][a-zA-Z0-9_]*))");
    // Wants at least three characters and "=" directly after the name at the start of a line, so
    // `export NAME=` is not counted.
    static const Regex variable = Regex::must(R"((?m)^([A-Z][A-Z0-9_]{2,})=)");

    std::vector<NameCandidate> candidates;
    if (auto comment = shell_header_comment(content)) candidates.push_back({std::string(*comment), kHeaderWeight});
    scan::collect(candidates, function, content, 4, 7, kShellIgnoredFunctions);
    scan::collect(candidates, keyword_function, content, 4, 7, kShellIgnoredFunctions);
    scan::collect(candidates, variable, content, 4, 5, kShellIgnoredVariables);
    // No skip list is needed at this point, as functions and variables were filtered while they
    // were collected.
    return pick_ranked_name(candidates, {});
}

RawName name_from_cmd(std::string_view content) {
    // A letter or underscore must follow the colon, which keeps "::" comments from being read as
    // labels.
    static const Regex label = Regex::must(R"((?im)^\:([a-zA-Z_][a-zA-Z0-9_]*))");
    static const Regex variable = Regex::must(R"((?im)^\s*set\s+([A-Z][A-Z0-9_]{2,})=)");

    std::vector<NameCandidate> candidates;
    if (auto comment = cmd_header_comment(content)) candidates.push_back({std::string(*comment), kHeaderWeight});
    // Batch labels ignore case, so the word is lowered for the comparison, and ":EOF" or ":End" is
    // skipped; collect compares words as written and could not do this. The candidate keeps its
    // original spelling.
    scan::each_match(label, content, 4, [&](const scan::Captures& c) {
        if (!scan::one_of(scan::ascii_lower(c.str(1)), kCmdIgnoredLabels)) {
            candidates.push_back({std::string(c.str(1)), 7});
        }
    });
    scan::collect(candidates, variable, content, 4, 5, kCmdIgnoredVariables);
    return pick_ranked_name(candidates, {});
}

}  // namespace vornalith::langnaming
