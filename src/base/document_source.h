// Where a document lives: a managed jotta inside the notes folder, or any other local file.
#pragma once

#include <cstdint>
#include <string_view>

namespace vornalith {

enum class DocumentSource : std::uint8_t { Jottas = 0, Local = 1 };

// "jottas" or "local", as stored in the tracked-file records and answered to the page.
constexpr std::string_view document_source_name(DocumentSource source) {
    return source == DocumentSource::Jottas ? "jottas" : "local";
}

}  // namespace vornalith
