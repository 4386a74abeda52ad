// Accuracy of content detection on real files that Debian packages install on this machine, and on
// the files that bench/collect_langdetect_corpus.sh fetches from npm for the languages Debian lacks:
// each file is labelled by where it lies and by its extension, detected from its content alone (no
// file name), and the hits are counted per language. Prints one line per language and the overall
// figure; --answers writes every file's answer, to compare two versions file for file.
//   bench/collect_langdetect_corpus.sh /tmp/langdetect-corpus
//   ninja -C build bench_langdetect_accuracy && build/bench/bench_langdetect_accuracy \
//       [files per language] [--corpus /tmp/langdetect-corpus] [--answers answers.tsv]
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "langdetect/langdetect.h"
#include "text/unicode.h"

namespace fs = std::filesystem;

namespace {

struct Source {
    const char* language;
    std::string root;
    const char* extension;  // "" takes every regular file
    const char* skip;       // a path part that excludes a file, or ""
};

// Folders that Debian packages fill; the label is the language the files are written in.
const std::vector<Source> kSources = {
    {"python", "/usr/lib/python3.11", ".py", "/test"},
    {"perl", "/usr/share/perl/5.36", ".pm", ""},
    {"perl", "/usr/share/perl5", ".pm", ""},
    {"c", "/usr/include", ".h", "/c++/"},
    {"cpp", "/usr/include/c++/12", "", ""},
    {"shell", "/usr/share/bash-completion/completions", "", ""},
    {"shell", "/etc/profile.d", ".sh", ""},
    {"shell", "/usr/share", ".sh", ""},
    {"xml", "/usr/share", ".xml", ""},
    {"xml", "/etc/fonts", ".conf", ""},
    {"yaml", "/usr/share", ".yaml", ""},
    {"yaml", "/usr/share", ".yml", ""},
    {"json", "/usr/share", ".json", ""},
    {"html", "/usr/share/doc", ".html", ""},
    {"markdown", "/usr/share/doc", ".md", ""},
    {"css", "/usr/share", ".css", ""},
    {"javascript", "/usr/share", ".js", ""},
    {"sql", "/usr/share", ".sql", ""},
    {"toml", "/usr/share", ".toml", ""},
    {"go", "/usr/share/doc", ".go", ""},
    {"csv", "/usr/share", ".csv", ""},
};

// Folders under the collected corpus, by extension.
std::vector<Source> corpus_sources(const std::string& corpus) {
    return {
        {"dart", corpus, ".dart", ""},     {"java", corpus, ".java", ""},   {"kotlin", corpus, ".kt", ""},
        {"sass", corpus, ".sass", ""},     {"scss", corpus, ".scss", ""},   {"svelte", corpus, ".svelte", ""},
        {"vue", corpus, ".vue", ""},
    };
}

constexpr std::uintmax_t kMaxFileSize = 1'000'000;

std::vector<fs::path> files_of(const Source& s) {
    std::vector<fs::path> out;
    std::error_code ec;
    if (!fs::is_directory(s.root, ec)) return out;
    fs::recursive_directory_iterator it(s.root, fs::directory_options::skip_permission_denied, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        const auto& p = it->path();
        if (!it->is_regular_file(ec) || it->is_symlink(ec)) continue;
        if (*s.extension && p.extension() != s.extension) continue;
        if (*s.skip && p.string().find(s.skip) != std::string::npos) continue;
        if (it->file_size(ec) == 0 || it->file_size(ec) > kMaxFileSize) continue;
        out.push_back(p);
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// `count` files spread evenly over the sorted list, so that no one package dominates.
std::vector<fs::path> spread(const std::vector<fs::path>& all, std::size_t count) {
    if (all.size() <= count) return all;
    std::vector<fs::path> out;
    for (std::size_t i = 0; i < count; ++i) out.push_back(all[i * all.size() / count]);
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    std::size_t per_language = 100;
    std::vector<Source> sources = kSources;
    std::FILE* answers = nullptr;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--corpus" && i + 1 < argc) {
            for (auto& s : corpus_sources(argv[++i])) sources.push_back(std::move(s));
        } else if (arg == "--answers" && i + 1 < argc) {
            answers = std::fopen(argv[++i], "w");
            if (!answers) {
                std::fprintf(stderr, "cannot write %s\n", argv[i]);
                return 1;
            }
        } else {
            per_language = std::stoul(arg);
        }
    }

    std::map<std::string, std::vector<fs::path>> labelled;
    for (const auto& s : sources) {
        auto& list = labelled[s.language];
        for (auto& p : files_of(s)) list.push_back(std::move(p));
    }

    std::size_t total = 0, correct = 0;
    std::printf("%-12s %6s %6s %8s  %s\n", "language", "files", "right", "accuracy", "most frequent other answers");
    for (auto& [language, all] : labelled) {
        std::sort(all.begin(), all.end());
        all.erase(std::unique(all.begin(), all.end()), all.end());
        std::size_t n = 0, hits = 0;
        std::map<std::string, std::size_t> others;
        for (const auto& path : spread(all, per_language)) {
            const std::string content = read(path);
            if (!vornalith::text::is_valid_utf8(content)) continue;  // the editor would decode it first
            const auto found = vornalith::langdetect::detect_text_language(content);
            ++n;
            if (answers) {
                std::fprintf(answers, "%s\t%s\t%s\n", language.c_str(), path.c_str(),
                             found.value_or("(none)").c_str());
            }
            if (found == language) ++hits;
            else ++others[found.value_or("(none)")];
        }
        if (n == 0) continue;
        std::vector<std::pair<std::size_t, std::string>> ranked;
        for (const auto& [id, c] : others) ranked.emplace_back(c, id);
        std::sort(ranked.rbegin(), ranked.rend());
        std::string confusions;
        for (std::size_t i = 0; i < ranked.size() && i < 4; ++i) {
            confusions += ranked[i].second + " " + std::to_string(ranked[i].first) + "  ";
        }
        std::printf("%-12s %6zu %6zu %7.1f%%  %s\n", language.c_str(), n, hits, 100.0 * hits / n, confusions.c_str());
        total += n;
        correct += hits;
    }
    std::printf("%-12s %6zu %6zu %7.1f%%\n", "all", total, correct, total ? 100.0 * correct / total : 0.0);
    if (answers) std::fclose(answers);
    return 0;
}
