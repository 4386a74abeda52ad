// Submitted text reaching the disk: new jottas, rewrites, races for one buffer, renames while a
// writer waits, and edits that arrive while a save runs.
#include <fstream>
#include <future>
#include <set>

#include "unit/support/autosave_harness.h"
#include "documents/io/disk_stamp.h"
#include "langnaming/langnaming.h"
#include "saving/submission.h"

namespace vornalith::testing {
namespace {

// The tests below play the page themselves. They raise a request with start_request() and answer
// it through invoke(), so they choose when the text arrives and can hold a lock meanwhile.
class SubmissionTest : public AutosaveTest {
protected:
    // A request the worker would send now, without waiting for the schedule.
    std::uint64_t start_request() {
        // With the page's answers off during the pass, the request stays open and the test can
        // answer it itself. They are switched on again so that later worker runs get their text
        // from the page.
        clock_->advance(2000ms);
        set_page_answers(false);
        pass();
        set_page_answers(true);
        auto requests = events("autosave://request-content");
        EXPECT_FALSE(requests.empty());
        // A fatal ASSERT_ needs a function returning void, so this helper reports a missing
        // request with EXPECT_ and falls back to 0.
        return requests.empty() ? 0 : requests.back().payload["requestId"].get<std::uint64_t>();
    }
};

// The first autosave creates the file and binds the entry to it. The second has to find that
// binding, or it would create another jotta.
TEST_F(SubmissionTest, AnUntitledBufferBecomesOneJottaAndLaterTextRewritesIt) {
    const auto path = autosaved_jotta("{\"invoice\": 1}");
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(read(path), "{\"invoice\": 1}");

    const auto created = events("autosave://document-created");
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0].payload["path"], path.string());
    EXPECT_EQ(created[0].payload["documentGeneration"], 1);
    EXPECT_EQ(created[0].payload["detectedLanguage"], "json");
    const auto entry = registry_->entry("main");
    EXPECT_EQ(entry->bound_path, path);
    EXPECT_EQ(entry->bound_document_id, created[0].payload["documentId"].get<std::string>());
    EXPECT_FALSE(entry->dirty());

    type("{\"invoice\": 2}");
    run_worker_for(2000ms);
    // Comparing the whole list shows both that the path is unchanged and that no second file
    // appeared beside it.
    EXPECT_EQ(jottas(), std::vector{path});
    EXPECT_EQ(read(path), "{\"invoice\": 2}");
    EXPECT_EQ(events("autosave://document-created").size(), 1u);
}

TEST_F(SubmissionTest, AJottaChangedByAnotherProgramIsNotOverwrittenAndThePageIsToldOnce) {
    const auto path = autosaved_jotta("mine");
    ASSERT_FALSE(path.empty());
    type("mine, edited");
    run_worker_for(2000ms);
    ASSERT_EQ(read(path), "mine, edited") << "our own autosave is no external change";

    // The temporary stream closes at the end of this statement, so the foreign text is on disk
    // before the worker next looks at the file.
    std::ofstream(path, std::ios::trunc) << "written by another program";
    // The clash comes to light when autosave tries to write, so the buffer needs new text before
    // the worker has a reason to touch the file.
    type("mine, edited again");
    run_worker_for(2000ms);
    EXPECT_EQ(read(path), "written by another program");
    const auto told = events("autosave://external-change");
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].payload["message"], kChangedOnDisk);

    // Autosave of that document has stopped: no more requests, no second notice.
    const auto requests = request_count();
    type("and more");
    // Elsewhere 2000ms is enough for a save. Waiting six times as long shows that autosave has
    // stopped and is not merely late.
    run_worker_for(12000ms);
    EXPECT_EQ(request_count(), requests);
    EXPECT_EQ(events("autosave://external-change").size(), 1u);
    EXPECT_EQ(read(path), "written by another program");
    EXPECT_TRUE(registry_->entry("main")->dirty()) << "the editor keeps its text as unsaved";
}

TEST_F(SubmissionTest, StaleRequestsAndEmptyBuffersWriteNothing) {
    activate_untitled();
    type("");
    const auto id = start_request();
    // The identifier id + 7 belongs to no request. The command still answers ok, so the entry and
    // the disk have to show that the text was ignored.
    EXPECT_TRUE(invoke("autosave_submit_content", {{"requestId", id + 7}, {"generation", 1}, {"content", "x"}}).ok);
    EXPECT_TRUE(registry_->entry("main")->request_pending) << "an unknown identifier ended the request";

    // Empty text for an untitled buffer settles the request and clears the dirty state without
    // creating a file.
    EXPECT_TRUE(invoke("autosave_submit_content", {{"requestId", id}, {"generation", 1}, {"content", ""}}).ok);
    EXPECT_FALSE(registry_->entry("main")->dirty());
    // A second answer to the same request is no longer current.
    EXPECT_TRUE(invoke("autosave_submit_content", {{"requestId", id}, {"generation", 1}, {"content", "late"}}).ok);
    // This one check covers all three submissions: "x" under the wrong identifier, the empty text,
    // and "late" after the request had ended.
    EXPECT_TRUE(jottas().empty());
}

// Two saves and two submissions compete for the same unbound buffer. Whichever comes first creates
// the jotta, and the others have to settle on it.
TEST_F(SubmissionTest, RacingSavesAndSubmissionsMakeExactlyOneJotta) {
    for (int round = 0; round < 5; ++round) {
        // A new window in each round gives the racers a buffer that has no file yet, while the
        // jottas of earlier rounds stay on disk.
        const std::string window = "w" + std::to_string(round);
        app_->add_window(window);
        activate_untitled(window);
        type("race " + std::to_string(round), window);
        clock_->advance(2000ms);
        set_page_answers(false);
        pass();
        const auto id = events("autosave://request-content").back().payload["requestId"].get<std::uint64_t>();

        // A future from std::async waits in its destructor. If an assertion below leaves the test
        // early, the remaining threads still finish before the window and id they refer to go
        // away.
        std::vector<std::future<HeadlessApp::Answer>> racers;
        for (int i = 0; i < 4; ++i) {
            // The loop variable is captured by copy because it changes while the threads start.
            // Even values save and odd values submit.
            racers.push_back(std::async(std::launch::async, [&, i] {
                if (i % 2 == 0) {
                    return invoke("save_untitled_jotta", {{"content", "race text"}, {"languageHint", "text"}}, window);
                }
                return invoke("autosave_submit_content",
                              {{"requestId", id}, {"generation", 1}, {"content", "race text"}}, window);
            }));
        }
        std::set<std::string> document_ids;
        for (auto& racer : racers) {
            auto answer = racer.get();
            ASSERT_TRUE(answer.ok) << answer.outcome.value().dump();
            // Answers that are not objects carry no documentId and are passed over. Equal ids
            // collapse in the set, so a size of 1 means the saves named one document.
            if (answer.outcome.value().is_object()) document_ids.insert(answer.outcome.value()["documentId"]);
        }
        EXPECT_EQ(document_ids.size(), 1u);
        // The count adds up over the rounds: after round 2 there must be three files, one for each
        // window so far.
        EXPECT_EQ(jottas().size(), static_cast<std::size_t>(round + 1));
    }
}

TEST_F(SubmissionTest, ARenameWhileTheWriterWaitsIsFollowed) {
    const auto old_path = autosaved_jotta("before");
    ASSERT_FALSE(old_path.empty());
    // A copy taken before the race supplies the document id for both rebind calls below.
    const auto entry = *registry_->entry("main");

    type("after");
    const auto id = start_request();
    // The rename holds the old path's lock; the submission queues behind it.
    auto old_lock = saves_->save_lock_for_path(old_path);
    // The test holds one reference to the lock. The loop below waits for a second, the sign that
    // the submission has fetched the old path's lock, and this guard keeps it from getting any
    // further.
    SaveGuard held(*old_lock);
    auto submitted = std::async(std::launch::async, [&] {
        return invoke("autosave_submit_content", {{"requestId", id}, {"generation", 2}, {"content", "after"}});
    });
    while (old_lock.use_count() < 2) std::this_thread::sleep_for(1ms);  // the writer is waiting

    const auto new_path = notes() / "renamed.txt";
    // The file, the document grant and the autosave entry all move before the unlock. A writer
    // released earlier could still find the old path and create that file again.
    std::filesystem::rename(old_path, new_path);
    auto moved = documents_->rebind_grant_after_rename("main", *entry.bound_document_id, 1, new_path);
    ASSERT_TRUE(moved.ok()) << moved.error();
    // The registry takes the path and generation that the grant returned, so both sides agree on
    // the document after the move.
    registry_->rebind_autosave_after_rename("main", *entry.bound_document_id, moved->path, moved->generation);
    // The guard has to go before get(): the submission waits for this lock, and get() waits for
    // the submission.
    held.unlock();

    auto answer = submitted.get();
    ASSERT_TRUE(answer.ok) << answer.outcome.value().dump();
    // A write to the path looked up before the wait would have brought the old file back.
    EXPECT_FALSE(std::filesystem::exists(old_path));
    EXPECT_EQ(read(new_path), "after");
    EXPECT_FALSE(registry_->entry("main")->dirty());
}

TEST_F(SubmissionTest, EditsReportedWhileASaveRunsAreStillWritten) {
    activate_untitled();
    type("version one");
    // The save starts with the page's text at generation 1 and waits behind the buffer's lock.
    auto untitled_lock = saves_->save_lock_for_untitled("main");
    // Holding the buffer's lock stops the save after it was given its text and before it can
    // write, which leaves room for the next edit.
    SaveGuard held(*untitled_lock);
    auto saved = std::async(std::launch::async, [&] {
        return invoke("save_untitled_jotta", {{"content", "version one"}, {"languageHint", "text"}});
    });
    while (untitled_lock.use_count() < 2) std::this_thread::sleep_for(1ms);
    type("version two");  // generation 2, while the save runs
    held.unlock();
    auto answer = saved.get();
    ASSERT_TRUE(answer.ok) << answer.outcome.value().dump();
    ASSERT_EQ(jottas().size(), 1u);
    // The save writes the text it was called with, not what was typed meanwhile.
    EXPECT_EQ(read(jottas()[0]), "version one");

    const auto entry = registry_->entry("main");
    // The save covered generation 1 and the latest is 2, so the entry must stay dirty. If the save
    // marked it clean, the worker would have no reason to write "version two".
    EXPECT_TRUE(entry->dirty());
    EXPECT_EQ(entry->latest_generation, 2u);
    run_worker_for(2000ms);
    EXPECT_EQ(read(jottas()[0]), "version two");
}

TEST_F(SubmissionTest, ASaveAsThatLandsWhileAutosaveCreatesTheJottaKeepsItsBinding) {
    const std::string text = "{\"invoice\": 1}";
    activate_untitled();
    type(text);
    const auto id = start_request();
    // The submission holds the buffer's lock and waits for the lock of the jotta it is creating.
    std::filesystem::create_directories(notes());
    // The name is worked out from the same text that is submitted below. With another text this
    // would be the lock of another path, and the wait for a second reference would not end.
    auto jotta_lock = saves_->save_lock_for_path(notes() / langnaming::suggest_file_name(text, "auto").file_name);
    SaveGuard held(*jotta_lock);
    auto submitted = std::async(std::launch::async, [&] {
        return invoke("autosave_submit_content", {{"requestId", id}, {"generation", 1}, {"content", text}});
    });
    while (jotta_lock.use_count() < 2) std::this_thread::sleep_for(1ms);

    // Meanwhile the user's Save As writes the buffer to a file of their choice.
    auto target = documents_->grant_new_document_path("main", notes() / "chosen.json", DocumentSource::Jottas,
                                                      DocumentPermissions::for_source(DocumentSource::Jottas));
    ASSERT_TRUE(target.ok()) << target.error();
    // This write binds the window to chosen.json while the submission is still stopped on the
    // jotta's lock.
    auto saved = invoke("write_file_content",
                        {{"documentId", target->document_id}, {"documentGeneration", 1}, {"content", text}});
    ASSERT_TRUE(saved.ok) << saved.outcome.value().dump();
    held.unlock();
    // The submission finishes without an error although the buffer has found another file in the
    // meantime.
    ASSERT_TRUE(submitted.get().ok);

    // The window edits the file it saved as; autosave goes on writing that one.
    EXPECT_EQ(registry_->entry("main")->bound_path, target->path);
    type("{\"invoice\": 2}");
    run_worker_for(2000ms);
    // The later edit shows that the binding is used as well as stored: the worker writes to the
    // chosen file.
    EXPECT_EQ(read(target->path), "{\"invoice\": 2}");
}

TEST_F(SubmissionTest, FlushBeforeSwitchWritesAndForgetsTheEntry) {
    activate_untitled();
    type("switching away");
    // The flush writes during the call itself; no worker run comes between it and the checks.
    EXPECT_TRUE(invoke("autosave_flush_before_switch", {{"content", "switching away"}, {"generation", 1}}).ok);
    ASSERT_EQ(jottas().size(), 1u);
    EXPECT_EQ(read(jottas()[0]), "switching away");
    EXPECT_FALSE(registry_->entry("main"));
    EXPECT_EQ(events("autosave://document-created").size(), 1u);

    // Nothing to flush: no entry, or a clean one.
    EXPECT_TRUE(invoke("autosave_flush_before_switch", {{"content", "x"}, {"generation", 2}}).ok);
    activate_untitled();
    // Nothing was typed into this new buffer, so its entry is clean at generation 0 and the
    // content passed along is not written.
    EXPECT_TRUE(invoke("autosave_flush_before_switch", {{"content", "x"}, {"generation", 0}}).ok);
    EXPECT_EQ(jottas().size(), 1u);
}

// A jotta deleted while open would otherwise refuse every autosave and every switch for ever.
TEST_F(SubmissionTest, AJottaDeletedWhileOpenIsWrittenAgainWhereItWas) {
    const auto path = autosaved_jotta("first");
    ASSERT_FALSE(path.empty());
    std::filesystem::remove(path);
    type("after the deletion");
    run_worker_for(2000ms);
    EXPECT_EQ(read(path), "after the deletion");
    EXPECT_FALSE(registry_->entry("main")->dirty());

    // The second deletion takes the other way to the disk: the flush before a switch has to
    // restore the file just as the worker did.
    std::filesystem::remove(path);
    type("switching away");
    EXPECT_TRUE(invoke("autosave_flush_before_switch", {{"content", "switching away"}, {"generation", 2}}).ok);
    EXPECT_EQ(read(path), "switching away");
    EXPECT_EQ(jottas(), std::vector{path});
}

TEST_F(SubmissionTest, LeavingWithoutSavingForgetsTheEntryAndWritesNothing) {
    const auto path = autosaved_jotta("kept on disk");
    ASSERT_FALSE(path.empty());
    type("never saved");
    // With discard set, the flush drops the entry without writing, although the buffer holds
    // unsaved text.
    ASSERT_TRUE(invoke("autosave_flush_before_switch",
                       {{"content", "never saved"}, {"generation", 1}, {"discard", true}})
                    .ok);
    EXPECT_FALSE(registry_->entry("main"));
    EXPECT_EQ(read(path), "kept on disk");

    // The next buffer starts afresh: its text never reaches the jotta left behind.
    activate_untitled();
    type("the next buffer");
    run_worker_for(2000ms);
    EXPECT_EQ(read(path), "kept on disk");
    // The two files are the jotta left behind and a new one for the next buffer.
    EXPECT_EQ(jottas().size(), 2u);
}

}  // namespace
}  // namespace vornalith::testing
