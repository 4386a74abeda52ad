#include "documents/io/atomic_writer.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "base/path_rules.h"
#include "documents/io/codecs.h"
#include "documents/io/file_names.h"
#include "documents/io/parallel_slices.h"
#include "documents/io/posix_file.h"

namespace vornalith {

namespace {

// Process-wide, never reset: every attempt to create a temporary file takes the next value.
std::atomic<std::uint64_t> temp_file_counter{0};

// Room in a temporary name for the leading dot, the dots around the process identifier and the
// counter, both at their widest, and ".tmp".
constexpr std::size_t kTempNameOverhead = 1 + 1 + 10 + 1 + 20 + 4;

// A target whose own name nearly fills NAME_MAX still gets a temporary name the file system can
// hold: the name is cut (at a character boundary) to what is left.
std::string temp_name_prefix(const std::filesystem::path& target) {
    std::string name = lossy_file_name(target);
    if (name.empty()) name = "file";
    if (name.size() + kTempNameOverhead > kMaxFileNameBytes) {
        std::size_t cut = kMaxFileNameBytes - kTempNameOverhead;
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
        name.resize(cut);
    }
    return "." + name + ".";
}

std::string with_crlf(std::string_view text) {
    std::string out(text.size() + static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')), '\0');
    char* w = out.data();
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p < end) {
        const auto* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
        const char* stop = lf ? lf : end;
        std::memcpy(w, p, static_cast<std::size_t>(stop - p));
        w += stop - p;
        if (!lf) break;
        *w++ = '\r';
        *w++ = '\n';
        p = lf + 1;
    }
    return out;
}

bool all_digits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The process that made a temporary file named ".<name>.<pid>.<counter>.tmp", with its
// ".<name>." part; none for any other name.
std::optional<std::pair<pid_t, std::string_view>> temp_file_owner(std::string_view name) {
    constexpr std::string_view suffix = ".tmp";
    if (!name.starts_with('.') || !name.ends_with(suffix)) return std::nullopt;
    std::string_view rest = name.substr(0, name.size() - suffix.size());
    const auto counter_dot = rest.rfind('.');
    if (counter_dot == std::string_view::npos || !all_digits(rest.substr(counter_dot + 1))) return std::nullopt;
    rest = rest.substr(0, counter_dot);
    const auto pid_dot = rest.rfind('.');
    if (pid_dot == std::string_view::npos || pid_dot == 0) return std::nullopt;
    const std::string_view digits = rest.substr(pid_dot + 1);
    pid_t pid = 0;
    if (!all_digits(digits) || std::from_chars(digits.data(), digits.data() + digits.size(), pid).ec != std::errc() ||
        pid <= 0) {
        return std::nullopt;
    }
    return std::pair{pid, name.substr(0, pid_dot + 1)};
}

// Removes the temporary files in `folder` (those starting with `prefix`, when given) whose process
// died mid-save. Nothing else would ever remove them, and each can be as large as its document.
// Files of live processes are left alone.
void remove_dead_temp_files_in(const std::filesystem::path& folder, std::optional<std::string_view> prefix) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    const pid_t self = ::getpid();
    while (const dirent* entry = ::readdir(dir)) {
        const auto owner = temp_file_owner(entry->d_name);
        if (!owner || owner->first == self || (prefix && owner->second != *prefix)) continue;
        if (::kill(owner->first, 0) == -1 && errno == ESRCH) ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
    ::closedir(dir);
}

// Windows-1252 is encoded piece by piece into a buffer that stays in the cache and written from
// there at `at`, instead of into a second copy of the whole document; the text was checked.
int write_windows1252_at(int fd, std::string_view text, off_t at) {
    constexpr std::size_t kPiece = 262'144;
    const auto buffer = std::make_unique_for_overwrite<char[]>(kPiece);
    while (!text.empty()) {
        std::size_t cut = std::min(kPiece, text.size());
        while (cut < text.size() && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
        const std::size_t size = encode_windows1252_into(text.substr(0, cut), buffer.get());
        if (int error = pwrite_all(fd, std::string_view(buffer.get(), size), at)) return error;
        at += static_cast<off_t>(size);
        text.remove_prefix(cut);
    }
    return 0;
}

// A large text is checked and encoded in slices on several threads. Every character is one byte in
// Windows-1252, so a slice's bytes start where the characters before it end, and each slice is
// written at its own place in the file.
struct Windows1252Slices {
    std::vector<std::size_t> starts;  // in the text, cut between characters, then its size
    std::vector<off_t> offsets;       // in the file
};

Result<Windows1252Slices> plan_windows1252(std::string_view text) {
    Windows1252Slices plan{utf8_slice_starts(text, slice_count_for(text.size())), {}};
    const std::size_t count = plan.starts.size() - 1;
    std::vector<std::optional<Result<std::size_t>>> sizes(count);
    run_slices(count, [&](std::size_t i) {
        sizes[i] = windows1252_encoded_size(text.substr(plan.starts[i], plan.starts[i + 1] - plan.starts[i]));
    });
    off_t offset = 0;
    for (const auto& size : sizes) {
        if (!*size) return size->failure();  // the first character that cannot be written, in text order
        plan.offsets.push_back(offset);
        offset += static_cast<off_t>(**size);
    }
    return plan;
}

int write_windows1252(int fd, std::string_view text, const Windows1252Slices& plan) {
    const std::size_t count = plan.offsets.size();
    std::vector<int> errors(count, 0);
    run_slices(count, [&](std::size_t i) {
        const std::string_view slice = text.substr(plan.starts[i], plan.starts[i + 1] - plan.starts[i]);
        errors[i] = write_windows1252_at(fd, slice, plan.offsets[i]);
    });
    for (int error : errors) {
        if (error) return error;
    }
    return 0;
}

Status write_through_temp_file(const std::filesystem::path& path, std::string_view text, LineEnding line_ending,
                               DocumentEncoding encoding, Placement placement) {
    std::string storage;
    std::function<int(int fd)> fill;
    if (encoding == DocumentEncoding::Windows1252) {
        if (line_ending == LineEnding::Crlf) storage = with_crlf(text);
        const std::string_view final_text = line_ending == LineEnding::Crlf ? std::string_view(storage) : text;
        auto plan = plan_windows1252(final_text);
        if (!plan) return plan.error();
        fill = [final_text, plan = std::move(plan).value()](int fd) { return write_windows1252(fd, final_text, plan); };
    } else {
        auto bytes = document_bytes(text, line_ending, encoding, storage);
        if (!bytes) return bytes.error();
        fill = [bytes = *bytes](int fd) { return write_all(fd, bytes); };
    }

    std::optional<mode_t> old_mode;
    struct stat info {};
    if (placement == Placement::Replace) {
        if (::stat(path.c_str(), &info) == 0) {
            if (!S_ISREG(info.st_mode)) return "Save target exists and is not a regular file.";
            old_mode = info.st_mode & 07777;
        } else if (errno != ENOENT) {
            return "Failed to inspect save target: " + errno_text(errno);
        }
    }
    return place_through_temp_file(path, fill, old_mode, placement);
}

}  // namespace

Result<std::string> encode_for_save(std::string_view text, DocumentEncoding encoding) {
    switch (encoding) {
    case DocumentEncoding::Utf8:
        return std::string(text);
    case DocumentEncoding::Utf8Bom:
        return "\xEF\xBB\xBF" + std::string(text);
    case DocumentEncoding::Utf16Le:
    case DocumentEncoding::Utf16Be: {
        const bool little_endian = encoding == DocumentEncoding::Utf16Le;
        std::string out = little_endian ? "\xFF\xFE" : "\xFE\xFF";
        append_utf16(text, little_endian, out);
        return out;
    }
    case DocumentEncoding::Windows1252:
        break;
    }
    return encode_windows1252(text);
}

Result<std::string_view> document_bytes(std::string_view text, LineEnding line_ending, DocumentEncoding encoding,
                                        std::string& storage) {
    std::string converted;
    if (line_ending == LineEnding::Crlf) converted = with_crlf(text);
    const std::string_view final_text = line_ending == LineEnding::Crlf ? std::string_view(converted) : text;
    if (encoding == DocumentEncoding::Utf8) {
        if (line_ending == LineEnding::Lf) return text;
        storage = std::move(converted);
        return std::string_view(storage);
    }
    auto encoded = encode_for_save(final_text, encoding);
    if (!encoded) return encoded.failure();
    storage = std::move(encoded).value();
    return std::string_view(storage);
}

std::filesystem::path temp_file_path(const std::filesystem::path& target, std::uint64_t counter) {
    return target.parent_path() /
           (temp_name_prefix(target) + std::to_string(::getpid()) + "." + std::to_string(counter) + ".tmp");
}

std::uint64_t peek_temp_file_counter() { return temp_file_counter.load(); }

Status place_through_temp_file(const std::filesystem::path& path, const std::function<int(int fd)>& fill,
                               std::optional<mode_t> mode, Placement placement) {
    if (placement == Placement::CreateNew) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) == 0) return "A file already exists at the new document path.";
        if (errno != ENOENT) return "Failed to inspect new document path: " + errno_text(errno);
    }
    const std::filesystem::path parent = path.parent_path();
    if (parent.empty()) return "Save path must have a parent directory.";
    std::error_code created;
    std::filesystem::create_directories(parent, created);
    if (created) return "Failed to create directory: " + created.message();

    remove_dead_temp_files_of(path);

    UniqueFd fd;
    std::filesystem::path temp;
    std::string cause = "could not allocate a unique temporary file";
    for (int attempt = 0; attempt < kTempFileAttempts; ++attempt) {
        temp = temp_file_path(path, temp_file_counter.fetch_add(1));
        fd = UniqueFd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
        if (fd) break;
        if (errno != EEXIST) {
            cause = errno_text(errno);
            break;
        }
    }
    if (!fd) return "Failed to create temp file: " + cause;

    auto abandon = [&](const std::string& prefix, int error) -> Status {
        fd.reset();
        ::unlink(temp.c_str());
        return prefix + errno_text(error);
    };
    if (int error = fill(fd.get())) return abandon("Failed to write temp file: ", error);
    if (mode && ::fchmod(fd.get(), *mode) != 0) return abandon("Failed to write temp file: ", errno);
    if (int error = fsync_retrying(fd.get())) return abandon("Failed to write temp file: ", error);
    if (int error = fd.close()) return abandon("Failed to write temp file: ", error);

    if (placement == Placement::Replace) {
        if (::rename(temp.c_str(), path.c_str()) != 0) return abandon("Failed to replace file: ", errno);
    } else {
        // link fails when the name exists, so a document that appeared meanwhile is never replaced.
        if (::link(temp.c_str(), path.c_str()) != 0) return abandon("Failed to create document: ", errno);
        ::unlink(temp.c_str());  // the document exists now; a leftover temp file is cleared by the next save
    }
    if (auto cause = sync_parent_directory(path)) return "Failed to sync save directory: " + *cause;
    return std::nullopt;
}

Status write_document_atomic(const std::filesystem::path& path, std::string_view text, LineEnding line_ending,
                             DocumentEncoding encoding) {
    return write_through_temp_file(path, text, line_ending, encoding, Placement::Replace);
}

Status create_new_document(const std::filesystem::path& path, std::string_view text, LineEnding line_ending,
                           DocumentEncoding encoding) {
    return write_through_temp_file(path, text, line_ending, encoding, Placement::CreateNew);
}

void remove_dead_temp_files(const std::filesystem::path& folder) { remove_dead_temp_files_in(folder, std::nullopt); }

void remove_dead_temp_files_of(const std::filesystem::path& document) {
    remove_dead_temp_files_in(document.parent_path(), temp_name_prefix(document));
}

Status sync_parent_directory(const std::filesystem::path& path) {
    const std::filesystem::path parent = path.parent_path();
    if (parent.empty()) return "save path has no parent";
    UniqueFd dir(::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir) return errno_text(errno);
    if (int error = fsync_retrying(dir.get())) return errno_text(error);
    return std::nullopt;
}

}  // namespace vornalith
