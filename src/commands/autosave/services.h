// The shared state objects of a saving or autosave command, taken from the call.
#pragma once

#include <memory>

#include "app/command.h"
#include "csv/csv_session_registry.h"
#include "saving/services.h"

namespace vornalith::commands {

// Keeps the state objects alive for the command's run.
class CallServices {
public:
    // `autosave_key` names the autosave registry in the error text: "registry" or "autosave".
    CallServices(CommandCall& call, std::string_view autosave_key)
        : storage_(call.state<AppStorage>("storage")),
          documents_(call.state<DocumentRegistry>("documents")),
          autosave_(call.state<AutosaveRegistry>(autosave_key)),
          saves_(call.state<SaveCoordinator>("saveCoordinator")),
          tables_(call.app().states().try_get<CsvSessionRegistry>()),
          services_{call.app(), call.app().paths(), *storage_, *documents_, *autosave_, *saves_, tables_.get()} {}

    const SavingServices& get() const { return services_; }

private:
    std::shared_ptr<AppStorage> storage_;
    std::shared_ptr<DocumentRegistry> documents_;
    std::shared_ptr<AutosaveRegistry> autosave_;
    std::shared_ptr<SaveCoordinator> saves_;
    std::shared_ptr<CsvSessionRegistry> tables_;  // `csvRegistry`
    SavingServices services_;
};

}  // namespace vornalith::commands
