// Ruby: gem specifications, migrations and Gemfiles are named at once; other files by their RSpec
// set-up, Rake tasks, specs, routes, classes, methods and modules.
#include "extractors.h"
#include "languages/scan.h"

namespace vornalith::langnaming {

namespace {

using scan::Regex;

constexpr std::string_view kRubyIgnoredMethods[] = {"initialize", "setup",   "run",  "call", "to_s", "to_h",
                                                "to_a",       "inspect", "hash", "eql?", "test", "self"};

// Returning nothing for these two lets the caller go on to the next entry instead of naming the
// Gemfile after a build tool.
std::optional<std::string> gem_entry_name(const scan::Captures& entry) {
    std::string_view gem = entry.str(1);
    if (gem == "rake" || gem == "bundler") return std::nullopt;
    return std::string(gem);
}

// Gem specifications, migrations and Gemfiles: their name is fixed by one construct.
RawName fixed_name(std::string_view content) {
    // Here `.` stops at the line end, so the name must be assigned on the line right after the
    // block parameter.
    static const Regex gemspec_first_statement = Regex::must(
        R"((?m)Gem::Specification\.new\b.*?\|.*?\|\s*\n\s*\w+\.name\s*=\s*["']([^"']+)["'])");
    static const Regex gemspec = Regex::must(R"(Gem::Specification\.new)");
    static const Regex name_assignment = Regex::must(R"((?m)\.name\s*=\s*["']([^"']+)["'])");
    static const Regex migration = Regex::must(R"((?m)^class\s+(\w+)\s*<\s*ActiveRecord::Migration)");
    static const Regex gemfile_source = Regex::must(R"((?m)^source\s+["']https?://rubygems)");
    static const Regex gem_entry = Regex::must(R"((?m)^\s*gem\s+["']([a-zA-Z][\w-]*)["'])");

    // The strict pattern goes first because the looser one below takes the first `.name =`
    // anywhere in the file, which may stand before the specification.
    if (auto name = scan::first_group(gemspec_first_statement, content)) return name;
    if (gemspec.is_match(content)) {
        if (auto name = scan::first_group(name_assignment, content)) return name;
    }
    if (auto name = scan::first_group(migration, content)) return name;
    if (gemfile_source.is_match(content)) {
        std::optional<std::string> first_gem;
        scan::each_match(gem_entry, content, 3, [&](const scan::Captures& c) {
            // each_match has no early stop, so this test keeps later entries from replacing the
            // first usable one: rake, rails, puma gives "gemfile-rails".
            if (!first_gem) first_gem = gem_entry_name(c);
        });
        // Once the source line is found the result is settled here, with plain "gemfile" when no
        // entry qualifies, so a Gemfile never reaches the weighted candidates.
        return first_gem ? "gemfile-" + *first_gem : std::string("gemfile");
    }
    return std::nullopt;
}

}  // namespace

RawName name_from_ruby(std::string_view content) {
    static const Regex rspec_configure = Regex::must(R"((?m)^RSpec\.configure\b)");
    static const Regex rake_task = Regex::must(R"((?m)^(?:desc|task)\s+["':]([\w:]+))");
    // The constant form is tried before the free text, so `describe Admin::User` captures the
    // constant, while a lower-case text such as "user login" is taken whole if it has 3 to 40
    // characters.
    static const Regex description = Regex::must(
        R"re((?m)^(?:RSpec\.)?(?:describe|context)\s+["']?([A-Z][a-zA-Z0-9_:]*|[^"'\n]{3,40})["']?)re");
    static const Regex route = Regex::must(R"re((?m)^[ \t]*(?:get|post|put|patch|delete|options|head)\s+['"/]([^'"{\s]*))re");
    static const Regex class_decl = Regex::must(R"((?m)^[ \t]*class\s+([A-Z][a-zA-Z0-9_:]*))");
    // The optional `self.` sits in group 1, so the method name is group 2 for instance and class
    // methods alike; `def self.build` gives "build".
    static const Regex method = Regex::must(R"((?m)^[ \t]*def\s+(self\.)?([a-zA-Z_][a-zA-Z0-9_?!]*))");
    static const Regex module_decl = Regex::must(R"((?m)^[ \t]*module\s+([A-Z][a-zA-Z0-9_:]*))");

    if (auto name = fixed_name(content)) return name;

    std::vector<NameCandidate> candidates;
    // Drops the namespace: "Admin::User" becomes "User", and a path that ends in "::" adds
    // nothing.
    auto push_last_segment = [&](std::string_view path, std::uint8_t weight) {
        std::string_view last = scan::after_last(path, "::");
        if (!last.empty()) candidates.push_back({std::string(last), weight});
    };
    if (rspec_configure.is_match(content)) candidates.push_back({"rspec-config", 10});
    if (auto task = scan::first_group(rake_task, content)) candidates.push_back({*task, 10});
    scan::each_match(description, content, 2,
                     [&](const scan::Captures& c) { push_last_segment(trim_space(c.str(1)), 8); });
    scan::each_match(route, content, 3, [&](const scan::Captures& c) {
        // For `get '/users/list/'` the captured "/users/list/" loses its outer slashes and becomes
        // "users/list"; the root route "/" ends up empty and is dropped below, as is a bare "*".
        std::string_view path = c.str(1);
        while (path.starts_with('/')) path.remove_prefix(1);
        while (path.ends_with('/')) path.remove_suffix(1);
        if (!path.empty() && path != "*") candidates.push_back({std::string(path), 8});
    });
    scan::each_match(class_decl, content, 3, [&](const scan::Captures& c) { push_last_segment(c.str(1), 9); });
    scan::each_match(method, content, 4, [&](const scan::Captures& c) {
        if (!scan::one_of(c.str(2), kRubyIgnoredMethods)) candidates.push_back({std::string(c.str(2)), 7});
    });
    scan::each_match(module_decl, content, 3, [&](const scan::Captures& c) { push_last_segment(c.str(1), 5); });
    // The skip list is empty because the ignored words were already applied, and to methods alone:
    // a Rake task called "test" still enters the list.
    return pick_ranked_name(candidates, {});
}

}  // namespace vornalith::langnaming
