// The shared state objects that the saving and autosave operations work with, gathered once by a
// command (or a test) and passed along.
#pragma once

#include <string>

#include "app/app_handle.h"
#include "autosave/autosave_registry.h"
#include "documents/registry/document_registry.h"
#include "documents/save_coordinator.h"
#include "storage/app_storage.h"

namespace vornalith {

struct AutosaveServices {
    AppHandle& app;
    const AppStorage& storage;
    DocumentRegistry& documents;
    AutosaveRegistry& autosave;
    SaveCoordinator& saves;
};

}  // namespace vornalith
