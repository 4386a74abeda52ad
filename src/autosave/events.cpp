#include "autosave/events.h"

#include "app/command.h"
#include "autosave/jotta_file.h"

namespace vornalith {

void emit_autosave_request(AppHandle& app, std::string_view window, std::string_view event, std::uint64_t request_id) {
    Json payload;
    payload["requestId"] = request_id;
    app.emit_to(window, event, payload);
}

void emit_document_created(AppHandle& app, std::string_view window, const CreatedJotta& created) {
    Json payload;
    payload["path"] = created.path_text;
    payload["documentId"] = created.document_id;
    payload["documentGeneration"] = created.document_generation;
    payload["detectedLanguage"] = created.detected_language;
    app.emit_to(window, kDocumentCreatedEvent, payload);
}

}  // namespace vornalith
