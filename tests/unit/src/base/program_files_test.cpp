/*
 * Checks two helpers that locate the program's own files. Each search case builds a small file
 * tree under its own temporary root, so files left by one layout cannot satisfy the next, then
 * starts find_above in the program's folder and compares the path it returns. The last test checks
 * program_dir against the test binary that is running.
 */
#include <gtest/gtest.h>

#include "base/program_files.h"
#include "unit/support/temp_dir.h"

namespace vornalith {
namespace {

namespace fs = std::filesystem;

// Each layout: the files laid out under a temporary root, the program's folder, and where the
// extension is found (empty: nowhere).
TEST(ProgramFiles, PrivateFilesAreFoundAboveTheProgramInBuildTreeAndPrefix) {
    const fs::path extension = "lib/vornalith/web-extensions/vornalith-web-extension.so";
    struct Layout {
        const char* label;
        std::vector<const char*> files;
        const char* program_dir;
        const char* expected;
    };
    // Two layouts fix the less obvious rules. In "the nearest wins" both a/lib and a/b/lib hold
    // the extension, and a search from a/b/bin must stop at a/b. In the last layout the whole
    // folder chain exists, but only with other.so in it, so a match on folders alone would be
    // wrong.
    const Layout layouts[] = {
        {"installed prefix", {"usr/bin/vornalith", "usr/lib/vornalith/web-extensions/vornalith-web-extension.so"},
         "usr/bin", "usr/lib/vornalith/web-extensions/vornalith-web-extension.so"},
        {"build tree, two levels up", {"build/src/platform/vornalith", "build/lib/vornalith/web-extensions/vornalith-web-extension.so"},
         "build/src/platform", "build/lib/vornalith/web-extensions/vornalith-web-extension.so"},
        {"the nearest wins", {"a/lib/vornalith/web-extensions/vornalith-web-extension.so", "a/b/bin/vornalith",
                              "a/b/lib/vornalith/web-extensions/vornalith-web-extension.so"},
         "a/b/bin", "a/b/lib/vornalith/web-extensions/vornalith-web-extension.so"},
        {"moved without it", {"moved/vornalith", "other/lib/vornalith/web-extensions/vornalith-web-extension.so"},
         "moved", ""},
        {"the folder alone is not the file", {"p/bin/vornalith", "p/lib/vornalith/web-extensions/other.so"}, "p/bin", ""},
    };
    for (const auto& layout : layouts) {
        testing::TempDir root;
        for (const char* file : layout.files) {
            // The parents must exist before the file can be written. Laying out the program file
            // this way also creates the folder the search starts from.
            fs::create_directories((root.path() / file).parent_path());
            testing::write_bytes(root.path() / file, "x");
        }
        const auto found = find_above(root.path() / layout.program_dir, extension);
        if (*layout.expected) {
            EXPECT_EQ(found, std::optional<fs::path>(root.path() / layout.expected)) << layout.label;
        } else {
            EXPECT_EQ(found, std::nullopt) << layout.label;
        }
    }
}

TEST(ProgramFiles, ProgramDirIsTheRunningExecutablesFolder) {
    // This depends on the test binary being named unit_src_base, so renaming that build target
    // means changing this string too.
    EXPECT_TRUE(fs::exists(program_dir() / "unit_src_base"));
}

}  // namespace
}  // namespace vornalith
