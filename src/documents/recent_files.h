// The recent-files list, served after the tracked files were brought in line with the disk: files
// that appeared in the notes folder become jottas, rows of jottas that are gone are dropped, every
// row's facts are refreshed, and each answered entry is granted to the asking window. Every change
// of the list is announced to all windows.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/app_paths.h"
#include "base/event_sink.h"
#include "base/result.h"
#include "documents/registry/document_registry.h"
#include "storage/app_storage.h"
#include "storage/tracked_sync.h"

namespace vornalith {

// The `RecentFileEntry` list (tracked-file row members, then `document_id`, `document_generation`).
Result<nlohmann::ordered_json> sync_notes_tracking(const AppStorage& storage, const AppPaths& paths,
                                                   DocumentRegistry& registry, std::string_view window,
                                                   std::int64_t limit);

// `files://recent-updated` to every window: "saved" after a save, null after other changes.
void emit_recent_updated(EventSink& events);
void emit_recent_changed(EventSink& events);

}  // namespace vornalith
