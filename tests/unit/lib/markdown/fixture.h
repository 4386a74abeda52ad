// A temporary folder with a Markdown document in docs/ and files placed by each test.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace vornalith::markdown::testing_support {

// Owns a folder tree of its own for as long as the object lives, so tests can't see each other's
// files.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vornalith-md-XXXXXX").string();
        // mkdtemp replaces the six X characters in place, which is why it needs a writable string
        // and not a literal.
        root_ = mkdtemp(pattern.data());
        std::filesystem::create_directories(root_ / "docs");
        write("docs/note.md", "# note\n");
    }
    // Links are removed as links; their targets are not followed.
    ~TempFolder() { std::filesystem::remove_all(root_); }

    const std::filesystem::path& root() const { return root_; }
    std::filesystem::path document() const { return root_ / "docs" / "note.md"; }
    std::filesystem::path path(const std::string& relative) const { return root_ / relative; }

    void write(const std::string& relative, const std::string& bytes) const {
        std::filesystem::create_directories(path(relative).parent_path());
        // The temporary stream closes at the end of the statement, so the bytes can be read back
        // right after the call.
        std::ofstream(path(relative), std::ios::binary) << bytes;
    }
    // A sparse file of the given size.
    void sized(const std::string& relative, std::uintmax_t size) const {
        // resize_file works only on an existing file, so an empty one is made first.
        write(relative, "");
        std::filesystem::resize_file(path(relative), size);
    }
    // The target is stored as given, and a relative one is resolved from the folder of the link,
    // not from the root.
    void link(const std::string& relative, const std::string& target) const {
        std::filesystem::create_symlink(target, path(relative));
    }

private:
    std::filesystem::path root_;
};

}  // namespace vornalith::markdown::testing_support
