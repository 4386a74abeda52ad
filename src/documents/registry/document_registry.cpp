/*
 * Keeps the grants that let a window use a document, and answers callers with copies of them. One
 * map holds grants by document id, the other finds the id from window and path, and both change
 * under the same mutex. Paths are validated on disk outside the lock, when a grant is made and
 * again when it is used. A rename raises the generation, which makes ids paired with the older
 * number expire.
 */
#include "documents/registry/document_registry.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "documents/registry/uuid7.h"

namespace vornalith {

namespace {

bool has_permission(const GrantSnapshot& snapshot, GrantOperation operation) {
    switch (operation) {
        case GrantOperation::Read: return snapshot.can_read;
        case GrantOperation::Write: return snapshot.can_write;
        case GrantOperation::Manage: return snapshot.can_manage;
    }
    // Reached only by a value outside the enumeration, which is refused.
    return false;
}

// Uses `lstat`, so a dangling symbolic link still counts as something there. Errors other than
// ENOENT, such as a denied directory, do not count as absence.
bool nothing_at(const std::filesystem::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) != 0 && errno == ENOENT;
}

}  // namespace

// Copies the fields so that callers can use them after the lock is released. The initialisers are
// positional and must follow the member order of `GrantSnapshot`.
GrantSnapshot snapshot_grant(const DocumentGrant& grant) {
    return GrantSnapshot{grant.document_id, grant.path,      grant.generation, grant.read_format, grant.source,
                         grant.can_read,    grant.can_write, grant.can_manage, grant.path_exists, grant.disk_stamp};
}

nlohmann::ordered_json DocumentDescriptor::to_json() const {
    return {{"documentId", document_id},         {"generation", generation}, {"displayPath", display_path},
            {"fileName", file_name},             {"source", document_source_name(source)}, {"writable", writable}};
}

// The path and name become lossy text for display, so they may not lead back to the file; the id
// and generation identify the document.
DocumentDescriptor describe_document(const GrantSnapshot& snapshot) {
    return DocumentDescriptor{snapshot.document_id,           snapshot.generation, lossy_path_text(snapshot.path),
                              lossy_file_name(snapshot.path), snapshot.source,     snapshot.can_write};
}

// Shared by unknown ids, foreign windows and old generations, so the caller cannot tell which of
// them applied.
std::string expired_authorization_error() { return "Document authorization is invalid or expired."; }

std::string operation_not_allowed_error() { return "This document grant does not allow that operation."; }

// Checks a path where nothing may exist yet. `realpath` would fail on the missing file, so only
// the parent is resolved and the name is appended to it.
Result<std::filesystem::path> validate_new_document_path(const std::filesystem::path& path) {
    std::string text = path.native();
    if (text.empty() || text.front() != '/') return Failure{"Document path must be absolute."};
    // The system calls below take C strings and would stop at an embedded zero byte, checking a
    // shorter path than the one given.
    if (text.find('\0') != std::string::npos) return Failure{"Document path contains an invalid character."};
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    // For "/a/b/new.md//" the stripped text gives the name "new.md" and the parent "/a/b". For
    // "/new.md" the slash is at 0, so the parent is "/". A lone "/" leaves an empty name and is
    // refused.
    const std::size_t slash = text.rfind('/');
    const std::string name = text.substr(slash + 1);
    if (name.empty() || name == "." || name == "..") return Failure{"Document path must include a file name."};
    const std::string parent = slash == 0 ? "/" : text.substr(0, slash);

    // With a null buffer `realpath` allocates its result, which is freed once it has been copied.
    char* resolved = ::realpath(parent.c_str(), nullptr);
    if (!resolved) return Failure{"Cannot resolve document directory: " + std::string(std::strerror(errno))};
    std::filesystem::path canonical_parent(resolved);
    std::free(resolved);
    struct stat info {};
    // `realpath` also succeeds on a regular file, so the parent has to be checked for being a
    // directory.
    if (::stat(canonical_parent.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        return Failure{"Document parent must be a directory."};
    }
    std::filesystem::path candidate = canonical_parent / name;
    // `lstat` sees a symbolic link itself, so even a dangling one occupies the name.
    if (::lstat(candidate.c_str(), &info) == 0) return Failure{"A file already exists at the new document path."};
    // Only ENOENT proves that the name is free; any other error leaves it unknown and is reported.
    if (errno != ENOENT) return Failure{"Cannot inspect document: " + std::string(std::strerror(errno))};
    return candidate;
}

// Must agree with `LocationEqual`: keys that compare equal need equal hashes, so a change to one
// comparison calls for the same change here.
std::size_t DocumentRegistry::LocationHash::operator()(const LocationKey& key) const {
    return std::hash<std::string>{}(key.window) * 31 + PathHash{}(key.path);
}

bool DocumentRegistry::LocationEqual::operator()(const LocationKey& a, const LocationKey& b) const {
    return a.window == b.window && paths_equal(a.path, b.path);
}

// Keeps one grant per window and path. A repeated call returns the existing id and generation, so
// handles already given to the window stay valid.
GrantSnapshot DocumentRegistry::grant_document(std::string_view window, const std::filesystem::path& path,
                                               DocumentSource source, DocumentPermissions permissions,
                                               bool path_exists) {
    std::lock_guard lock(mutex_);
    LocationKey location{std::string(window), path};
    if (auto it = locations_.find(location); it != locations_.end()) {
        if (auto grant = grants_.find(it->second); grant != grants_.end()) {
            DocumentGrant& existing = grant->second;
            // Source and permissions are replaced, not merged, so a later call can also take
            // rights away.
            existing.source = source;
            existing.can_read = permissions.can_read;
            existing.can_write = permissions.can_write;
            existing.can_manage = permissions.can_manage;
            // Once true, this stays true: a later grant as a new path (true || false) does not
            // make a known file count as never created.
            existing.path_exists = existing.path_exists || path_exists;
            return snapshot_grant(existing);
        }
    }
    DocumentGrant grant;
    grant.window_label = std::string(window);
    grant.document_id = new_uuid_v7();
    grant.path = path;
    grant.source = source;
    grant.can_read = permissions.can_read;
    grant.can_write = permissions.can_write;
    grant.can_manage = permissions.can_manage;
    grant.path_exists = path_exists;
    // Overwrites any location entry whose grant was not found above.
    locations_.insert_or_assign(std::move(location), grant.document_id);
    // Taken before the grant is moved into the map on the next step.
    GrantSnapshot snapshot = snapshot_grant(grant);
    grants_.emplace(grant.document_id, std::move(grant));
    return snapshot;
}

Result<GrantSnapshot> DocumentRegistry::authorize_document_path(std::string_view window,
                                                                const std::filesystem::path& path,
                                                                DocumentSource source,
                                                                DocumentPermissions permissions) {
    auto validated = validate_document_path(path);
    if (!validated) return validated.failure();
    return grant_document(window, *validated, source, permissions, true);
}

// The grant starts with `path_exists` false, so writes expect an unused name until
// `confirm_document_created` or another grant of the path sets it.
Result<GrantSnapshot> DocumentRegistry::grant_new_document_path(std::string_view window,
                                                                const std::filesystem::path& path,
                                                                DocumentSource source,
                                                                DocumentPermissions permissions) {
    auto validated = validate_new_document_path(path);
    if (!validated) return validated.failure();
    return grant_document(window, *validated, source, permissions, false);
}

// Id, window and generation must all match. The returned copy does not change when the grant is
// later altered or revoked.
Result<GrantSnapshot> DocumentRegistry::find_grant(std::string_view window, std::string_view document_id,
                                                   std::uint64_t generation) const {
    std::lock_guard lock(mutex_);
    auto it = grants_.find(std::string(document_id));
    if (it == grants_.end() || it->second.window_label != window || it->second.generation != generation) {
        return Failure{expired_authorization_error()};
    }
    return snapshot_grant(it->second);
}

// Works on a copy of the grant, so the disk checks hold no lock. Permission is tested before the
// disk is touched.
Result<GrantSnapshot> DocumentRegistry::authorize_document(std::string_view window, std::string_view document_id,
                                                           std::uint64_t generation, GrantOperation operation) {
    auto found = find_grant(window, document_id, generation);
    if (!found) return found;
    GrantSnapshot snapshot = std::move(*found);
    if (!has_permission(snapshot, operation)) return Failure{operation_not_allowed_error()};
    const bool writing = operation == GrantOperation::Write;
    // A file deleted or moved away while open would otherwise refuse every save of its text for
    // ever; writing it again where it was loses nothing.
    snapshot.file_gone = writing && snapshot.path_exists && nothing_at(snapshot.path);
    // A write to a path not yet created, or whose file is gone, needs a free name; every other
    // case needs the existing document. With a deleted file, a write therefore takes the first
    // branch and a read the second.
    auto validated = writing && (!snapshot.path_exists || snapshot.file_gone) ? validate_new_document_path(snapshot.path)
                                                                              : validate_document_path(snapshot.path);
    if (!validated) return validated.failure();
    // Catches a path that now resolves elsewhere. If the grant is for /a/b/new.md and /a/b has
    // become a link to /c, validation yields /c/new.md and the grant is treated as expired.
    if (!paths_equal(*validated, snapshot.path)) return Failure{expired_authorization_error()};
    return snapshot;
}

// Called after the first write of a new document, to turn its grant into one for an existing file.
// The path is copied under the lock and validated without it.
Result<GrantSnapshot> DocumentRegistry::confirm_document_created(std::string_view window, std::string_view document_id,
                                                                 std::uint64_t generation) {
    std::filesystem::path path;
    {
        std::lock_guard lock(mutex_);
        auto it = grants_.find(std::string(document_id));
        if (it == grants_.end() || it->second.window_label != window || it->second.generation != generation ||
            !it->second.can_write) {
            return Failure{expired_authorization_error()};
        }
        path = it->second.path;
    }
    auto validated = validate_document_path(path);
    if (!validated) return validated.failure();
    std::lock_guard lock(mutex_);
    auto it = grants_.find(std::string(document_id));
    // The grant may have been revoked while the lock was free, so the earlier iterator cannot be
    // reused and the id is looked up again.
    if (it == grants_.end()) return Failure{expired_authorization_error()};
    it->second.path = std::move(*validated);
    it->second.path_exists = true;
    return snapshot_grant(it->second);
}

// Moves a grant to the path the file already has after the rename; `new_path` is validated before
// anything changes, so a failure leaves the old binding intact. Callers must go on with the
// generation in the returned snapshot.
Result<GrantSnapshot> DocumentRegistry::rebind_grant_after_rename(std::string_view window,
                                                                  std::string_view document_id,
                                                                  std::uint64_t generation,
                                                                  const std::filesystem::path& new_path) {
    auto validated = validate_document_path(new_path);
    if (!validated) return validated.failure();
    std::lock_guard lock(mutex_);
    auto it = grants_.find(std::string(document_id));
    if (it == grants_.end() || it->second.window_label != window || it->second.generation != generation) {
        return Failure{expired_authorization_error()};
    }
    DocumentGrant& grant = it->second;
    // Kept because the old path is the key needed to erase the old location.
    std::filesystem::path old_path = std::move(grant.path);
    grant.path = std::move(*validated);
    grant.path_exists = true;
    // Stops at the maximum instead of wrapping round to 0.
    if (grant.generation != UINT64_MAX) ++grant.generation;
    // Erasing comes before inserting: if both paths compare equal, the reverse order would remove
    // the entry just written.
    locations_.erase(LocationKey{grant.window_label, old_path});
    locations_.insert_or_assign(LocationKey{grant.window_label, grant.path}, grant.document_id);
    return snapshot_grant(grant);
}

// Does nothing for an unknown id or one that belongs to another window.
void DocumentRegistry::revoke_document_grant(std::string_view window, std::string_view document_id) {
    std::lock_guard lock(mutex_);
    auto it = grants_.find(std::string(document_id));
    if (it == grants_.end() || it->second.window_label != window) return;
    // The location key is built from the grant, so this must come before the grant is erased.
    locations_.erase(LocationKey{it->second.window_label, it->second.path});
    grants_.erase(it);
}

// A result for an older generation is dropped without an error, so a read that finishes after a
// rename leaves the format as it was.
void DocumentRegistry::record_read_format(std::string_view window, std::string_view document_id,
                                          std::uint64_t generation, LineEnding line_ending,
                                          DocumentEncoding encoding) {
    std::lock_guard lock(mutex_);
    auto it = grants_.find(std::string(document_id));
    if (it == grants_.end() || it->second.window_label != window || it->second.generation != generation) return;
    it->second.read_format = ReadFormat{line_ending, encoding};
}

// Takes no generation, so the stamp is stored even if the grant was rebound meanwhile. An empty
// stamp replaces an earlier one.
void DocumentRegistry::record_disk_stamp(std::string_view window, std::string_view document_id,
                                         std::optional<DiskStamp> stamp) {
    std::lock_guard lock(mutex_);
    auto it = grants_.find(std::string(document_id));
    if (it == grants_.end() || it->second.window_label != window) return;
    it->second.disk_stamp = stamp;
}

std::size_t DocumentRegistry::grant_count() const {
    std::lock_guard lock(mutex_);
    return grants_.size();
}

}  // namespace vornalith
