/*
 * Serves one editor read, from grant check to tracked file. The read is registered under its
 * window first, so a newer request can cancel it, and then the grant, file type and size are
 * checked before any content is loaded. What the reader learned is stored on the grant only after
 * a successful, uncancelled read, and tracking the file comes last. The first failing step ends
 * the call with a read error.
 */
#include "documents/open_document_read.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

#include "documents/io/atomic_writer.h"
#include "documents/io/codecs.h"
#include "documents/io/posix_file.h"
#include "documents/recent_files.h"
#include "documents/registry/document_access.h"
#include "storage/tracked_files.h"

namespace vornalith {

namespace {

// The registration of one read, removed when the read ends unless a newer read owns the window.
class ReadRegistration {
public:
    // Members are initialised in declaration order, so `window_` must stay above `flag_`, whose
    // initialiser reads it.
    ReadRegistration(FileReadCancellations& cancellations, std::string window, std::uint64_t request_id)
        : cancellations_(cancellations), window_(std::move(window)), request_id_(request_id),
          flag_(cancellations.begin(window_, request_id)) {}
    // Passes the request id as well as the window, so an older read that ends late can be told
    // apart from the newer one.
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

// Divides by 1,048,576, so 250,000,000 bytes are shown as 238.4 MB.
std::string too_large_message(std::uint64_t size) {
    char megabytes[32];
    std::snprintf(megabytes, sizeof megabytes, "%.1f", static_cast<double>(size) / 1'048'576.0);
    return "File is too large (" + std::string(megabytes) + " MB). The maximum allowed size is 200 MB.";
}

ReadFileError read_error(std::string message) { return ReadFileError::message(std::move(message)); }

}  // namespace

ReadResult read_open_document(const DocumentServices& s, FileReadCancellations& cancellations,
                              const OpenDocumentRead& read) {
    // Must live for the whole call: every early return below unregisters the read through its
    // destructor.
    const ReadRegistration registration(cancellations, std::string(read.window), read.request_id);
    auto grant = authorize_document_access(s.paths, s.storage, s.documents, read.window, read.document_id,
                                           read.document_generation, GrantOperation::Read);
    if (!grant) return read_error(grant.error());
    struct stat info {};
    if (::stat(grant->path.c_str(), &info) != 0) return read_error("Cannot access file: " + errno_text(errno));
    // `stat` follows symbolic links, so this judges the target. Directories, pipes and devices
    // stop here, before anything tries to read them.
    if (!S_ISREG(info.st_mode)) return read_error("Path is not a regular file.");
    if (auto cancelled = check_read_cancelled(registration.cancelled())) return read_error(*cancelled);
    if (static_cast<std::uint64_t>(info.st_size) > kMaxDocumentBytes) {
        return read_error(too_large_message(static_cast<std::uint64_t>(info.st_size)));
    }
    std::optional<DocumentEncoding> encoding;
    // An unknown encoding name is refused before the file is read. Without a name, `encoding`
    // stays empty and the reader detects it.
    if (read.encoding) {
        auto parsed = parse_document_encoding(*read.encoding);
        if (!parsed) return read_error(parsed.error());
        encoding = *parsed;
    }

    // Taken before the read: a change while it runs then counts as a change after it.
    const auto stamp = disk_stamp_of(grant->path);
    // The read's own failures are answers; an exception here is a failed task (out of memory).
    ReadResult result = [&]() -> ReadResult {
        try {
            return read_document_text(grant->path, registration.cancelled(), s.storage, encoding);
        } catch (const std::exception& error) {
            return read_error(std::string("Failed to join file read task: ") + error.what());
        }
    }();
    auto* outcome = std::get_if<ReadOutcome>(&result);
    // Any other alternative of the result is already an error and goes back unchanged, with
    // nothing recorded.
    if (!outcome) return result;
    // Asked once more because the request may have been replaced after the reader finished; a
    // cancelled read must not write its findings to the grant.
    if (auto cancelled = check_read_cancelled(registration.cancelled())) return read_error(*cancelled);

    // The generation ties the format to the grant that was authorized above; if the document was
    // rebound meanwhile, the registry drops it silently.
    s.documents.record_read_format(read.window, read.document_id, read.document_generation, outcome->line_ending,
                                   outcome->encoding);
    s.documents.record_disk_stamp(read.window, read.document_id, stamp);
    // A save killed midway left its temporary file beside the document; opening it clears that.
    remove_dead_temp_files_of(grant->path);
    // A tracking failure turns the whole read into an error, even though the text was decoded. On
    // success the value says whether the other windows need to hear of a changed list.
    auto tracked = track_opened_file(s.storage, grant->path, grant->source);
    if (!tracked) return read_error(tracked.error());
    if (*tracked) emit_recent_changed(s.events);
    return result;
}

}  // namespace vornalith
