// The shared state objects of a document command, taken from the call and kept alive for its run.
#pragma once

#include <memory>

#include "app/command.h"
#include "documents/services.h"

namespace vornalith::commands {

class CallDocuments {
public:
    explicit CallDocuments(CommandCall& call)
        : storage_(call.state<AppStorage>("storage")),
          documents_(call.state<DocumentRegistry>("documents")),
          services_{call.app(), call.app().paths(), *storage_, *documents_} {}

    const DocumentServices& get() const { return services_; }

private:
    std::shared_ptr<AppStorage> storage_;
    std::shared_ptr<DocumentRegistry> documents_;
    DocumentServices services_;
};

}  // namespace vornalith::commands
