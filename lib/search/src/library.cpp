#include "search/library.h"

#include <sys/stat.h>

#include <thread>
#include <unordered_map>

#include "parallel.h"
#include "scoring.h"
#include "text/unicode.h"
#include "words.h"

namespace vornalith::search {

namespace {

using Rows = std::vector<SearchResultRow>;

// The file's size and time, following links.
std::optional<FileFacts> disk_facts(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return facts_of(st);
}

std::string file_name_of(const std::string& path) {
    const auto slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    return name.empty() ? path : name;
}

}  // namespace

std::optional<std::string> file_extension(std::string_view name) {
    const auto dot = name.find_last_of('.');
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == name.size()) return std::nullopt;
    return std::string(name.substr(dot + 1));
}

namespace {

// The tracked rows with their path keys (of the exact bytes), the keys indexing the rows; a later
// row with an equal key replaces the earlier one.
struct Tracked {
    std::vector<TrackedFile> rows;
    std::vector<std::string> keys;
    std::unordered_map<std::string, std::size_t> by_key;

    const TrackedFile* find(const std::string& key) const {
        const auto it = by_key.find(key);
        return it == by_key.end() ? nullptr : &rows[it->second];
    }
};

Result<Tracked> read_tracked(const LibraryStore& store) {
    auto listed = store.list_tracked_files();
    if (!listed) return listed.failure();
    Tracked tracked;
    tracked.rows = std::move(*listed);
    for (std::size_t i = 0; i < tracked.rows.size(); ++i) {
        auto key = store.make_path_key(tracked.rows[i].on_disk());
        if (!key) return key.failure();
        tracked.by_key[*key] = i;
        tracked.keys.push_back(std::move(*key));
    }
    return tracked;
}

// The filter mode picks the walked folder and the local files whose contents are searched.
Result<CandidateSources> candidate_sources(const std::string& mode, const Tracked& tracked,
                                           const LibraryStore& store) {
    CandidateSources sources;
    if (mode == "local" || mode == "unified") {
        for (const auto& row : tracked.rows) {
            if (row.source == "local") sources.local_paths.push_back(row.on_disk());
        }
    }
    if (mode == "jottas" || mode == "unified") {
        auto root = store.configured_notes_root();
        if (!root) return root.failure();
        struct stat st {};
        if (::stat(root->c_str(), &st) == 0) sources.notes_root = *root;
    }
    return sources;
}

// The listed paths with their keys, and the counts of the content pass over them.
struct Listing {
    std::vector<std::string> paths;
    std::vector<std::string> keys;  // per listed path
    Result<ContentHitMap> hits = ContentHitMap{};
    std::vector<std::optional<FileFacts>> read_facts;  // per listed path, of the files the pass read
};

// The walk runs beside the content pass, which reads each file as soon as it is found; the walk's
// thread also makes the keys, which the pass needs only at its end. A glob query has no content pass.
// Fails with the walk's error, or else with that of the first listed path whose key could not be made.
Result<Listing> list_and_count(const CandidateSources& sources, const SearchQuery& query, const LibraryRequest& request,
                               const LibraryStore& store, const SearchCancelToken& cancel) {
    Listing out;
    std::optional<Failure> failed;
    PathFeed feed;
    std::thread walker([&] {
        auto walked = list_notes_files(sources, cancel, request.walk, [&](const std::string& p) { feed.push(p); });
        if (walked) {
            out.paths = std::move(*walked);
            std::vector<std::optional<Result<std::string>>> made(out.paths.size());
            parallel_for(made.size(), 2048, [&](std::size_t i) {
                made[i].emplace(store.make_path_key(out.paths[i]));
                return true;
            });
            out.keys.reserve(made.size());
            for (auto& key : made) {
                if (!*key && !failed) failed = key->failure();
                out.keys.push_back(*key ? std::move(**key) : std::string());
            }
        } else {
            failed = walked.failure();
            out.keys.assign(feed.size(), std::string());  // the pass's result is dropped with the walk's error
        }
        feed.close();
    });
    if (!query.is_glob) {
        out.hits = search_file_contents(feed, query, cancel, store.make_path_key,
                                        {.keep_lines = false, .facts = &out.read_facts, .keys = &out.keys,
                                         .cache = request.cache});
    } else {
        feed.close();
    }
    walker.join();
    if (failed) return *failed;
    return out;
}

// The candidate keys in first-seen order, each with its first listed path (npos when not listed).
class CandidateKeys {
public:
    void add(const std::string& key, std::size_t listed_at) {
        auto [it, inserted] = index_.emplace(key, keys.size());
        if (inserted) {
            keys.push_back(key);
            first_listed.push_back(listed_at);
        } else if (first_listed[it->second] == std::string::npos) {
            first_listed[it->second] = listed_at;
        }
    }

    std::vector<std::string> keys;
    std::vector<std::size_t> first_listed;

private:
    std::unordered_map<std::string, std::size_t> index_;
};

// Listed paths, then tracked files, then files with content hits (none new in practice).
CandidateKeys candidate_keys(const Listing& listing, const Tracked& tracked, const ContentHitMap& hits) {
    CandidateKeys out;
    for (std::size_t i = 0; i < listing.keys.size(); ++i) out.add(listing.keys[i], i);
    for (const auto& key : tracked.keys) out.add(key, std::string::npos);
    for (const auto& [key, h] : hits) out.add(key, std::string::npos);
    return out;
}

// Names and tracked values of every candidate; a file's name is matched as the sidebar shows it,
// with U+FFFD for bytes that are not UTF-8.
Result<std::vector<SearchCandidate>> build_candidates(const CandidateKeys& keys, const Tracked& tracked,
                                                      ContentHitMap& hits) {
    std::vector<SearchCandidate> candidates;
    candidates.reserve(keys.keys.size());
    for (const auto& key : keys.keys) {
        const TrackedFile* row = tracked.find(key);
        SearchCandidate c;
        if (row) {
            c.path = row->path;
            c.disk_path = row->on_disk();
        } else if (!key.empty() && key.front() == '/') {
            c.path = key;
            c.disk_path = key;
        } else {
            return Failure{"Failed to resolve search result path: " + key};
        }
        if (!is_valid_utf8_fast(c.path)) c.path = text::to_valid_utf8(c.path);
        if (row) {
            c.size_bytes = row->size_bytes;
            c.file_modified_disk_at = row->file_modified_disk_at;
            c.file_modified_app_at = row->file_modified_app_at;
        }
        c.source = row ? row->source : "jottas";
        c.file_name = file_name_of(c.path);
        c.extension = file_extension(c.file_name);
        if (auto h = hits.find(key); h != hits.end()) {
            c.term_frequencies = std::move(h->second.term_frequencies);
            c.document_frequencies = std::move(h->second.document_frequencies);
            c.match_count = h->second.match_count;
        }
        candidates.push_back(std::move(c));
    }
    return candidates;
}

// The disk's size and time win over the row's; files the content pass read are known already.
void read_disk_facts(std::vector<SearchCandidate>& candidates, const CandidateKeys& keys, const Listing& listing) {
    parallel_for(candidates.size(), 4096, [&](std::size_t i) {
        SearchCandidate& c = candidates[i];
        std::optional<FileFacts> disk;
        const std::size_t listed_at = keys.first_listed[i];
        if (listed_at < listing.read_facts.size() && listing.read_facts[listed_at] &&
            listing.paths[listed_at] == c.disk_path) {
            disk = listing.read_facts[listed_at];
        } else {
            disk = disk_facts(c.disk_path);
        }
        if (disk) {
            c.size_bytes = disk->size;
            if (disk->modified_ms) c.file_modified_disk_at = disk->modified_ms;
        }
        c.document_length = c.size_bytes ? static_cast<float>(std::max<std::uint64_t>(*c.size_bytes, 1)) : 1.0f;
        return true;
    });
}

// The scored rows that survive, and the order of the first `limit` of them.
struct Ranking {
    Rows rows;
    std::vector<std::size_t> candidate;  // per row, the candidate it came from
    std::vector<std::size_t> order;      // the shown rows, best first
};

Ranking rank_candidates(const std::vector<SearchCandidate>& candidates, const SearchQuery& query,
                        const Scorer& scorer, std::int64_t now, std::size_t limit) {
    double total_length = 0.0;
    for (const auto& c : candidates) total_length += c.document_length;
    const CorpusStats corpus{query, candidates.size(),
                             static_cast<float>(total_length / static_cast<double>(candidates.size()))};
    std::vector<std::optional<SearchResultRow>> scored(candidates.size());
    parallel_for(candidates.size(), 512, [&](std::size_t i) {
        scored[i] = scorer.rank(candidates[i], corpus, now);
        return true;
    });
    Ranking out;
    for (std::size_t i = 0; i < scored.size(); ++i) {
        if (scored[i]) {
            out.rows.push_back(std::move(*scored[i]));
            out.candidate.push_back(i);
        }
    }
    out.order = search_result_order(out.rows, limit);
    return out;
}

// The shown rows, highlighted; their files are searched again, keeping lines this time.
Result<Rows> shown_rows(Ranking& ranking, std::vector<SearchCandidate>& candidates, const CandidateKeys& keys,
                        const Listing& listing, const SearchQuery& query, const Scorer& scorer,
                        const LibraryRequest& request, const LibraryStore& store, const SearchCancelToken& cancel) {
    const std::size_t shown = ranking.order.size();
    std::vector<std::string> line_paths;
    std::vector<std::string> line_keys;
    for (std::size_t k = 0; k < shown; ++k) {
        const std::size_t c = ranking.candidate[ranking.order[k]];
        if (candidates[c].match_count == 0 || keys.first_listed[c] == std::string::npos) continue;
        line_paths.push_back(listing.paths[keys.first_listed[c]]);
        line_keys.push_back(keys.keys[c]);
    }
    ContentHitMap lines;
    if (!line_paths.empty()) {
        auto pass = search_file_contents(line_paths, query, cancel, store.make_path_key,
                                         {.keys = &line_keys, .cache = request.cache});
        if (!pass) return pass.failure();
        lines = std::move(*pass);
    }
    Rows out(shown);
    parallel_for(shown, 16, [&](std::size_t k) {
        const std::size_t c = ranking.candidate[ranking.order[k]];
        if (auto it = lines.find(keys.keys[c]); it != lines.end()) {
            candidates[c].matched_lines = std::move(it->second.matched_lines);
        }
        out[k] = std::move(ranking.rows[ranking.order[k]]);
        scorer.highlight(out[k], candidates[c]);
        return true;
    });
    return out;
}

}  // namespace

Result<Rows> search_library(const LibraryRequest& request, const LibraryStore& store,
                            const SearchCancelToken& cancel) {
    const SearchQuery query = build_search_query(request.query, request.flags);
    if (query.terms.empty()) return Rows{};
    auto tracked = read_tracked(store);
    if (!tracked) return tracked.failure();
    auto sources = candidate_sources(request.filter_mode, *tracked, store);
    if (!sources) return sources.failure();

    auto listing = list_and_count(*sources, query, request, store, cancel);
    if (!listing) return listing.failure();
    // The content pass's error counts only when there is a candidate at all.
    ContentHitMap no_hits;
    const CandidateKeys keys = candidate_keys(*listing, *tracked, listing->hits ? *listing->hits : no_hits);
    if (keys.keys.empty()) return Rows{};
    if (!listing->hits) return listing->hits.failure();

    auto candidates = build_candidates(keys, *tracked, *listing->hits);
    if (!candidates) return candidates.failure();
    read_disk_facts(*candidates, keys, *listing);
    const Scorer scorer(query);
    Ranking ranking = rank_candidates(*candidates, query, scorer, store.now_millis(), request.limit);
    return shown_rows(ranking, *candidates, keys, *listing, query, scorer, request, store, cancel);
}

}  // namespace vornalith::search
