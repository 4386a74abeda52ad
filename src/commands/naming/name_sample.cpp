/*
 * Takes a short text sample from the start of a file. read_name_sample opens the path held in the
 * grant it obtained, so a refused grant leaves the file untouched.
 */
#include "commands/naming/name_sample.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "documents/registry/document_access.h"
#include "text/unicode.h"

namespace vornalith::commands {

namespace {

std::string read_prefix(int fd) {
    std::string bytes(kNameSampleBytes, '\0');
    std::size_t filled = 0;
    // One read may return fewer bytes than asked for, so reading goes on at `filled` until the
    // buffer is full, the file ends or an error stops it; only EINTR is retried.
    while (filled < bytes.size()) {
        ssize_t n = ::read(fd, bytes.data() + filled, bytes.size() - filled);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        filled += static_cast<std::size_t>(n);
    }
    bytes.resize(filled);
    return bytes;
}

}  // namespace

std::string read_file_sample(const std::filesystem::path& path) {
    // O_NONBLOCK keeps the open of a FIFO without a writer from waiting. The type is checked on
    // the open descriptor, so the file that is checked is the file that is read.
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return {};
    std::string bytes;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) bytes = read_prefix(fd);
    ::close(fd);
    // The byte limit can cut the last character in two, so the conversion has to come after the
    // read even for a file that is valid UTF-8.
    return text::to_valid_utf8(bytes);
}

Result<std::string> read_name_sample(const AppPaths& paths, const AppStorage& storage, DocumentRegistry& documents,
                                     std::string_view window, std::string_view document_id, std::uint64_t generation) {
    auto grant =
        authorize_document_access(paths, storage, documents, window, document_id, generation, GrantOperation::Read);
    if (!grant) return grant.failure();
    return read_file_sample(grant->path);
}

}  // namespace vornalith::commands
