/*
 * Lists the files below the notes folder that no ignore rule excludes, then appends the separately
 * given local paths. `run` first gathers the rules of the folders above the root; after that
 * `walk` and `entries` call each other, one managing the rules of a folder and the other reading
 * its contents. The rules form stacks that grow on the way down and are cut back on the way up, so
 * they hold just what applies to the current folder. An error text returned at any depth, for
 * cancellation or an exceeded limit, ends the whole walk.
 */
#include "search/walk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <git2.h>

#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>

#include "ignore.h"

namespace vornalith::search {

namespace {

struct RepoDeleter {
    void operator()(git_repository* r) const { git_repository_free(r); }
};
using RepoPtr = std::unique_ptr<git_repository, RepoDeleter>;

struct DirCloser {
    void operator()(DIR* d) const { closedir(d); }
};

// `lstat` does not follow links, so a dangling link counts as existing. Any kind of entry will do:
// in git worktrees ".git" is a file.
bool exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// `stat` follows links, so the notes root itself may be a link to a folder, while links met during
// the walk are skipped.
bool is_dir(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string join(const std::string& dir, std::string_view name) {
    std::string out = dir;
    if (out.empty() || out.back() != '/') out += '/';
    out += name;
    return out;
}

// The parent of "/a" is "/", and so is the parent of "/", so a loop that climbs must stop at "/"
// itself.
std::string parent_of(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos || slash == 0) return "/";
    return path.substr(0, slash);
}

// An unreadable file and one without rules look the same to callers: neither adds a frame.
std::optional<IgnoreRules> read_rules(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    auto rules = IgnoreRules::parse(ss.str());
    if (rules.empty()) return std::nullopt;
    return rules;
}

struct Frame {
    std::string base;
    IgnoreRules rules;
};

// Ignore files that apply at the current folder, outermost first.
using Frames = std::vector<Frame>;

// `path` must lie at or below `base`. "/n/a/b" under "/n" gives "a/b"; the base "/" is separate
// because it already ends in the slash that is skipped otherwise.
std::string_view relative_to(std::string_view path, std::string_view base) {
    if (base == "/") return path.substr(1);
    return path.size() > base.size() ? path.substr(base.size() + 1) : std::string_view{};
}

// Goes from the innermost folder outwards and stops at the first definite answer, so a deeper
// ignore file overrides those above it.
IgnoreVerdict verdict(const Frames& frames, const std::string& path, bool dir) {
    for (auto it = frames.rbegin(); it != frames.rend(); ++it) {
        auto v = it->rules.match(relative_to(path, it->base), dir);
        if (v != IgnoreVerdict::None) return v;
    }
    return IgnoreVerdict::None;
}

// The git rules of one repository: libgit2 when the repository opens, otherwise (a ".jj" folder
// alone, or a repository git refuses) the ".gitignore" files and the exclude file read here.
struct Repo {
    std::string root;
    RepoPtr git;
    Frames own;  // used when `git` is empty
};

// libgit2 must be initialised before its other functions are called; the flag limits this to once
// per process, even with several threads.
void init_libgit2() {
    static std::once_flag once;
    std::call_once(once, [] { git_libgit2_init(); });
}

std::unique_ptr<Repo> open_repo(const std::string& root) {
    auto repo = std::make_unique<Repo>();
    repo->root = root;
    if (exists(join(root, ".git"))) {
        init_libgit2();
        git_repository* raw = nullptr;
        // NO_SEARCH keeps git from climbing to a repository further up when this one cannot be
        // opened.
        if (git_repository_open_ext(&raw, root.c_str(), GIT_REPOSITORY_OPEN_NO_SEARCH, nullptr) == 0) {
            repo->git.reset(raw);
            return repo;
        }
        // The exclude file becomes the first frame, so every ".gitignore" added later takes
        // precedence over it.
        if (auto rules = read_rules(join(root, ".git/info/exclude"))) repo->own.push_back({root, std::move(*rules)});
    }
    return repo;
}

bool holds_repo(const std::string& dir) { return exists(join(dir, ".git")) || exists(join(dir, ".jj")); }

// Keeps references to all its arguments, which must outlive the walk. `dot_ignore_` is the stack
// of ".ignore" rules and changes as the walk proceeds.
class Walker {
public:
    Walker(const SearchCancelToken& cancel, const WalkLimits& limits, std::vector<std::string>& out,
           const std::function<void(const std::string&)>& on_path)
        : cancel_(cancel), limits_(limits), out_(out), on_path_(on_path) {}

    std::optional<std::string> run(const std::string& root) {
        // ".ignore" files of the parents apply, and so does a repository that holds the root.
        std::vector<std::string> parents;
        // Collects the parents from the nearest up: "/a/b/c" gives "/a/b", "/a" and "/".
        for (std::string p = parent_of(root); ; p = parent_of(p)) {
            parents.push_back(p);
            if (p == "/") break;
        }
        std::string repo_root;
        // Reversed, because `verdict` expects the outermost frame first.
        for (auto it = parents.rbegin(); it != parents.rend(); ++it) {
            if (auto rules = read_rules(join(*it, ".ignore"))) dot_ignore_.push_back({*it, std::move(*rules)});
        }
        // The nearest parent with a repository wins. The root itself is checked later, in `walk`.
        for (const auto& p : parents) {
            if (holds_repo(p)) { repo_root = p; break; }
        }
        std::unique_ptr<Repo> repo;
        if (!repo_root.empty()) {
            repo = open_repo(repo_root);
            // When libgit2 has the repository open, it reads the ".gitignore" files itself.
            if (!repo->git) {
                for (auto it = parents.rbegin(); it != parents.rend(); ++it) {
                    // All parents are prefixes of one path, so a shorter one must lie above the
                    // repository.
                    if (it->size() < repo_root.size()) continue;  // above the repository
                    if (auto rules = read_rules(join(*it, ".gitignore"))) repo->own.push_back({*it, std::move(*rules)});
                }
            }
        }
        return walk(root, 0, repo.get());
    }

private:
    // The ".ignore" rules come first and are final when they give an answer: an include there
    // brings back a file that git ignores.
    bool ignored(const std::string& path, bool dir, Repo* repo) const {
        switch (verdict(dot_ignore_, path, dir)) {
            case IgnoreVerdict::Ignore: return true;
            case IgnoreVerdict::Include: return false;
            case IgnoreVerdict::None: break;
        }
        if (!repo) return false;
        if (repo->git) {
            int flag = 0;
            std::string rel(relative_to(path, repo->root));
            // Without the trailing slash, a pattern for folders only, such as "build/", would not
            // match.
            if (dir) rel += '/';
            // If libgit2 reports an error, the path counts as not ignored.
            return git_ignore_path_is_ignored(&flag, repo->git.get(), rel.c_str()) == 0 && flag == 1;
        }
        return verdict(repo->own, path, dir) == IgnoreVerdict::Ignore;
    }

    // Handles one folder: push its rules, visit its entries, pop the rules. The root has depth 0.
    std::optional<std::string> walk(const std::string& dir, std::size_t depth, Repo* repo) {
        if (depth > limits_.max_depth) {
            return "Search stopped: the notes folder is nested more than " + std::to_string(limits_.max_depth) +
                   " folders deep.";
        }
        std::unique_ptr<Repo> nested;
        if ((!repo || repo->root != dir) && holds_repo(dir)) {
            // Inside a nested repository its rules replace those of the outer one. `nested` owns
            // it until this call returns, which covers the whole subtree.
            nested = open_repo(dir);
            repo = nested.get();
        }
        const std::size_t dot_mark = dot_ignore_.size();
        if (auto rules = read_rules(join(dir, ".ignore"))) dot_ignore_.push_back({dir, std::move(*rules)});
        const std::size_t own_mark = repo ? repo->own.size() : 0;
        if (repo && !repo->git) {
            if (auto rules = read_rules(join(dir, ".gitignore"))) repo->own.push_back({dir, std::move(*rules)});
        }
        auto result = entries(dir, depth, repo);
        // Runs after an error as well, so the stack is back at its earlier height for the caller.
        dot_ignore_.resize(dot_mark);
        // A nested repository takes its frames with it when it is destroyed; only one borrowed
        // from the caller needs trimming.
        if (repo && !nested) repo->own.resize(own_mark);
        return result;
    }

    std::optional<std::string> entries(const std::string& dir, std::size_t depth, Repo* repo) {
        std::unique_ptr<DIR, DirCloser> d(::opendir(dir.c_str()));
        // A folder that cannot be opened is passed over without an error, and the walk goes on.
        if (!d) return std::nullopt;
        while (dirent* e = ::readdir(d.get())) {
            if (cancel_.is_cancelled()) return std::string(kSearchCancelled);
            const std::string_view name = e->d_name;
            // Besides hidden files this drops "." and "..", which would otherwise send the walk
            // round in circles, and ".git" itself.
            if (name.empty() || name.front() == '.') continue;
            unsigned char type = e->d_type;
            // Some file systems do not report the type. Not following links here gives a link the
            // same treatment as in the direct case.
            if (type == DT_UNKNOWN) {
                struct stat st {};
                if (::fstatat(dirfd(d.get()), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
                type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : DT_UNKNOWN;
            }
            // Links are neither type and are left out, so they cannot lead the walk into a cycle.
            if (type != DT_DIR && type != DT_REG) continue;
            std::string path = join(dir, name);
            // An ignored folder is never entered, so an include rule for something inside it has
            // no effect.
            if (ignored(path, type == DT_DIR, repo)) continue;
            if (type == DT_DIR) {
                if (auto err = walk(path, depth + 1, repo)) return err;
            } else {
                // Checked before adding: exactly `max_files` files are accepted and the next one
                // fails.
                if (out_.size() >= limits_.max_files) {
                    return "Search stopped: the notes folder holds more than " + std::to_string(limits_.max_files) +
                           " files.";
                }
                // Must come before the move below, which leaves `path` without its value.
                if (on_path_) on_path_(path);
                out_.push_back(std::move(path));
            }
        }
        return std::nullopt;
    }

    const SearchCancelToken& cancel_;
    const WalkLimits& limits_;
    std::vector<std::string>& out_;
    const std::function<void(const std::string&)>& on_path_;
    Frames dot_ignore_;
};

}  // namespace

Result<std::vector<std::string>> list_notes_files(const CandidateSources& sources, const SearchCancelToken& cancel,
                                                  const WalkLimits& limits,
                                                  const std::function<void(const std::string&)>& on_path) {
    std::vector<std::string> out;
    if (sources.notes_root && is_dir(*sources.notes_root)) {
        if (auto err = check_search_cancelled(cancel)) return Failure{*err};
        // Trailing slashes have to go: `parent_of("/a/b/")` would return the folder itself instead
        // of "/a".
        std::string root = *sources.notes_root;
        while (root.size() > 1 && root.back() == '/') root.pop_back();
        if (auto err = Walker(cancel, limits, out, on_path).run(root)) return Failure{*err};
    }
    // These paths are taken as given, without ignore rules or the file limit, and follow the
    // walked files.
    for (const auto& path : sources.local_paths) {
        if (on_path) on_path(path);
        out.push_back(path);
    }
    return out;
}

}  // namespace vornalith::search
