// The events of the autosave conversation with the page.
#pragma once

#include <cstdint>
#include <string_view>

#include "app/app_handle.h"

namespace vornalith {

inline constexpr std::string_view kRequestContentEvent = "autosave://request-content";
inline constexpr std::string_view kFlushBeforeCloseEvent = "autosave://flush-before-close";
inline constexpr std::string_view kDocumentCreatedEvent = "autosave://document-created";

struct CreatedJotta;

// {requestId} to the window.
void emit_autosave_request(AppHandle& app, std::string_view window, std::string_view event, std::uint64_t request_id);
// {path, documentId, documentGeneration, detectedLanguage} to the window.
void emit_document_created(AppHandle& app, std::string_view window, const CreatedJotta& created);

}  // namespace vornalith
