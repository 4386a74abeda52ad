// YAML files are named by their kind (compose, CI, Kubernetes, OpenAPI, CloudFormation, Ansible, Helm)
// or by their name or first informative top-level key. Regular expressions only: no YAML parsing.
#include <algorithm>
#include <array>
#include <cctype>
#include <string>

#include "extractors.h"
#include "text/regex.h"

namespace vornalith::langnaming {

namespace {

// Caps what TopLevelKeys collects, so a key after the twentieth match is invisible to the kind
// tests in name_from_yaml.
constexpr std::size_t kMaxTopLevelKeys = 20;

// Keys that can stand at a two-space indent without being a service; first_compose_service steps
// over them. Entries must be lower case, since the key is folded before the comparison.
constexpr std::array<std::string_view, 15> kComposeKeywords = {
    "build",   "ports",   "image",    "expose",     "labels",     "version", "volumes",     "configs",
    "secrets", "restart", "command",  "networks",   "depends_on", "entrypoint", "environment",
};

// Keys too common to name a file by, used in the last fallback of name_from_yaml. Entries must be
// lower case here as well.
constexpr std::array<std::string_view, 11> kStopKeys = {
    "version", "services", "volumes", "networks", "depends_on", "environment", "env", "true", "false", "yes", "no",
};

struct YamlPatterns {
    text::Regex top_level_key = text::Regex::must(R"((?m)^([a-zA-Z_][a-zA-Z0-9_\-]*)\s*:)");
    // Exactly two spaces: the next character must begin the key, so deeper keys such as image
    // under a service do not match.
    text::Regex indented_key = text::Regex::must(R"((?m)^  ([a-zA-Z_][a-zA-Z0-9_\-]*)\s*:)");
    text::Regex name = text::Regex::must(R"((?m)^name\s*:\s*["']?([^"'\n]{1,60})["']?)");
    text::Regex kind = text::Regex::must(R"((?m)^kind\s*:\s*(\w+))");
    // The indent of two to four fits the name under metadata in a Kubernetes manifest and leaves
    // out names nested deeper.
    text::Regex nested_name = text::Regex::must(R"((?m)^\s{2,4}name\s*:\s*["']?([^"'\n]{1,60})["']?)");
    // The s flag lets the lazy gap cross lines, so this takes the nearest title after info,
    // however many entries lie between.
    text::Regex api_title = text::Regex::must(R"((?ms)info\s*:.*?title\s*:\s*["']?([^"'\n]{1,60})["']?)");
    text::Regex description = text::Regex::must(R"((?m)^[Dd]escription\s*:\s*["']?([^"'\n]{1,60})["']?)");
    // Allows for the dash of a list entry, which the plain name pattern does not.
    text::Regex play_name = text::Regex::must(R"((?m)^\s{0,2}(?:-\s+)?name\s*:\s*["']?([^"'\n]{1,60})["']?)");
    text::Regex hosts = text::Regex::must(R"((?m)^-?\s*hosts\s*:\s*["']?([^"'\n]{1,40})["']?)");
    text::Regex stage_list = text::Regex::must(R"((?m)^stages\s*:\s*\[([^\]]+)\])");
    text::Regex list_item = text::Regex::must(R"((?m)^\s+-\s+(\w[\w\-]*))");
    text::Regex language = text::Regex::must(R"((?m)^language\s*:\s*(\w+))");
};

const YamlPatterns& patterns() {
    static const YamlPatterns p;
    return p;
}

std::string ascii_lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

template <std::size_t N>
bool contains(const std::array<std::string_view, N>& list, std::string_view s) {
    return std::find(list.begin(), list.end(), s) != list.end();
}

// Keeps the keys in file order and in their own spelling, because list() supplies names for the
// result; the case is folded in has() alone.
class TopLevelKeys {
public:
    explicit TopLevelKeys(std::string_view content) {
        patterns().top_level_key.for_each(
            content,
            [&](const text::Captures& m) {
                keys_.emplace_back(m.str(1));
                return true;
            },
            kMaxTopLevelKeys);
    }
    bool has(std::string_view key) const {
        std::string lower = ascii_lower(key);
        return std::any_of(keys_.begin(), keys_.end(), [&](const std::string& k) { return ascii_lower(k) == lower; });
    }
    // Folds over ||, so the check stops at the first key present.
    template <typename... Keys>
    bool has_any(Keys... keys) const {
        return (has(keys) || ...);
    }
    bool empty() const { return keys_.empty(); }
    const std::vector<std::string>& list() const { return keys_; }

private:
    std::vector<std::string> keys_;
};

// Group 1 of the first match of `re`, trimmed.
std::optional<std::string> first_trimmed(const text::Regex& re, std::string_view content) {
    auto m = re.captures(content);
    if (!m) return std::nullopt;
    return std::string(trim_space(m->str(1)));
}

// For patterns whose group is made of word characters and hyphens, where there is nothing to trim.
std::optional<std::string> first_raw(const text::Regex& re, std::string_view content) {
    auto m = re.captures(content);
    if (!m) return std::nullopt;
    return std::string(m->str(1));
}

bool contains_text(std::string_view content, std::string_view needle) { return content.find(needle) != std::string_view::npos; }

// The first indented key that is not a compose keyword: the first service.
std::optional<std::string> first_compose_service(std::string_view content) {
    std::optional<std::string> service;
    patterns().indented_key.for_each(content, [&](const text::Captures& m) {
        // Returning true moves on to the next key, false ends the walk. With "services:" and an
        // indented "web:" below it the result is web, which the caller turns into web-compose.
        if (contains(kComposeKeywords, ascii_lower(m.str(1)))) return true;
        service = std::string(m.str(1));
        return false;
    });
    return service;
}

}  // namespace

// The kind tests come before the plain name because several kinds carry a top-level name too: a
// workflow with "name: CI" must become CI-workflow, not CI. A test whose details cannot be read
// may fall through to the next one.
RawName name_from_yaml(std::string_view content) {
    const YamlPatterns& p = patterns();
    TopLevelKeys keys(content);

    // A services key alone could belong to any configuration, so a second sign of a compose file
    // is required.
    if (keys.has("services") &&
        (keys.has_any("version", "networks", "volumes") || contains_text(content, "image:") ||
         contains_text(content, "build:"))) {
        auto service = first_compose_service(content);
        return service ? *service + "-compose" : std::string("compose");
    }
    if (keys.has("on") && keys.has("jobs")) {
        auto name = first_trimmed(p.name, content);
        return name ? *name + "-workflow" : std::string("github-actions-workflow");
    }
    if (keys.has("kind") && keys.has("apiVersion")) {
        // When kind has no word as its value, the block is left without a result and the later
        // tests run. "kind: Deployment" with an indented "name: web" gives Deployment-web.
        if (auto kind = first_raw(p.kind, content)) {
            auto name = first_trimmed(p.nested_name, content);
            return name ? *kind + "-" + *name : *kind;
        }
    }
    if (keys.has_any("openapi", "swagger")) {
        // If both keys are present, swagger is the label used.
        std::string label = keys.has("swagger") ? "swagger" : "openapi";
        auto title = first_trimmed(p.api_title, content);
        return title ? *title + "-" + label : label + "-spec";
    }
    if (keys.has("AWSTemplateFormatVersion") || (keys.has("Resources") && keys.has("Outputs"))) {
        auto description = first_trimmed(p.description, content);
        return description ? *description + "-cfn" : std::string("cloudformation-template");
    }
    // Leading white space removed; an all-blank text leaves nothing.
    std::string_view unindented = content.substr(static_cast<std::size_t>(trim_space(content).data() - content.data()));
    // A playbook is a list at the root and so need not have any top-level keys; it is recognised
    // by its leading dash and by text instead.
    if (unindented.size() >= 2 && unindented.starts_with("- ") &&
        (contains_text(content, "hosts:") || contains_text(content, "tasks:"))) {
        if (auto name = first_trimmed(p.play_name, content)) return "ansible-" + *name;
        if (auto hosts = first_trimmed(p.hosts, content)) return "ansible-" + *hosts;
        return "ansible-playbook";
    }
    // Manifests that also have a readable kind returned earlier, so this sees files with
    // apiVersion but no such kind. Without a name it falls through.
    if (keys.has("apiVersion") && keys.has("appVersion") && keys.has("type")) {
        if (auto name = first_trimmed(p.name, content)) return "helm-" + *name;
    }
    if (keys.has("stages") && keys.has_any("image", "variables", "include")) {
        // The inline form: "stages: [build, test]" gives build-gitlab-ci. A list with one stage
        // has no comma, and substr then takes all of it.
        if (auto list = p.stage_list.captures(content)) {
            std::string_view stages = list->str(1);
            std::string_view first = trim_space(stages.substr(0, stages.find(',')));
            if (!first.empty()) return std::string(first) + "-gitlab-ci";
        }
        if (std::size_t at = content.find("stages:"); at != std::string_view::npos) {
            // The block form. Searching from "stages:" onwards keeps list items further up in the
            // file from being taken for a stage.
            if (auto item = first_raw(p.list_item, content.substr(at))) return *item + "-gitlab-ci";
        }
        return "gitlab-ci";
    }
    if (keys.has("language") && keys.has_any("script", "install")) {
        if (auto language = first_raw(p.language, content)) return "travis-" + *language;
        if (auto name = first_trimmed(p.name, content)) return "travis-" + *name;
    }
    // A quoted blank such as "name: ' '" matches the pattern but is empty once trimmed, so the
    // search continues with the keys.
    if (auto name = first_trimmed(p.name, content); name && !name->empty()) return name;
    for (const auto& key : keys.list()) {
        // Compared in lower case but returned as written: with "version" followed by "Server" the
        // result is Server.
        if (!contains(kStopKeys, ascii_lower(key))) return key;
    }
    return std::nullopt;
}

}  // namespace vornalith::langnaming
