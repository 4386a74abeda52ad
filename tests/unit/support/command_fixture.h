// A headless application on a private home with helpers that put jottas and local files on disk,
// track and grant them to a window, and record the events the commands emit.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "documents/registry/document_registry.h"
#include "storage/tracked_files.h"
#include "unit/storage/temp_home.h"

namespace vornalith::testing {

// Tests create a file with `jotta` or `local`, turn the returned grant into command arguments with
// `args`, and read what was emitted through `take_events`.
class FileCommandTest : public AppTest {
protected:
    // The base set-up comes first because the sink is installed on `app_`. The sink captures
    // `this`, so it must not be called once the fixture is gone.
    void SetUp() override {
        AppTest::SetUp();
        app_->set_event_sink([this](const std::string&, const std::string& name, const Json& payload) {
            std::lock_guard lock(events_mutex_);
            events_.push_back(name + " " + payload.dump());
        });
    }

    std::filesystem::path notes_root() const { return home_.paths().documents_dir.value() / "Vornalith"; }

    // A tracked file granted to `window`.
    GrantSnapshot tracked(const std::filesystem::path& path, const std::string& content, DocumentSource source,
                          const std::string& window = "main") {
        std::filesystem::create_directories(path.parent_path());
        // `write_file` gets a path relative to the home, so `path` must lie under it:
        // `<home>/projects/a.txt` is passed as `projects/a.txt`.
        home_.write_file(std::filesystem::relative(path, home_.home()).string(), content);
        EXPECT_EQ(upsert_tracked_file(*storage_, path, source), std::nullopt);
        auto grant = documents_->authorize_document_path(window, path, source, DocumentPermissions::for_source(source));
        EXPECT_TRUE(grant.ok());
        return *grant;
    }
    GrantSnapshot jotta(const std::string& name, const std::string& content = "text") {
        return tracked(notes_root() / name, content, DocumentSource::Jottas);
    }
    GrantSnapshot local(const std::string& name, const std::string& content = "text") {
        return tracked(home_.home() / "projects" / name, content, DocumentSource::Local);
    }

    // `extra` is a copy, so the caller's object stays unchanged; an id or generation already in it
    // is overwritten by the grant's.
    static Json args(const GrantSnapshot& grant, Json extra = Json::object()) {
        extra["documentId"] = grant.document_id;
        extra["documentGeneration"] = grant.generation;
        return extra;
    }

    // Empties the list as it returns it, so a second call yields only events recorded since the
    // first.
    std::vector<std::string> take_events() {
        std::lock_guard lock(events_mutex_);
        return std::exchange(events_, {});
    }

    std::mutex events_mutex_;
    // Each entry is the event name, a space and the payload as JSON, such as `saved {"a":1}`.
    std::vector<std::string> events_;
};

}  // namespace vornalith::testing
