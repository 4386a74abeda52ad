// Which image references beside a document are served, and with which message the others fail.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "fixture.h"
#include "markdown/image.h"

namespace vornalith::markdown {
namespace {

using testing_support::TempFolder;

// The test framework builds a new fixture for each test, so links and large files made by one test
// never reach another.
class ImageTest : public testing::Test {
protected:
    void SetUp() override {
        folder.write("docs/a.png", "png-a");
        folder.write("docs/img/shot.webp", "webp");
        folder.write("docs/PHOTO.PNG", "upper");
        folder.write("docs/a b.png", "blank");
        folder.write("docs/a?.png", "question");
        folder.write("docs/100%.png", "percent");
        folder.write("docs/notes.txt", "text");
        folder.write("docs/noext", "none");
        // This file exists beside docs, so a refusal of it proves the folder boundary and not
        // merely a missing file.
        folder.write("outside.png", "outside");
    }

    Result<std::string> load(std::string_view reference) {
        // A new budget for each call keeps the count and byte limits out of tests that are about
        // paths.
        ImageBudget budget;
        return load_markdown_image(folder.document(), reference, budget);
    }

    TempFolder folder;
};

TEST_F(ImageTest, ServesReferencesInsideTheFolder) {
    // The query and fragment are cut off before percent decoding: a.png?v=2 loads a.png, but
    // a%3F.png finds the file with a real question mark. A percent sign without two hex digits
    // stands for itself, so 100%.png and 100%25.png reach the same file.
    const std::pair<const char*, const char*> cases[] = {
        {"a.png", "png-a"},        {"./a.png", "png-a"},       {"img/../a.png", "png-a"}, {"img/shot.webp", "webp"},
        {"PHOTO.PNG", "upper"},    {"a%20b.png", "blank"},     {"a.png?v=2", "png-a"},     {"a.png#top", "png-a"},
        {"a%3F.png", "question"},  {"100%.png", "percent"},   {"100%25.png", "percent"},
    };
    for (const auto& [reference, bytes] : cases) {
        auto image = load(reference);
        EXPECT_TRUE(image.ok()) << reference << ": " << image.error();
        // A failed load has no value to compare, and the remaining references should still run.
        if (!image.ok()) continue;
        EXPECT_EQ(image.value(), bytes) << reference;
    }
}

TEST_F(ImageTest, RefusesWithOneMessagePerRule) {
    // This link leaves the document folder and the next one stays inside it, which gives two
    // different messages: escaped for the first, symlink for the second.
    folder.link("docs/out.png", "../outside.png");
    folder.link("docs/inside.png", "a.png");
    // The linked folder leads back to the root, so outdir/outside.png holds no dots and yet
    // escapes.
    folder.link("docs/outdir", "..");
    // A folder with an image extension passes the name checks and must fail as not being a file.
    std::filesystem::create_directories(folder.path("docs/dir.png"));
    // Checks run on the decoded path, so %2Ftmp counts as absolute. The encoded zero byte is
    // refused for its character before the txt ending is judged, and %E2%80%AE is the
    // right-to-left override, which can make a name display in another order. With ?x.png nothing
    // is left once the query is cut, so it fails like the empty reference.
    const std::pair<const char*, const char*> cases[] = {
        {"../outside.png", "Markdown image escaped the document directory"},
        {"outdir/outside.png", "Markdown image escaped the document directory"},
        {"out.png", "Markdown image escaped the document directory"},
        {"inside.png", "Markdown image cannot be a symlink"},
        {"notes.txt", "Markdown preview only loads supported image files"},
        {"noext", "Markdown image has no supported extension"},
        {".png", "Markdown image has no supported extension"},
        {"img/..", "Markdown image has no supported extension"},
        {"%FF.png", "Markdown image path contains invalid percent encoding"},
        {"/tmp/a.png", "Markdown image path must be relative to the document"},
        {"%2Ftmp%2Fa.png", "Markdown image path must be relative to the document"},
        {"", "Markdown image path must be relative to the document"},
        {"?x.png", "Markdown image path must be relative to the document"},
        {"a.png%00.txt", "Markdown image path contains unsafe characters"},
        {"x%E2%80%AEgnp.png", "Markdown image path contains unsafe characters"},
        {"dir.png", "Markdown image path is not a file"},
    };
    for (const auto& [reference, message] : cases) {
        auto image = load(reference);
        EXPECT_FALSE(image.ok()) << reference;
        if (image.ok()) continue;
        EXPECT_EQ(image.error(), message) << reference;
    }
    auto missing = load("gone.png");
    ASSERT_FALSE(missing.ok());
    // The end of the message is the system's own text for a missing file.
    EXPECT_EQ(missing.error(), "Could not resolve Markdown image: No such file or directory");
}

TEST_F(ImageTest, SizeLimitIsTwentyFiveMebibytes) {
    // The limit itself is allowed and one byte more is refused. Sparse files keep this cheap on
    // disk.
    folder.sized("docs/exact.png", kImageSizeLimit);
    folder.sized("docs/over.png", kImageSizeLimit + 1);
    auto exact = load("exact.png");
    ASSERT_TRUE(exact.ok()) << exact.error();
    EXPECT_EQ(exact.value().size(), kImageSizeLimit);
    auto over = load("over.png");
    ASSERT_FALSE(over.ok());
    EXPECT_EQ(over.error(), "Markdown images are limited to 25 MB");
}

// The path of the document may pass through a link, unlike that of an image. It is resolved first,
// so the folder boundary is the real docs and a.png lies inside it.
TEST_F(ImageTest, DocumentReachedThroughALinkedFolderResolvesWhereItLies) {
    folder.link("alias", "docs");
    ImageBudget budget;
    auto image = load_markdown_image(folder.path("alias/note.md"), "a.png", budget);
    ASSERT_TRUE(image.ok()) << image.error();
    EXPECT_EQ(image.value(), "png-a");
}

TEST_F(ImageTest, DocumentProblemsAreReported) {
    ImageBudget budget;
    auto missing = load_markdown_image(folder.path("docs/gone.md"), "a.png", budget);
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error(), "Could not resolve Markdown document: No such file or directory");
    // The folder exists, so it resolves and fails only at the check for a regular file.
    auto folder_as_document = load_markdown_image(folder.path("docs"), "a.png", budget);
    ASSERT_FALSE(folder_as_document.ok());
    EXPECT_EQ(folder_as_document.error(), "Markdown document path is not a file");
}

// One budget is passed through a whole series of loads, the way a render with many images would
// use it. It recognises a file by where it lies, not by how the reference is written.
TEST_F(ImageTest, BudgetCountsEachFileOnceAndCapsCountAndBytes) {
    ImageBudget budget;
    ASSERT_TRUE(load_markdown_image(folder.document(), "a.png?v=1", budget).ok());
    ASSERT_TRUE(load_markdown_image(folder.document(), "./a.png#x", budget).ok());  // the same file again

    // Counting starts at 1 because a.png already takes one place: with the 99 new files the budget
    // holds exactly 100.
    for (std::size_t i = 1; i < kImagesPerRender; ++i) folder.write("docs/many/" + std::to_string(i) + ".gif", "g");
    for (std::size_t i = 1; i < kImagesPerRender; ++i) {
        // If the second reference to a.png had counted, the last of these loads would already
        // fail.
        ASSERT_TRUE(load_markdown_image(folder.document(), "many/" + std::to_string(i) + ".gif", budget).ok()) << i;
    }
    // The image is small and valid, so only the count can be the reason for the refusal.
    auto hundred_and_first = load_markdown_image(folder.document(), "img/shot.webp", budget);
    ASSERT_FALSE(hundred_and_first.ok());
    EXPECT_EQ(hundred_and_first.error(), "Markdown preview loads at most 100 images at a time.");

    // A second budget starts from zero, so the byte limit is reached with four files, far below
    // the count limit.
    ImageBudget bytes;
    for (int i = 0; i < 4; ++i) folder.sized("docs/big" + std::to_string(i) + ".png", kImageSizeLimit);
    // Four files at the size limit of 25 MB fill the 100 MB exactly, and the fourth must still
    // load.
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(load_markdown_image(folder.document(), "big" + std::to_string(i) + ".png", bytes).ok());
    ASSERT_TRUE(load_markdown_image(folder.document(), "big0.png", bytes).ok());  // repeats add nothing
    // After a full budget even the five bytes of a.png are too many, while the repeat above was
    // still served.
    auto past_bytes = load_markdown_image(folder.document(), "a.png", bytes);
    ASSERT_FALSE(past_bytes.ok());
    EXPECT_EQ(past_bytes.error(), "Markdown preview loads at most 100 MB of images at a time.");
}

}  // namespace
}  // namespace vornalith::markdown
