// Jinja templates, PowerShell scripts and nginx configurations: the most specific sign first (the
// parent template, the comment-based help, the server name), weaker ones after.
#include <algorithm>
#include <set>

#include "extractors.h"
#include "languages/scan.h"

namespace vornalith::langnaming {

namespace {

using scan::Regex;

constexpr std::string_view kGenericJinjaBlocks[] = {"body", "head", "title", "styles", "content", "scripts"};
constexpr std::string_view kPsIgnoredNames[] = {"Main", "Test", "Args", "ErrorActionPreference", "PSScriptRoot",
                                                "True", "False", "Null"};

// "layouts/base.html" names "extends-base".
RawName jinja_parent_name(std::string_view content) {
    static const Regex extends = Regex::must(R"re(\{%[-\s]+extends\s+["']([^"']+)["'])re");
    auto path = scan::first_group(extends, content);
    if (!path) return std::nullopt;
    std::string_view parent = scan::after_last(*path, "/");
    // At most one suffix goes, because of the break: "page.html.j2" ends in .j2 and becomes
    // "extends-page.html".
    for (std::string_view suffix : {".html", ".j2", ".jinja2"}) {
        if (parent.ends_with(suffix)) {
            parent.remove_suffix(suffix.size());
            break;
        }
    }
    return "extends-" + std::string(parent);
}

// Looks at the first three blocks only. The callback has no way to end the walk, so the check on
// name keeps the first telling block from being overwritten.
RawName jinja_block_name(std::string_view content) {
    static const Regex block = Regex::must(R"(\{%[-\s]+block\s+(\w+))");
    RawName name;
    scan::each_match(block, content, 3, [&](const scan::Captures& c) {
        if (!name && !scan::one_of(c.str(1), kGenericJinjaBlocks)) name = std::string(c.str(1));
    });
    return name;
}

// A missing section and a blank one both give nullopt, so name_from_powershell can go on to its
// next source.
RawName help_text(const Regex& section, std::string_view content) {
    auto text = scan::first_group(section, content);
    if (!text) return std::nullopt;
    std::string_view trimmed = trim_space(*text);
    if (trimmed.empty()) return std::nullopt;
    return std::string(trimmed);
}

// "/api/v1/" names "api-v1"; the root location is passed over.
RawName nginx_location_name(std::string_view content) {
    // The path must start with a slash, so a regular-expression location such as "~ \.php$" does
    // not match, whereas "~* /img/" does.
    static const Regex location = Regex::must(R"((?m)location\s+(?:[~=]*\s+)?(/[\w/\-]+))");
    RawName name;
    scan::each_match(location, content, 2, [&](const scan::Captures& c) {
        std::string_view path = c.str(1);
        // Keeps the first name found, as the walk still delivers the second match.
        if (name || path == "/") return;
        while (path.starts_with('/')) path.remove_prefix(1);
        while (path.ends_with('/')) path.remove_suffix(1);
        std::string slug(path);
        std::replace(slug.begin(), slug.end(), '/', '-');
        name = slug;
    });
    return name;
}

}  // namespace

// The parent is tried before the blocks because a child template usually overrides blocks as well,
// and these would otherwise name it. When no Jinja tag gives a name, the text is treated as plain
// markup.
RawName name_from_jinja(std::string_view content) {
    static const Regex macro = Regex::must(R"(\{%[-\s]+macro\s+(\w+))");
    if (auto name = jinja_parent_name(content)) return name;
    if (auto name = scan::first_group(macro, content)) return name;
    if (auto name = jinja_block_name(content)) return name;
    return name_from_markup(content);
}

RawName name_from_powershell(std::string_view content) {
    // The keyword must end its line; the help text is taken from the lines below it and needs at
    // least five characters.
    static const Regex synopsis = Regex::must(R"((?ims)\.SYNOPSIS\s*\n\s*(.{5,80}))");
    static const Regex description = Regex::must(R"((?ims)\.DESCRIPTION\s*\n\s*(.{5,80}))");
    static const Regex function = Regex::must(R"((?im)^function\s+([A-Za-z][\w-]*))");
    // Just names with a leading capital and at least two characters count, so "$i", "$_" and
    // "$path" never become candidates.
    static const Regex variable = Regex::must(R"((?m)\$([A-Z][a-zA-Z0-9]+))");

    if (auto text = help_text(synopsis, content)) return text;
    if (auto text = help_text(description, content)) return text;
    std::vector<NameCandidate> candidates;
    // Functions go in first and with 9 against the 5 of the variables below, so both the order and
    // the number set them apart for pick_ranked_name.
    scan::collect(candidates, function, content, 4, 9, kPsIgnoredNames);
    std::set<std::string, std::less<>> variables;
    scan::each_match(variable, content, 6, [&](const scan::Captures& c) {
        std::string_view name = c.str(1);
        // Ignored names are tested first and never reach the set; the insert then lets each
        // remaining variable through once, however often the script uses it.
        if (scan::one_of(name, kPsIgnoredNames) || !variables.emplace(name).second) return;
        candidates.push_back({std::string(name), 5});
    });
    return pick_ranked_name(candidates, {});
}

RawName name_from_nginx(std::string_view content) {
    static const Regex server_name = Regex::must(R"((?m)server_name\s+([\w.\-]+))");
    static const Regex upstream = Regex::must(R"((?m)upstream\s+([\w\-]+))");
    static const Regex listen = Regex::must(R"((?m)listen\s+(\d+))");

    // Reads the first name of the first server_name directive. localhost and the catch-all "_" say
    // nothing about the site, so they fall through to the upstream and then to the port: "listen
    // 8080" gives nginx-8080.
    if (auto name = scan::first_group(server_name, content)) {
        if (*name != "localhost" && *name != "_") return name;
    }
    if (auto name = scan::first_group(upstream, content)) return name;
    if (auto port = scan::first_group(listen, content)) return "nginx-" + *port;
    return nginx_location_name(content);
}

}  // namespace vornalith::langnaming
