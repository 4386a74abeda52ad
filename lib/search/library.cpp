/*
 * Answers a query in two content passes: the first, skipped for globs, counts matches in the
 * listed files, and the second collects lines for just the rows to be shown. A walker thread feeds
 * paths to the first pass while it runs; after the join, listed paths and tracked rows merge by
 * path key into one candidate list. Candidates then get sizes and times, are scored and ordered,
 * and the shown ones are highlighted. The stages refer to each other by position in parallel
 * vectors, so none of these may be reordered in between.
 */
#include "search/library.h"

#include <sys/stat.h>

#include <thread>
#include <unordered_map>

#include "search/parallel.h"
#include "search/scoring.h"
#include "search/words.h"
#include "text/unicode.h"

namespace vornalith::search {

namespace {

using Rows = std::vector<SearchResultRow>;

// The file's size and time, following links.
std::optional<FileFacts> disk_facts(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return facts_of(st);
}

// A path ending in a slash has no last piece, so "/a/b/" answers itself rather than an empty name.
std::string file_name_of(const std::string& path) {
    const auto slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    return name.empty() ? path : name;
}

}  // namespace

// "a.tar.gz" gives "gz"; ".profile" and "notes." give nothing.
std::optional<std::string> file_extension(std::string_view name) {
    const auto dot = name.find_last_of('.');
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == name.size()) return std::nullopt;
    return std::string(name.substr(dot + 1));
}

Outcome<Rows> search_library(const LibraryRequest& request, const LibraryStore& store,
                             const SearchCancelToken& cancel) {
    const SearchQuery query = build_search_query(request.query, request.flags);
    if (query.terms.empty()) return Outcome<Rows>::ok({});

    auto tracked = store.list_tracked_files();
    if (!tracked) return Outcome<Rows>::fail(tracked.error);
    std::unordered_map<std::string, const TrackedFile*> by_key;
    std::vector<std::string> keys;  // candidate keys in first-seen order
    std::unordered_map<std::string, std::size_t> key_index;
    std::vector<std::size_t> first_listed;  // per candidate: its first listed path, or npos
    // Gives each key one candidate, however often it turns up. Listed keys A, B followed by
    // tracked keys B, C make the candidates A, B, C with first_listed 0, 1, npos.
    auto add_key = [&](const std::string& key, std::size_t listed_at) {
        auto [it, inserted] = key_index.emplace(key, keys.size());
        if (inserted) {
            keys.push_back(key);
            first_listed.push_back(listed_at);
        } else if (first_listed[it->second] == std::string::npos) {
            first_listed[it->second] = listed_at;
        }
    };
    std::vector<std::string> tracked_keys;
    for (const auto& row : *tracked.value) {
        auto key = store.make_path_key(row.path);
        if (!key) return Outcome<Rows>::fail(key.error);
        // The map points into the tracked list, which must stay unchanged until the candidates are
        // built.
        by_key[*key.value] = &row;
        tracked_keys.push_back(std::move(*key.value));
    }

    const std::string& mode = request.filter_mode;
    CandidateSources sources;
    if (mode == "local" || mode == "unified") {
        for (const auto& row : *tracked.value) {
            if (row.source == "local") sources.local_paths.push_back(row.path);
        }
    }
    if (mode == "jottas" || mode == "unified") {
        auto root = store.configured_notes_root();
        if (!root) return Outcome<Rows>::fail(root.error);
        struct stat st {};
        // A root that cannot be statted is left out rather than failing the search; tracked files
        // still answer.
        if (::stat(root.value->c_str(), &st) == 0) sources.notes_root = *root.value;
    }
    // The walk runs beside the content pass, which reads each file as soon as it is found; the
    // walk's thread also makes the keys, which the pass needs only at its end.
    PathFeed feed;
    Outcome<std::vector<std::string>> listed;
    std::vector<Outcome<std::string>> made;
    std::vector<std::string> listed_keys;
    // The lambda writes this function's locals by reference, so no return may come between here
    // and the join.
    std::thread walker([&] {
        listed = list_notes_files(sources, cancel, request.walk, [&](const std::string& path) { feed.push(path); });
        if (listed) {
            const auto& found = *listed.value;
            made.resize(found.size());
            parallel_for(found.size(), 2048, [&](std::size_t i) {
                // Each index writes its own slot, and a failed key stays in its slot until the
                // loop after the join reports it.
                made[i] = store.make_path_key(found[i]);
                return true;
            });
            listed_keys.reserve(found.size());
            for (auto& key : made) listed_keys.push_back(key ? *key.value : std::string());
        } else {
            // The pass looks keys up by listing index, so even a failed walk must leave one entry
            // for each path already fed.
            listed_keys.assign(feed.size(), std::string());  // the pass's result is dropped with the walk's error
        }
        // Closing comes last: the pass merges its results only once the feed is closed, and by
        // then listed_keys must be complete.
        feed.close();
    });
    ContentHitMap hits;
    std::vector<std::optional<FileFacts>> read_facts;
    Outcome<ContentHitMap> pass = Outcome<ContentHitMap>::ok({});
    if (!query.is_glob) {
        pass = search_file_contents(feed, query, cancel, store.make_path_key,
                                    {.keep_lines = false, .facts = &read_facts, .keys = &listed_keys, .cache = request.cache});
    } else {
        feed.close();
    }
    walker.join();
    if (!listed) return Outcome<Rows>::fail(listed.error);
    const std::vector<std::string>& paths = *listed.value;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (!made[i]) return Outcome<Rows>::fail(made[i].error);
        add_key(listed_keys[i], i);
    }
    // Every tracked row becomes a candidate whatever the filter mode; the mode decides only which
    // files are listed and read.
    for (const auto& key : tracked_keys) add_key(key, std::string::npos);
    // This check precedes the pass's error, so a search without candidates answers no rows even
    // when the pass failed.
    if (keys.empty()) return Outcome<Rows>::ok({});
    if (!pass) return Outcome<Rows>::fail(pass.error);
    hits = std::move(*pass.value);
    for (const auto& [key, h] : hits) add_key(key, std::string::npos);

    std::vector<SearchCandidate> candidates;
    candidates.reserve(keys.size());
    for (const auto& key : keys) {
        const auto row_it = by_key.find(key);
        const TrackedFile* row = row_it == by_key.end() ? nullptr : row_it->second;
        SearchCandidate c;
        if (row) {
            c.path = row->path;
        } else if (!key.empty() && key.front() == '/') {
            c.path = key;
        } else {
            return Outcome<Rows>::fail("Failed to resolve search result path: " + key);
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
            // Moving out of the hit is sound because a key occurs once in keys.
            c.term_frequencies = std::move(h->second.term_frequencies);
            c.document_frequencies = std::move(h->second.document_frequencies);
            c.match_count = h->second.match_count;
        }
        candidates.push_back(std::move(c));
    }

    // The disk's size and time win over the row's; files the content pass read are known already.
    parallel_for(candidates.size(), 4096, [&](std::size_t i) {
        SearchCandidate& c = candidates[i];
        std::optional<FileFacts> disk;
        const std::size_t listed_at = first_listed[i];
        // Facts are reused only when the file was read under this very path; another spelling with
        // the same key is statted by its own name. An npos index fails the first test, as does any
        // index after a glob query, which reads nothing.
        if (listed_at < read_facts.size() && read_facts[listed_at] && paths[listed_at] == c.path) {
            disk = read_facts[listed_at];
        } else {
            disk = disk_facts(c.path);
        }
        if (disk) {
            c.size_bytes = disk->size;
            if (disk->modified_ms) c.file_modified_disk_at = disk->modified_ms;
        }
        // Empty files and unknown sizes count as length 1, which keeps the average above zero:
        // sizes 0, 300 and unknown give 302 / 3, about 100.7.
        c.document_length = c.size_bytes ? static_cast<float>(std::max<std::uint64_t>(*c.size_bytes, 1)) : 1.0f;
        return true;
    });
    double total_length = 0.0;
    for (const auto& c : candidates) total_length += c.document_length;
    const CorpusStats corpus{query, candidates.size(),
                             static_cast<float>(total_length / static_cast<double>(candidates.size()))};
    const Scorer scorer(query);
    const std::int64_t now = store.now_millis();
    std::vector<std::optional<SearchResultRow>> scored(candidates.size());
    parallel_for(candidates.size(), 512, [&](std::size_t i) {
        scored[i] = scorer.rank(candidates[i], corpus, now);
        return true;
    });
    Rows ranked;
    // Candidates without a score drop out, so ranked has its own numbering and origin leads back.
    // If candidate 1 of 0, 1, 2 drops out, origin is {0, 2}, and an order of {1, 0} shows
    // candidate 2 first.
    std::vector<std::size_t> origin;
    for (std::size_t i = 0; i < scored.size(); ++i) {
        if (scored[i]) {
            ranked.push_back(std::move(*scored[i]));
            origin.push_back(i);
        }
    }
    const auto order = search_result_order(ranked, request.limit);
    const std::size_t shown = order.size();

    // The lines of the shown rows: their files are searched again, keeping lines this time.
    std::vector<std::string> line_paths;
    std::vector<std::string> line_keys;
    for (std::size_t k = 0; k < shown; ++k) {
        const std::size_t c = origin[order[k]];
        // Rows that matched by name alone have no lines to fetch, and unlisted ones have no path
        // that was searched.
        if (candidates[c].match_count == 0 || first_listed[c] == std::string::npos) continue;
        line_paths.push_back(paths[first_listed[c]]);
        line_keys.push_back(keys[c]);
    }
    ContentHitMap lines;
    if (!line_paths.empty()) {
        auto pass = search_file_contents(line_paths, query, cancel, store.make_path_key, {.keys = &line_keys, .cache = request.cache});
        // A cancel during this second pass discards the ranking already made.
        if (!pass) return Outcome<Rows>::fail(pass.error);
        lines = std::move(*pass.value);
    }
    Rows out(shown);
    parallel_for(shown, 16, [&](std::size_t k) {
        const std::size_t c = origin[order[k]];
        // The lines must reach the candidate before highlight is called with it. A file that
        // changed since the first pass may have none, and its row is still shown.
        if (auto it = lines.find(keys[c]); it != lines.end()) candidates[c].matched_lines = std::move(it->second.matched_lines);
        out[k] = std::move(ranked[order[k]]);
        scorer.highlight(out[k], candidates[c]);
        return true;
    });
    return Outcome<Rows>::ok(std::move(out));
}

}  // namespace vornalith::search
