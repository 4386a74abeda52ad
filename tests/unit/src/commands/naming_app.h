// A headless application on a private home, after the core set-up.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/setup.h"
#include "documents/registry/document_registry.h"
#include "headless/headless_app.h"

namespace vornalith::testing {

// Gives each test its own home directory and application. SetUp fills root_, app_ and documents_
// in that order, and each step needs the one before it.
class NamingApp : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the six X characters in place, so the pattern has to
        // be a mutable string.
        std::string pattern = (std::filesystem::temp_directory_path() / "vornalith-naming-XXXXXX").string();
        root_ = std::filesystem::canonical(::mkdtemp(pattern.data()));
        AppPaths paths;
        paths.home = root_;
        paths.data_dir = root_ / "data";
        paths.config_dir = root_ / "config";
        paths.documents_dir = root_ / "Documents";
        app_ = std::make_unique<HeadlessApp>(paths);
        // The registry is looked up after this call, and a set-up error stops the test before
        // documents_ is used.
        auto error = setup_core(*app_);
        ASSERT_FALSE(error) << *error;
        documents_ = app_->states().try_get<DocumentRegistry>();
        ASSERT_TRUE(documents_);
    }
    void TearDown() override {
        // With an error code remove_all reports failure without throwing, so a failed clean-up
        // does not fail the test.
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }

    std::filesystem::path write(const std::string& name, const std::string& bytes) {
        std::filesystem::path path = root_ / name;
        // The unnamed stream is closed at the end of this statement, so the bytes are in the file
        // before the path is returned.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    GrantSnapshot grant(const std::filesystem::path& path) {
        return documents_->grant_document("main", path, DocumentSource::Local,
                                          DocumentPermissions::for_source(DocumentSource::Local), true);
    }

    std::filesystem::path root_;
    std::unique_ptr<HeadlessApp> app_;
    std::shared_ptr<DocumentRegistry> documents_;
};

}  // namespace vornalith::testing
