// What the document operations work with, gathered once by a command (or a test) and passed along.
#pragma once

#include "base/app_paths.h"
#include "base/event_sink.h"
#include "documents/registry/document_registry.h"
#include "storage/app_storage.h"

namespace vornalith {

struct DocumentServices {
    EventSink& events;
    const AppPaths& paths;
    const AppStorage& storage;
    DocumentRegistry& documents;
};

}  // namespace vornalith
