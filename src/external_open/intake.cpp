/*
 * Turns a batch of outside paths into one result for the page. The paths are classified, stripped
 * of duplicates and size-checked, then tracked one by one; only the last tracked file gets a
 * grant. A file that fails on the way is dropped without stopping the rest, so a non-empty batch
 * always ends in a pushed result and an event, even if nothing was accepted.
 */
#include "external_open/intake.h"

#include <iostream>

#include "base/path_rules.h"
#include "documents/io/codecs.h"
#include "documents/recent_files.h"
#include "storage/tracked_files.h"

namespace vornalith {

namespace {

struct Accepted {
    std::filesystem::path path;
    DocumentSource source;
};

// Each file once, at the place of its last mention; rejected paths are only counted.
std::vector<Accepted> accept_paths(const AppStorage& storage, const AppPaths& paths, const PathBatch& batch) {
    std::vector<Accepted> kept;
    std::vector<std::filesystem::path> seen;
    // Walking backwards makes the last mention the first one seen: A, B, A is collected as A, B
    // and turned round at the end into B, A.
    for (auto it = batch.rbegin(); it != batch.rend(); ++it) {
        auto classified = classify_document_path(storage, paths, *it);
        if (!classified) continue;
        const auto& [canonical, source] = *classified;
        bool duplicate = false;
        // The canonical forms are compared, so two spellings that resolve to the same path count
        // as one file.
        for (const auto& other : seen) duplicate = duplicate || paths_equal(other, canonical);
        if (duplicate) continue;
        seen.push_back(canonical);
        std::error_code error;
        const auto size = std::filesystem::file_size(canonical, error);
        // A size that cannot be read rejects the file just as one above the limit does.
        if (error || size > kMaxDocumentBytes) continue;
        kept.push_back({canonical, source});
    }
    return {kept.rbegin(), kept.rend()};
}

}  // namespace

void process_external_open_batch(const ExternalOpenServices& s, const std::string& window, const PathBatch& paths) {
    if (paths.empty()) return;

    std::vector<Accepted> tracked;
    std::uint64_t newly_tracked = 0;
    for (Accepted& file : accept_paths(s.storage, s.paths, paths)) {
        auto result = track_opened_file(s.storage, file.path, file.source);
        if (!result) {
            std::cerr << "[External Open] Failed to track an incoming file: " << result.error() << std::endl;
            continue;
        }
        if (*result) ++newly_tracked;
        tracked.push_back(std::move(file));
    }

    ExternalOpenRequest request;
    request.document = nullptr;
    if (!tracked.empty()) {
        const Accepted& last = tracked.back();
        auto grant = s.documents.authorize_document_path(window, last.path, last.source,
                                                       DocumentPermissions::for_source(last.source));
        // If the grant fails, the document stays null but the file still counts as accepted,
        // because it was already tracked.
        if (grant) {
            request.document = describe_document(*grant).to_json();
        } else {
            std::cerr << "[External Open] Failed to authorize an incoming file: " << grant.error() << std::endl;
        }
    }
    if (newly_tracked > 0) emit_recent_changed(s.events);

    request.requested_count = paths.size();
    request.accepted_count = tracked.size();
    request.newly_tracked_count = newly_tracked;
    // Duplicates count as skipped: five paths with one repeat and one oversized file give three
    // accepted and two skipped.
    request.skipped_count = paths.size() > tracked.size() ? paths.size() - tracked.size() : 0;
    // The result is stored before the event goes out, so a listener that reacts at once finds it.
    // The event itself carries no data.
    s.state.push_result(std::move(request));
    s.events.emit_all("files://external-open-pending", nullptr);
}

}  // namespace vornalith
