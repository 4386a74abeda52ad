#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

#include "commands/file/handlers.h"
#include "documents/file_read_cancellations.h"
#include "documents/io/codecs.h"
#include "documents/io/posix_file.h"
#include "documents/io/reader.h"
#include "documents/recent_files.h"
#include "documents/registry/document_access.h"
#include "documents/registry/document_registry.h"
#include "storage/tracked_files.h"

namespace vornalith::commands::file {

namespace {

Outcome read_error(std::string message) { return Outcome::error(ReadFileError::message(std::move(message)).to_json()); }

// The registration of one read, removed when the read ends unless a newer read owns the window.
class ReadRegistration {
public:
    ReadRegistration(FileReadCancellations& cancellations, std::string window, std::uint64_t request_id)
        : cancellations_(cancellations), window_(std::move(window)), request_id_(request_id),
          flag_(cancellations.begin(window_, request_id)) {}
    ~ReadRegistration() { cancellations_.finish(window_, request_id_); }
    ReadRegistration(const ReadRegistration&) = delete;
    ReadRegistration& operator=(const ReadRegistration&) = delete;

    const std::atomic<bool>& cancelled() const { return *flag_; }

private:
    FileReadCancellations& cancellations_;
    std::string window_;
    std::uint64_t request_id_;
    FileReadCancellations::Flag flag_;
};

std::string too_large_message(std::uint64_t size) {
    char megabytes[32];
    std::snprintf(megabytes, sizeof megabytes, "%.1f", static_cast<double>(size) / 1'048'576.0);
    return "File is too large (" + std::string(megabytes) + " MB). The maximum allowed size is 200 MB.";
}

}  // namespace

Outcome read_file_content(CommandCall& call) {
    auto storage = call.state<AppStorage>("storage");
    auto documents = call.state<DocumentRegistry>("documents");
    auto cancellations = call.state<FileReadCancellations>("cancellations");
    const auto document_id = call.arg<std::string>("documentId");
    const auto generation = call.arg<std::uint64_t>("documentGeneration");
    const auto request_id = call.arg<std::uint64_t>("requestId");
    const auto encoding_text = call.opt<std::string>("encoding");

    const ReadRegistration registration(*cancellations, call.window(), request_id);
    auto grant = authorize_document_access(call.app().paths(), *storage, *documents, call.window(), document_id,
                                           generation, GrantOperation::Read);
    if (!grant) return read_error(grant.error());
    struct stat info {};
    if (::stat(grant->path.c_str(), &info) != 0) return read_error("Cannot access file: " + errno_text(errno));
    if (!S_ISREG(info.st_mode)) return read_error("Path is not a regular file.");
    if (auto cancelled = check_read_cancelled(registration.cancelled())) return read_error(*cancelled);
    if (static_cast<std::uint64_t>(info.st_size) > kMaxDocumentBytes) {
        return read_error(too_large_message(static_cast<std::uint64_t>(info.st_size)));
    }
    std::optional<DocumentEncoding> encoding;
    if (encoding_text) {
        auto parsed = parse_document_encoding(*encoding_text);
        if (!parsed) return read_error(parsed.error());
        encoding = *parsed;
    }

    // The read's own failures are answers; an exception here is a failed task (out of memory).
    auto run_read = [&]() -> ReadResult {
        try {
            return read_document_text(grant->path, registration.cancelled(), *storage, encoding);
        } catch (const std::exception& error) {
            return ReadFileError::message(std::string("Failed to join file read task: ") + error.what());
        }
    };
    ReadResult result = run_read();
    if (auto* error = std::get_if<ReadFileError>(&result)) return Outcome::error(error->to_json());
    auto& outcome = std::get<ReadOutcome>(result);
    if (auto cancelled = check_read_cancelled(registration.cancelled())) return read_error(*cancelled);

    documents->record_read_format(call.window(), document_id, generation, outcome.line_ending, outcome.encoding);
    auto tracked = track_opened_file(*storage, grant->path, grant->source);
    if (!tracked) return read_error(tracked.error());
    if (*tracked) emit_recent_changed(call.app());
    return Outcome::bytes(std::move(outcome.text));
}

Outcome cancel_file_read(CommandCall& call) {
    call.state<FileReadCancellations>("cancellations")->cancel(call.window());
    return Outcome::null();
}

}  // namespace vornalith::commands::file
