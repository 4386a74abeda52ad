// The autosave entry's bookkeeping: generations, failures, requests and bindings.
#include "unit/support/autosave_harness.h"

namespace vornalith::testing {
namespace {

// Drives the registry directly, with no application, page or worker, so each change of an entry
// comes from a call in the test.
class RegistryTest : public ::testing::Test {
protected:
    std::shared_ptr<FakeClock> clock_ = std::make_shared<FakeClock>();
    // The registry shares the test's clock, so advancing clock_ moves the times it records. clock_
    // is declared first because members are initialised in that order.
    AutosaveRegistry registry_{clock_};

    void untitled(const std::string& label = "main") {
        registry_.activate_untitled(label, "auto", LineEnding::Lf, DocumentEncoding::Utf8);
    }
};

TEST_F(RegistryTest, ActivatingAnUntitledBufferKeepsAJottaEntryButReplacesALocalOne) {
    untitled();
    registry_.note_content_changed("main", 4);
    // The entry is still a jotta, so this second activation keeps generation 4 and does not take
    // over the "python" hint.
    registry_.activate_untitled("main", "python", LineEnding::Crlf, DocumentEncoding::Utf16Le);
    EXPECT_EQ(registry_.entry("main")->latest_generation, 4u);
    EXPECT_EQ(registry_.entry("main")->language_hint, "auto");

    registry_.bind_autosave_document("main", "/n/a.txt", DocumentSource::Local, "auto", "id", 1, LineEnding::Lf,
                                     DocumentEncoding::Utf8);
    registry_.begin_close_request("main");  // refused for a local file: the counter stays at 1
    // The entry is now bound to a local file, so the same call replaces it: the path is gone, the
    // source is Jottas again and the line ending is the new one.
    registry_.activate_untitled("main", "python", LineEnding::Crlf, DocumentEncoding::Utf16Le);
    const auto entry = registry_.entry("main");
    EXPECT_FALSE(entry->bound_path);
    EXPECT_EQ(entry->source, DocumentSource::Jottas);
    EXPECT_EQ(entry->line_ending, LineEnding::Crlf);
    EXPECT_EQ(entry->next_request_id, 1u);
    EXPECT_TRUE(registry_.active_document_uses_crlf("main"));
    // A label without an entry answers false rather than failing.
    EXPECT_FALSE(registry_.active_document_uses_crlf("nobody"));
}

TEST_F(RegistryTest, GenerationsOnlyRiseAndFailuresLastUntilANewerChangeOrSave) {
    untitled();
    registry_.note_content_changed("main", 5);
    // Copies the time out of the entry, to compare it with the one recorded 10 ms later.
    const MonoTime first_change = *registry_.entry("main")->last_change_at;
    clock_->advance(10ms);
    // Generation 3 arrives after 5: the latest stays 5, but the time of change still moves on, so
    // the idle period starts again.
    registry_.note_content_changed("main", 3);
    EXPECT_EQ(registry_.entry("main")->latest_generation, 5u);
    EXPECT_GT(*registry_.entry("main")->last_change_at, first_change);

    registry_.record_autosave_failure("main", 5, "disk full");
    // Reporting generation 5 again is no newer than the failed 5, so the failure stays and the
    // same text is not tried again.
    registry_.note_content_changed("main", 5);
    EXPECT_EQ(registry_.entry("main")->failed_generation, 5u);
    // A save of generation 4 says nothing about the failed 5, so the message stays; the save of 5
    // below clears it.
    registry_.mark_autosave_saved("main", 4);
    EXPECT_EQ(registry_.entry("main")->failure_message, "disk full");
    registry_.mark_autosave_saved("main", 5);
    EXPECT_FALSE(registry_.entry("main")->failed_generation);

    registry_.record_autosave_failure("main", 5, "disk full");
    // 6 is newer than the failed 5 and clears the failure. The entry is dirty because 6 is ahead
    // of the saved 5.
    registry_.note_content_changed("main", 6);
    EXPECT_FALSE(registry_.entry("main")->failure_message);
    EXPECT_TRUE(registry_.entry("main")->dirty());
}

TEST_F(RegistryTest, ARequestIsCurrentUntilItEnds) {
    using End = void (*)(AutosaveRegistry&);
    // Lambdas that capture nothing convert to plain function pointers, so the three endings fit
    // one table type and receive the registry as an argument.
    const std::vector<std::pair<const char*, End>> endings = {
        {"saved", [](AutosaveRegistry& r) { r.mark_autosave_saved("main", 1); }},
        {"failed", [](AutosaveRegistry& r) { r.record_autosave_failure("main", 1, "no"); }},
        {"cleared", [](AutosaveRegistry& r) { r.clear_autosave_request("main"); }},
    };
    for (const auto& [name, end] : endings) {
        untitled();
        registry_.note_content_changed("main", 1);
        const auto id = registry_.begin_close_request("main");
        EXPECT_TRUE(id) << name;
        // EXPECT does not stop the test, so an empty id must not be dereferenced; the remaining
        // endings still run.
        if (id) {
            EXPECT_TRUE(registry_.request_is_current("main", *id)) << name;
            end(registry_);
            EXPECT_FALSE(registry_.request_is_current("main", *id)) << name;
            EXPECT_FALSE(registry_.entry("main")->request_pending) << name;
        }
        // Activating an untitled buffer keeps an existing jotta entry, so each round needs the old
        // one removed. After "saved", for example, generation 1 would already count as saved and
        // the next round would start with nothing dirty.
        registry_.remove_autosave_entry("main");
    }
    untitled();
    registry_.note_content_changed("main", 1);
    const auto first = registry_.begin_close_request("main");
    // Beginning again without ending the first request replaces it: the ids run 1, then 2, and an
    // answer to 1 is no longer accepted.
    const auto second = registry_.begin_close_request("main");
    EXPECT_EQ(*second, *first + 1);
    EXPECT_FALSE(registry_.request_is_current("main", *first));
}

TEST_F(RegistryTest, BindingASavedDocumentKeepsEditsReportedDuringTheSave) {
    untitled();
    registry_.note_content_changed("main", 3);
    registry_.note_content_changed("main", 4);  // reported while the save of generation 3 ran
    // The closing argument 3 is the generation that was written. The entry is at 4, so binding
    // must record 3 as saved and keep 4 as the latest, or the edit made during the save would look
    // saved.
    registry_.bind_autosave_document("main", "/n/a.txt", DocumentSource::Jottas, "auto", "id", 1, LineEnding::Lf,
                                     DocumentEncoding::Utf8, 3);
    auto entry = registry_.entry("main");
    EXPECT_EQ(entry->saved_generation, 3u);
    EXPECT_EQ(entry->latest_generation, 4u);
    // The time of change must survive as well, since the idle time of the unsaved edit is measured
    // from it.
    EXPECT_TRUE(entry->last_change_at);

    // Activating another document starts its counters anew.
    registry_.bind_autosave_document("main", "/n/b.txt", DocumentSource::Jottas, "auto", "id2", 1, LineEnding::Lf,
                                     DocumentEncoding::Utf8);
    entry = registry_.entry("main");
    EXPECT_EQ(entry->latest_generation, 0u);
    // Without a saved generation passed in, both counters start at 0, so the new document is not
    // dirty.
    EXPECT_FALSE(entry->dirty());
}

TEST_F(RegistryTest, RenamesAndDeletesFollowOnlyTheBoundDocument) {
    registry_.bind_autosave_document("main", "/n/a.txt", DocumentSource::Jottas, "auto", "id", 1, LineEnding::Lf,
                                     DocumentEncoding::Utf8);
    // The document id decides, not the window: "other" is not what "main" is bound to, so the path
    // stays.
    registry_.rebind_autosave_after_rename("main", "other", "/n/x.txt", 2);
    EXPECT_EQ(registry_.entry("main")->bound_path, std::filesystem::path("/n/a.txt"));
    registry_.rebind_autosave_after_rename("main", "id", "/n/b.txt", 2);
    EXPECT_EQ(registry_.entry("main")->bound_path, std::filesystem::path("/n/b.txt"));
    // A matching rename moves the path and the document's generation together, here from 1 to 2.
    EXPECT_EQ(registry_.entry("main")->bound_generation, 2u);

    registry_.unbind_document("main", "other");
    EXPECT_TRUE(registry_.entry("main"));
    // A matching id removes the whole entry, not just its path.
    registry_.unbind_document("main", "id");
    EXPECT_FALSE(registry_.entry("main"));
}

}  // namespace
}  // namespace vornalith::testing
