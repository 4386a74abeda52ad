// Accuracy of content detection on real files that Debian packages install on this machine, and on
// the files that bench/collect_langdetect_corpus.sh fetches from npm for the languages Debian lacks:
// each file is labelled by where it lies and by its extension, detected from its content alone (no
// file name), and the hits are counted per language. Prints one line per language and the overall
// figure. Then the same files are cut into short snippets, as a quick note holds: windows of 3, 5 and
// 10 non-blank lines at the start and in the middle of each file, with their blank lines; for each
// size it counts the right answers, the answers of no language and the wrong ones. --answers writes
// every file's and every window's answer, to compare two versions file for file.
//   bench/collect_langdetect_corpus.sh /tmp/langdetect-corpus
//   ninja -C build bench_langdetect_accuracy && build/bench/bench_langdetect_accuracy \
//       [files per language] [--corpus /tmp/langdetect-corpus] [--answers answers.tsv]
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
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
        {"vue", corpus, ".vue", ""},       {"swift", corpus, ".swift", ""}, {"ruby", corpus, ".rb", ""},
        {"ruby", corpus, ".podspec", ""},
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

constexpr std::size_t kWindowSizes[] = {3, 5, 10};

struct Window {
    const char* where;
    std::string text;
    std::string block;  // the language of the script or style block that holds the whole window, or ""
};

// In an HTML, Vue or Svelte file, the language of the <script> or <style> block that holds the bytes
// [begin, end) whole: such a window is a snippet of that language.
std::string block_language(std::string_view content, std::size_t begin, std::size_t end) {
    const auto script = content.rfind("<script", begin);
    const auto style = content.rfind("<style", begin);
    const bool is_style = style != std::string_view::npos && (script == std::string_view::npos || style > script);
    const auto open = is_style ? style : script;
    if (open == std::string_view::npos) return "";
    const auto tag_end = content.find('>', open);
    const auto close = content.find(is_style ? "</style" : "</script", open);
    if (tag_end == std::string_view::npos || tag_end >= begin || close < end) return "";
    const auto tag = content.substr(open, tag_end - open);
    const auto lang = [&](std::string_view name) {
        return tag.find("lang=\"" + std::string(name) + "\"") != std::string_view::npos ||
               tag.find("lang='" + std::string(name) + "'") != std::string_view::npos;
    };
    if (is_style) return lang("scss") ? "scss" : lang("sass") ? "sass" : lang("less") ? "" : "css";
    return lang("ts") || lang("typescript") ? "typescript" : "javascript";
}

// The lines from the `first`-th non-blank line to the one `size` non-blank lines on, blank lines
// between them kept.
std::string cut(const std::vector<std::string_view>& lines, const std::vector<std::size_t>& non_blank,
                std::size_t first, std::size_t size) {
    std::string out;
    for (std::size_t i = non_blank[first]; i <= non_blank[first + size - 1]; ++i) {
        out.append(lines[i]);
        out.push_back('\n');
    }
    return out;
}

// The window at the start, and one in the middle when the file is long enough for the two not to
// overlap.
std::vector<Window> windows_of(const std::string& content, std::size_t size, bool has_blocks) {
    std::vector<std::string_view> lines;
    std::vector<std::size_t> non_blank;
    std::string_view rest = content;
    while (!rest.empty()) {
        const auto end = rest.find('\n');
        const auto line = rest.substr(0, end);
        if (line.find_first_not_of(" \t\r\f\v") != std::string_view::npos) non_blank.push_back(lines.size());
        lines.push_back(line);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
    std::vector<Window> out;
    const auto add = [&](const char* where, std::size_t first) {
        const auto begin = static_cast<std::size_t>(lines[non_blank[first]].data() - content.data());
        const auto& last = lines[non_blank[first + size - 1]];
        const auto end = static_cast<std::size_t>(last.data() + last.size() - content.data());
        out.push_back({where, cut(lines, non_blank, first, size), has_blocks ? block_language(content, begin, end) : ""});
    };
    if (non_blank.size() >= size) add("start", 0);
    if (non_blank.size() >= 2 * size) add("middle", (non_blank.size() - size) / 2);
    return out;
}

struct Tally {
    std::size_t right = 0, none = 0, wrong = 0;
    std::map<std::string, std::size_t> wrong_answers;  // "label as answer"

    void add(const std::string& label, const std::optional<std::string>& found) {
        if (found == label) ++right;
        else if (!found) ++none;
        else {
            ++wrong;
            ++wrong_answers[label + " as " + *found];
        }
    }
    std::size_t total() const { return right + none + wrong; }
};

// A window on one line of the answers file.
std::string escaped(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (c == '\n') out += "\\n";
        else if (c == '\t') out += "\\t";
        else out.push_back(c);
    }
    return out;
}

std::string percent(std::size_t part, std::size_t whole) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%.1f%%", whole ? 100.0 * part / whole : 0.0);
    return buffer;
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

    std::vector<std::pair<std::string, std::string>> detected;  // label, content of the files measured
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
            detected.emplace_back(language, content);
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

    // Windows are labelled by their file's language, or by their block's when a block holds them
    // whole; the "by file" row labels every window by its file, whatever it holds.
    std::map<std::string, std::map<std::size_t, Tally>> by_language;
    std::map<std::size_t, Tally> by_size, by_file;
    for (const auto& [file_language, content] : detected) {
        const bool has_blocks = file_language == "html" || file_language == "vue" || file_language == "svelte";
        for (const auto size : kWindowSizes) {
            for (const auto& window : windows_of(content, size, has_blocks)) {
                const auto found = vornalith::langdetect::detect_text_language(window.text);
                const std::string& language = window.block.empty() ? file_language : window.block;
                by_language[language][size].add(language, found);
                by_size[size].add(language, found);
                by_file[size].add(file_language, found);
                if (answers) {
                    std::fprintf(answers, "%s\t%zu lines, %s\t%s\t%s\n", language.c_str(), size, window.where,
                                 found.value_or("(none)").c_str(), escaped(window.text).c_str());
                }
            }
        }
    }
    std::printf("\n%-12s", "windows");
    for (const auto size : kWindowSizes) std::printf("  %2zu lines: right / none / wrong", size);
    std::printf("\n");
    const auto row = [](const std::string& name, const std::map<std::size_t, Tally>& tallies) {
        std::printf("%-12s", name.c_str());
        for (const auto size : kWindowSizes) {
            const auto it = tallies.find(size);
            const Tally t = it == tallies.end() ? Tally{} : it->second;
            std::printf("  %5zu: %6s %6s %6s", t.total(), percent(t.right, t.total()).c_str(),
                        percent(t.none, t.total()).c_str(), percent(t.wrong, t.total()).c_str());
        }
        std::printf("\n");
    };
    for (const auto& [language, tallies] : by_language) row(language, tallies);
    row("all", by_size);
    row("by file", by_file);
    for (const auto size : kWindowSizes) {
        const Tally& t = by_size[size];
        std::printf("%zu lines: %zu right, %zu none, %zu wrong; most frequent wrong:", size, t.right, t.none, t.wrong);
        std::vector<std::pair<std::size_t, std::string>> ranked;
        for (const auto& [what, c] : t.wrong_answers) ranked.emplace_back(c, what);
        std::sort(ranked.rbegin(), ranked.rend());
        for (std::size_t i = 0; i < ranked.size() && i < 12; ++i) {
            std::printf(" %s %zu,", ranked[i].second.c_str(), ranked[i].first);
        }
        std::printf("\n");
    }
    if (answers) std::fclose(answers);
    return 0;
}
