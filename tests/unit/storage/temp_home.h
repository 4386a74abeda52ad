// A private home for one test: its own data folder, Documents folder and database, removed at the end.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/setup.h"
#include "documents/registry/document_registry.h"
#include "headless/headless_app.h"
#include "storage/app_storage.h"

namespace vornalith::testing {

class TempHome {
public:
    TempHome() {
        // mkdtemp overwrites the six X in place, so the text must be a writable string that
        // outlives the call.
        std::string pattern = (std::filesystem::temp_directory_path() / "vornalith-test-XXXXXX").string();
        root_ = ::mkdtemp(pattern.data());
        // Resolves links in the temporary path, as with /tmp on macOS, so that paths built here
        // compare equal to resolved ones.
        root_ = std::filesystem::canonical(root_);
        paths_.home = root_ / "home";
        paths_.data_dir = paths_.home / ".local/share" / std::string(kAppIdentifier);
        paths_.config_dir = paths_.home / ".config" / std::string(kAppIdentifier);
        paths_.documents_dir = paths_.home / "Documents";
        // Only the home is created. The data folder stays absent, which the first-start test
        // relies on.
        std::filesystem::create_directories(paths_.home);
    }
    ~TempHome() {
        // With an error code the removal does not throw, as a destructor must not.
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    // The object owns its folder: a copy would delete it while the other was still in use.
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    const std::filesystem::path& root() const { return root_; }
    const std::filesystem::path& home() const { return paths_.home; }
    const AppPaths& paths() const { return paths_; }
    // Lets a test redirect a folder. Clean-up removes root_ alone, so anything placed elsewhere
    // stays behind.
    AppPaths& paths() { return paths_; }
    std::filesystem::path database() const { return paths_.data_dir / kDatabaseFileName; }

    // Writes `content` to `relative` under the home, creating folders; answers the path.
    std::filesystem::path write_file(const std::string& relative, const std::string& content = "x") const;

private:
    std::filesystem::path root_;
    AppPaths paths_;
};

// A headless application on a private home, after the core set-up.
class AppTest : public ::testing::Test {
protected:
    // setup_core registers the storage and the documents in the app, so they can be fetched only
    // afterwards. A failed assertion here keeps the test body from running, so tests may use both
    // pointers unchecked.
    void SetUp() override {
        app_ = std::make_unique<HeadlessApp>(home_.paths());
        auto error = setup_core(*app_);
        ASSERT_FALSE(error) << *error;
        storage_ = app_->states().try_get<AppStorage>();
        documents_ = app_->states().try_get<DocumentRegistry>();
        ASSERT_TRUE(storage_ && documents_);
    }

    HeadlessApp::Answer invoke(const std::string& command, Json args = Json::object(),
                               const std::string& window = "main") {
        return app_->invoke(command, std::move(args), window);
    }
    // The error sentence of a failed command (fails the test when the command succeeded).
    std::string error_of(const std::string& command, Json args = Json::object(), const std::string& window = "main") {
        auto answer = invoke(command, std::move(args), window);
        EXPECT_FALSE(answer.ok) << command << " answered " << answer.outcome.value().dump();
        // An outcome that is not a string comes back as JSON text, so a mismatch shows what was
        // answered.
        return answer.outcome.value().is_string() ? answer.outcome.value().get<std::string>() : answer.outcome.value().dump();
    }
    // On failure the test is marked failed but goes on, with the error as the returned value.
    Json value_of(const std::string& command, Json args = Json::object(), const std::string& window = "main") {
        auto answer = invoke(command, std::move(args), window);
        EXPECT_TRUE(answer.ok) << command << " failed: " << answer.outcome.value().dump();
        return answer.outcome.value();
    }

    // Declared first and so destroyed last: the app and the storage are gone before the folder is
    // deleted.
    TempHome home_;
    std::unique_ptr<HeadlessApp> app_;
    std::shared_ptr<AppStorage> storage_;
    std::shared_ptr<DocumentRegistry> documents_;
};

// Replaces an existing file. Binary mode keeps the size equal to content.size(), which size checks
// depend on. The path must be relative, since joining an absolute one would drop the home.
inline std::filesystem::path TempHome::write_file(const std::string& relative, const std::string& content) const {
    std::filesystem::path path = paths_.home / relative;
    std::filesystem::create_directories(path.parent_path());
    FILE* file = std::fopen(path.c_str(), "wb");
    std::fwrite(content.data(), 1, content.size(), file);
    std::fclose(file);
    return path;
}

}  // namespace vornalith::testing
