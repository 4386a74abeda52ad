/*
 * Loads an image that a Markdown document refers to by relative path, provided it lies in the
 * document's folder or below. `load_markdown_image` first judges the reference as text, then the
 * resolved path, and finally the opened file itself. The later checks use the descriptor, so they
 * describe the very file that `read_limited` reads. An `ImageBudget` passed in by the caller
 * carries the count and total size from one load to the next, under its own lock.
 */
#include "markdown/image.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "file_paths.h"
#include "markdown/url.h"
#include "text/unicode.h"

namespace vornalith::markdown {

namespace fs = std::filesystem;

namespace {

// Lower case, because the comparison is exact; callers here fold the name with `lower_extension`
// first.
constexpr std::array<std::string_view, 9> kImageExtensions = {"avif", "bmp", "gif", "ico", "jpeg",
                                                              "jpg",  "png", "svg", "webp"};

// `size` is just a hint for the reservation: the file may grow after it was measured, so the limit
// is tested again after each chunk. The result can pass the limit by at most one 64 KiB buffer
// before the read is given up. The descriptor stays the caller's to close.
Result<std::string> read_limited(int fd, std::uint64_t size) {
    std::string bytes;
    bytes.reserve(size);
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            // A signal interrupted the call before any data arrived, so the read is simply
            // repeated.
            if (errno == EINTR) continue;
            return Failure{"Could not read Markdown image: " + system_error_text(errno)};
        }
        if (n == 0) return bytes;
        bytes.append(buffer, static_cast<std::size_t>(n));
        if (bytes.size() > kImageSizeLimit) return Failure{"Markdown image exceeded the size limit while reading"};
    }
}

}  // namespace

bool is_markdown_image_extension(std::string_view extension) {
    for (std::string_view known : kImageExtensions) {
        if (extension == known) return true;
    }
    return false;
}

// Answers nothing when the image may load, else the message to show. Files are told apart by
// device and inode, so one image used many times, or under two names, is charged once. A refusal
// changes neither total: with 98 MB admitted against the stated 100 MB, a 3 MB image is refused
// but a later 2 MB one still fits.
std::optional<std::string> ImageBudget::admit(dev_t device, ino_t inode, std::uint64_t size) {
    std::lock_guard lock(mutex_);
    if (loaded_.count({device, inode})) return std::nullopt;
    if (loaded_.size() >= kImagesPerRender) return "Markdown preview loads at most 100 images at a time.";
    if (bytes_ + size > kImageBytesPerRender) return "Markdown preview loads at most 100 MB of images at a time.";
    loaded_.insert({device, inode});
    bytes_ += size;
    return std::nullopt;
}

Result<std::string> load_markdown_image(const fs::path& document, std::string_view resource, ImageBudget& budget) {
    auto canonical_document = canonical_path(document, "Could not resolve Markdown document: ");
    if (!canonical_document) return canonical_document.failure();
    const fs::path& doc = canonical_document.value();
    struct stat info {};
    if (::stat(doc.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return Failure{"Markdown document path is not a file"};

    // The query and fragment are cut before decoding, so an escaped "?" stays part of the name:
    // "a%3Fb.png?x=1" becomes "a?b.png".
    const std::string_view reference = resource.substr(0, resource.find_first_of("?#"));
    const std::string decoded = percent_decode(reference);
    if (!text::is_valid_utf8(decoded)) return Failure{"Markdown image path contains invalid percent encoding"};
    // A NUL would cut the path short in the system calls; the rest could disguise the name.
    if (has_unsafe_display_characters(decoded)) return Failure{"Markdown image path contains unsafe characters"};
    // Tested after decoding so that "%2F" at the front counts too. Joining an absolute path to
    // `dir` would discard `dir` altogether.
    if (decoded.empty() || decoded[0] == '/') return Failure{"Markdown image path must be relative to the document"};

    const std::string extension = lower_extension(decoded);
    if (extension.empty()) return Failure{"Markdown image has no supported extension"};
    if (!is_markdown_image_extension(extension)) return Failure{"Markdown preview only loads supported image files"};

    const fs::path dir = doc.parent_path();
    if (dir.empty() || dir == doc) return Failure{"Markdown document has no parent directory"};
    const fs::path joined = dir / decoded;
    auto canonical_image = canonical_path(joined, "Could not resolve Markdown image: ");
    if (!canonical_image) return canonical_image.failure();
    const fs::path& image = canonical_image.value();
    // `is_within` also accepts the folder itself, hence the second test. Since ".." and links are
    // resolved by now, "../x.png" fails here.
    if (!is_within(dir, image) || image == dir) return Failure{"Markdown image escaped the document directory"};

    // Uses the unresolved path, because in the canonical one a final link has already been
    // replaced by its target. A linked folder on the way is tolerated as long as the result stays
    // inside `dir`.
    if (::lstat(joined.c_str(), &info) != 0)
        return Failure{"Could not inspect Markdown image: " + system_error_text(errno)};
    if (S_ISLNK(info.st_mode)) return Failure{"Markdown image cannot be a symlink"};
    // Judges the name that will be opened, not the one written in the Markdown.
    if (!is_markdown_image_extension(lower_extension(image.native()))) {
        return Failure{"Markdown preview only loads supported image files"};
    }

    const FileHandle file = open_beneath(dir, image);
    if (!file.valid()) {
        if (errno == ELOOP) return Failure{"Markdown image cannot be a symlink"};
        return Failure{"Could not open Markdown image: " + system_error_text(errno)};
    }
    // From here on `info` describes the open file, whatever the path may name by now.
    if (::fstat(file.get(), &info) != 0)
        return Failure{"Could not inspect Markdown image: " + system_error_text(errno)};
    if (!S_ISREG(info.st_mode)) return Failure{"Markdown image path is not a file"};
    const auto size = static_cast<std::uint64_t>(info.st_size);
    if (size > kImageSizeLimit) return Failure{"Markdown images are limited to 25 MB"};
    // Charged after the other checks, so a file refused by them uses up no allowance. If the read
    // then fails, the charge remains.
    if (auto refused = budget.admit(info.st_dev, info.st_ino, size)) return Failure{std::move(*refused)};
    return read_limited(file.get(), size);
}

}  // namespace vornalith::markdown
