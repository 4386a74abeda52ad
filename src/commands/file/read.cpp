/*
 * Reads an open document's text for the page and lets a window cancel its reads. Both handlers
 * meet in the shared FileReadCancellations state: the read passes it on with its window and
 * request id, the cancel names only the window.
 */
#include "commands/document_services.h"
#include "commands/file/handlers.h"
#include "documents/open_document_read.h"

namespace vornalith::commands::file {

Outcome read_file_content(CommandCall& call) {
    const CallDocuments services(call);
    auto cancellations = call.state<FileReadCancellations>("cancellations");
    const auto document_id = call.arg<std::string>("documentId");
    const auto generation = call.arg<std::uint64_t>("documentGeneration");
    const auto request_id = call.arg<std::uint64_t>("requestId");
    const auto encoding = call.opt<std::string>("encoding");

    ReadResult result =
        read_open_document(services.get(), *cancellations, {call.window(), document_id, generation, request_id, encoding});
    // Read errors keep their JSON form through Outcome::error, while the text is answered as raw
    // bytes.
    if (auto* error = std::get_if<ReadFileError>(&result)) return Outcome::error(error->to_json());
    return Outcome::bytes(std::move(std::get<ReadOutcome>(result).text));
}

Outcome cancel_file_read(CommandCall& call) {
    call.state<FileReadCancellations>("cancellations")->cancel(call.window());
    return Outcome::null();
}

}  // namespace vornalith::commands::file
