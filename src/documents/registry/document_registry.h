// The grants through which a window may use a document. The page names an open document by
// (document identifier, generation); a native step that has a real path in hand grants the calling
// window access to it, and every later document command is authorized against that grant.
#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "base/document_source.h"
#include "base/formats.h"
#include "base/path_rules.h"
#include "base/result.h"
#include "documents/io/disk_stamp.h"

namespace vornalith {

enum class GrantOperation { Read, Write, Manage };

struct DocumentPermissions {
    bool can_read = true;
    bool can_write = true;
    bool can_manage = false;
    // Read and write always; manage (rename, delete) only for jottas.
    static DocumentPermissions for_source(DocumentSource source) {
        return {true, true, source == DocumentSource::Jottas};
    }
};

struct ReadFormat {
    LineEnding line_ending = LineEnding::Lf;
    DocumentEncoding encoding = DocumentEncoding::Utf8;
    bool operator==(const ReadFormat&) const = default;
};

struct DocumentGrant {
    std::string window_label;
    std::string document_id;
    std::filesystem::path path;
    std::uint64_t generation = 1;
    std::optional<ReadFormat> read_format;
    DocumentSource source = DocumentSource::Local;
    bool can_read = false;
    bool can_write = false;
    bool can_manage = false;
    bool path_exists = false;
    // The file as this window last read or wrote it; none before either.
    std::optional<DiskStamp> disk_stamp;
};

// A copy of one grant (without its window), owned by the caller.
struct GrantSnapshot {
    std::string document_id;
    std::filesystem::path path;
    std::uint64_t generation = 1;
    std::optional<ReadFormat> read_format;
    DocumentSource source = DocumentSource::Local;
    bool can_read = false;
    bool can_write = false;
    bool can_manage = false;
    bool path_exists = false;
    // The file as this window last read or wrote it; none before either.
    std::optional<DiskStamp> disk_stamp;
    // Set by a write authorization only: the file was there and is gone (deleted or moved away);
    // a write puts it back where it was.
    bool file_gone = false;
};

GrantSnapshot snapshot_grant(const DocumentGrant& grant);

// What open, save and pick commands answer.
struct DocumentDescriptor {
    std::string document_id;
    std::uint64_t generation = 1;
    std::string display_path;
    std::string file_name;
    DocumentSource source = DocumentSource::Local;
    bool writable = false;

    // {documentId, generation, displayPath, fileName, source, writable}
    nlohmann::ordered_json to_json() const;
};

DocumentDescriptor describe_document(const GrantSnapshot& snapshot);

// "Document authorization is invalid or expired."
std::string expired_authorization_error();
// "This document grant does not allow that operation."
std::string operation_not_allowed_error();

// A path about to be created: absolute, with a file name, in an existing directory, and nothing
// there yet. Answers the canonical parent joined with the file name.
Result<std::filesystem::path> validate_new_document_path(const std::filesystem::path& path);

// Shared state object `documents`. Thread-safe; the lock is never held across file-system work.
class DocumentRegistry {
public:
    // Grants `path` to `window` without looking at the disk. The same window and path (compared
    // as paths) get the same grant back, refreshed with the new source and permissions.
    GrantSnapshot grant_document(std::string_view window, const std::filesystem::path& path, DocumentSource source,
                                 DocumentPermissions permissions, bool path_exists);
    // Grants an existing regular file (validated and canonicalized first).
    Result<GrantSnapshot> authorize_document_path(std::string_view window, const std::filesystem::path& path,
                                                  DocumentSource source, DocumentPermissions permissions);
    // Grants a path that is about to be created (validated with `validate_new_document_path`).
    Result<GrantSnapshot> grant_new_document_path(std::string_view window, const std::filesystem::path& path,
                                                  DocumentSource source, DocumentPermissions permissions);

    // Checks window, generation, permission and that the file is still where it was granted. A
    // write may also find the file gone, so long as its folder is still there and nothing took its
    // place: the snapshot then says `file_gone`.
    Result<GrantSnapshot> authorize_document(std::string_view window, std::string_view document_id,
                                             std::uint64_t generation, GrantOperation operation);

    // The window's grant as it stands, without looking at the disk.
    Result<GrantSnapshot> find_grant(std::string_view window, std::string_view document_id,
                                     std::uint64_t generation) const;
    // After the first write of a granted new path: the file must exist now.
    Result<GrantSnapshot> confirm_document_created(std::string_view window, std::string_view document_id,
                                                   std::uint64_t generation);
    // Moves the grant to `new_path` and raises its generation by one (saturating).
    Result<GrantSnapshot> rebind_grant_after_rename(std::string_view window, std::string_view document_id,
                                                    std::uint64_t generation, const std::filesystem::path& new_path);
    // Removes the window's grant; another window's grant or an unknown identifier is left alone.
    void revoke_document_grant(std::string_view window, std::string_view document_id);
    // Remembers what the last read of the document found; ignored for a stale or foreign grant.
    void record_read_format(std::string_view window, std::string_view document_id, std::uint64_t generation,
                            LineEnding line_ending, DocumentEncoding encoding);

    // Remembers how the file looked after this window read or wrote it; ignored for a foreign grant.
    void record_disk_stamp(std::string_view window, std::string_view document_id, std::optional<DiskStamp> stamp);

    std::size_t grant_count() const;

private:
    struct LocationKey {
        std::string window;
        std::filesystem::path path;
    };
    struct LocationHash {
        std::size_t operator()(const LocationKey& key) const;
    };
    struct LocationEqual {
        bool operator()(const LocationKey& a, const LocationKey& b) const;
    };

    mutable std::mutex mutex_;
    std::unordered_map<std::string, DocumentGrant> grants_;
    std::unordered_map<LocationKey, std::string, LocationHash, LocationEqual> locations_;
};

}  // namespace vornalith
