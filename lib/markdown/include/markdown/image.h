// Images beside a saved Markdown document, served to its preview only from the document's folder.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "text/result.h"

namespace vornalith::markdown {

inline constexpr std::uint64_t kImageSizeLimit = 25ull * 1024 * 1024;
inline constexpr std::size_t kImagesPerRender = 100;
inline constexpr std::uint64_t kImageBytesPerRender = 100ull * 1024 * 1024;

// Lower-case extensions of the image kinds the preview shows.
bool is_markdown_image_extension(std::string_view extension);

// What one render of a window may load: at most 100 distinct files and 100 MiB, each file counted
// once however often it is asked for (references that differ after "?" or "#", and a request of
// the previous render still on its way, name the same file). Shared by a window's image requests.
class ImageBudget {
public:
    // Books the file (device and inode) of the given size, or explains why it may not be loaded.
    std::optional<std::string> admit(dev_t device, ino_t inode, std::uint64_t size);

private:
    std::mutex mutex_;
    std::set<std::pair<dev_t, ino_t>> loaded_;
    std::uint64_t bytes_ = 0;
};

// Reads the image that `resource` (as written in the Markdown: relative, percent-encoded, perhaps with
// a query or fragment) names beside `document`. Symbolic links, paths leaving the document's folder
// and non-image files are refused; the file is opened without following links and checked after
// opening, so that a swap after the checks cannot change what is read.
Result<std::string> load_markdown_image(const std::filesystem::path& document, std::string_view resource,
                                        ImageBudget& budget);

}  // namespace vornalith::markdown
