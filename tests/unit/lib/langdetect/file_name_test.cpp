/*
 * Looks up a language from a file name alone, without reading any content, in one table that
 * covers exact names, patterns, extensions, dotfiles and degenerate names.
 */
#include <gtest/gtest.h>

#include "langdetect/langdetect.h"

using vornalith::langdetect::language_from_file_name;

namespace {

struct Case {
    const char* name;
    // nullopt means that the name tells nothing, which differs from "text", a real answer given
    // for names such as "init.lua".
    std::optional<std::string> language;
};

}  // namespace

// Only the part after the last "/" or "\\" counts, so "dir/" leaves an empty name and no answer. A
// leading dot starts no extension: ".md" is unknown while "README.md" is Markdown.
// "nginx-site.conf" matches a pattern, but ".conf" by itself decides nothing, as "site.conf"
// shows.
TEST(FileName, ExactNamesPatternsExtensionsAndDotfiles) {
    const Case cases[] = {
        // exact names, any case, any separator
        {"Makefile", "shell"}, {"makefile", "shell"}, {"MAKEFILE", "shell"},
        {"Dockerfile", "dockerfile"}, {"projects\\api\\Gemfile", "ruby"}, {"Cargo.toml", "toml"},
        {"cargo.lock", "toml"}, {"autoexec.bat", "cmd"}, {"go.mod", "go"}, {"deps.edn", "clojure"},
        // patterns
        {"Dockerfile.prod", "dockerfile"}, {"dockerfile.dev-2", "dockerfile"}, {"/etc/nginx/nginx.conf", "nginx"},
        {"nginx-site.conf", "nginx"}, {"site.conf", std::nullopt},
        // extensions: the first language in table order wins
        {"script.BAT", "cmd"}, {"run.cmd", "cmd"}, {"README.md", "markdown"}, {"test.t", "perl"},
        {"main.rs", "rust"}, {"a/b/c.tsx", "typescript"}, {"data.tsv", "csv"}, {"x.jsonl", "jsonl"},
        {"x.json", "json"}, {"ÉTÉ.PY", "python"}, {"production.env", "text"}, {"init.lua", "text"},
        {"archive.tar.gz", std::nullopt}, {"notes.TXT", std::nullopt}, {"README", std::nullopt},
        // dotfiles
        {".env", "text"}, {".env.local", "text"}, {".bashrc", "shell"}, {".prettierrc", "json"},
        {".editorconfig", "yaml"}, {".vimrc", std::nullopt}, {".md", std::nullopt},
        // degenerate names
        {"", std::nullopt}, {"dir/", std::nullopt}, {"dir\\", std::nullopt}, {"..", std::nullopt},
        {"file.", std::nullopt}, {"...", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(language_from_file_name(c.name), c.language) << c.name;
}
