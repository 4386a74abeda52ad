// suggest_name_for_file and the sample it reads.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>

#include "app/headless_app.h"
#include "app/setup.h"
#include "commands/naming/name_sample.h"

using namespace vornalith;
namespace fs = std::filesystem;

namespace {

// Checks that a name is suggested only for a document granted to the calling window, and that the
// sample read from a file is bounded, valid UTF-8 and never waits. Each test gets a fresh
// temporary root that holds its own files as well as the app's data, config and documents folders.
// The command tests write a file, have the registry grant it and pass the id and generation of
// that grant to the app; the sample tests call the reader on a path directly.
class NameSample : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "vornalith-naming-XXXXXX").string();
        // mkdtemp fills in the X's in place, hence the writable string; canonical then resolves
        // links in the temporary folder's own path.
        root_ = fs::canonical(::mkdtemp(pattern.data()));
        AppPaths paths;
        paths.home = root_;
        paths.data_dir = root_ / "data";
        paths.config_dir = root_ / "config";
        paths.documents_dir = root_ / "Documents";
        app_ = std::make_unique<HeadlessApp>(paths);
        auto error = setup_core(*app_);
        ASSERT_FALSE(error) << *error;
        documents_ = app_->states().try_get<DocumentRegistry>();
        // A failed assertion in SetUp keeps the test body from running, so the tests can use
        // documents_ without a null check.
        ASSERT_TRUE(documents_);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

    fs::path write(const std::string& name, const std::string& bytes) {
        fs::path path = root_ / name;
        // The temporary stream is closed at the end of this statement, so the bytes are written
        // out before a test reads the path.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    GrantSnapshot grant(const fs::path& path) {
        return documents_->grant_document("main", path, DocumentSource::Local,
                                          DocumentPermissions::for_source(DocumentSource::Local), true);
    }

    fs::path root_;
    std::unique_ptr<HeadlessApp> app_;
    std::shared_ptr<DocumentRegistry> documents_;
};

}  // namespace

TEST_F(NameSample, SuggestsANameForAGrantedDocument) {
    auto doc = grant(write("empty.md", ""));
    auto answer = app_->invoke("suggest_name_for_file", {{"documentId", doc.document_id}, {"documentGeneration", doc.generation}});
    ASSERT_TRUE(answer.ok) << answer.outcome.value().dump();
    const std::string name = answer.outcome.value();
    // An empty file still gets a name, and the suffix is .txt although the document is an .md
    // file.
    EXPECT_TRUE(std::regex_match(name, std::regex(R"(jotta-\d\d-[a-z]{3}-\d{4}-\d{4}\.txt)"))) << name;
}

TEST_F(NameSample, RefusesAStaleOrForeignGrant) {
    auto doc = grant(write("notes.md", "# Notes\n"));
    auto stale = app_->invoke("suggest_name_for_file",
                              {{"documentId", doc.document_id}, {"documentGeneration", doc.generation + 1}});
    EXPECT_FALSE(stale.ok);
    EXPECT_EQ(stale.outcome.value(), "Document authorization is invalid or expired.");
    // Id and generation are the current ones here; only the calling window differs from the "main"
    // that holds the grant.
    auto foreign = app_->invoke("suggest_name_for_file",
                                {{"documentId", doc.document_id}, {"documentGeneration", doc.generation}}, "other");
    EXPECT_FALSE(foreign.ok);

    // A jotta that no longer lies in the notes folder.
    fs::create_directories(root_ / "Documents" / "Vornalith");
    // The grant itself goes through although the file lies directly under root_; it is the command
    // that refuses it.
    auto stray = documents_->grant_document("main", write("stray.md", "# Stray\n"), DocumentSource::Jottas,
                                            DocumentPermissions::for_source(DocumentSource::Jottas), true);
    auto escaped = app_->invoke("suggest_name_for_file",
                                {{"documentId", stray.document_id}, {"documentGeneration", stray.generation}});
    EXPECT_FALSE(escaped.ok);
    EXPECT_EQ(escaped.outcome.value(), "Managed document escaped the authorized notes root.");
}

TEST_F(NameSample, ReadsAtMostTheFirst8192BytesAsValidUtf8) {
    EXPECT_EQ(commands::read_file_sample(write("big.txt", std::string(1 << 20, 'a'))).size(), 8192u);

    // A two-byte character cut at byte 8,192 and a stray invalid byte both become U+FFFD.
    std::string bytes = "\xff" + std::string(8190, 'b') + "\xc3\xa9";
    // The file has 1 + 8190 + 2 = 8193 bytes, so the cut leaves a lone 0xC3 at the end. The limit
    // counts bytes read: with two three-byte replacements the sample is 8196 bytes long.
    std::string sample = commands::read_file_sample(write("cut.txt", bytes));
    EXPECT_EQ(sample, "\xef\xbf\xbd" + std::string(8190, 'b') + "\xef\xbf\xbd");
}

TEST_F(NameSample, NeverFollowsLinksOrWaitsOnSpecialFiles) {
    fs::path target = write("target.txt", "secret");
    fs::create_symlink(target, root_ / "link.txt");
    // The target is readable, so an empty sample shows that the link was not followed.
    EXPECT_EQ(commands::read_file_sample(root_ / "link.txt"), "");

    fs::path fifo = root_ / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(commands::read_file_sample(fifo), "");  // would block forever without O_NONBLOCK

    EXPECT_EQ(commands::read_file_sample(root_), "");  // a directory
    EXPECT_EQ(commands::read_file_sample(root_ / "missing"), "");
}

TEST_F(NameSample, AnUnreadableFileGivesAnEmptySample) {
    if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
    fs::path locked = write("locked.txt", "# Hidden\n");
    fs::permissions(locked, fs::perms::none);
    EXPECT_EQ(commands::read_file_sample(locked), "");
}
