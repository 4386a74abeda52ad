/*
 * Runs the sidebar search and the editor find commands through the dispatcher, and checks the
 * search limit and the cancellation state directly. Sidebar rows carry document grants, which the
 * tests pass on to reads, saves and authorization checks. The find commands share state per
 * window: editor_find_scan stores its result, and the selection, ranges, step and replace commands
 * work from it. A scan therefore has to come first, and cancelling empties the state, as closing
 * the window does for the cached matches. The request id of a scan is the scan id that later
 * ranges, step and replace calls must name.
 */
#include <gtest/gtest.h>

#include "app/shell_hooks.h"
#include "search/search_state.h"
#include "search/sidebar_search.h"
#include "storage/tracked_files.h"
#include "unit/support/command_fixture.h"
#include "unit/support/temp_dir.h"

using namespace vornalith;
using namespace vornalith::testing;

namespace {

class SearchCommandTest : public FileCommandTest {
protected:
    // Supplies a full set of arguments, so that a test passes in extra just what differs.
    Json search(const std::string& query, Json extra = Json::object(), const std::string& window = "main") {
        Json args = {{"query", query},          {"filterMode", "unified"}, {"requestId", 1},
                     {"caseSensitive", false}, {"wholeWord", false},      {"useRegex", false}};
        // An entry in extra replaces the default of the same key or adds a new one, such as limit.
        for (auto& [key, value] : extra.items()) args[key] = value;
        return value_of("search_sidebar_files", args, window);
    }
    static std::vector<std::string> names(const Json& rows) {
        std::vector<std::string> out;
        for (const auto& row : rows) out.push_back(row["file_name"].get<std::string>());
        return out;
    }
};

// The selection is given as offsets into text. The request id matters beyond this call, since
// later commands name the scan by it.
Json find_args(const std::string& text, const std::string& search, std::uint64_t from, std::uint64_t to,
               std::uint64_t request_id, bool use_regex = false) {
    return {{"text", text},       {"search", search},       {"caseSensitive", false},
            {"wholeWord", false}, {"useRegex", use_regex},  {"selectionFrom", from},
            {"selectionTo", to},  {"requestId", request_id}};
}

}  // namespace

// A missing limit means 80, while a given one is kept between 1 and 200: 0 is raised to 1 and 500
// is cut to 200.
TEST(SearchLimit, AbsentZeroAndLarge) {
    EXPECT_EQ(effective_search_limit(std::nullopt), 80u);
    EXPECT_EQ(effective_search_limit(0), 1u);
    EXPECT_EQ(effective_search_limit(7), 7u);
    EXPECT_EQ(effective_search_limit(500), 200u);
}

TEST_F(SearchCommandTest, RowsCarryGrantsThatSaveAndManageOnlyJottas) {
    // The three files reach the search by different ways: this one is open and granted, the next
    // merely lies in the notes folder, and the last is tracked outside it.
    const auto open = jotta("plan-open.md", "plan\n");
    std::filesystem::create_directories(notes_root());
    write_bytes(notes_root() / "plan-walked.md", "the plan\n");
    // Tracked, but granted only to another window: the search is the main window's first grant of it.
    tracked(home_.home() / "projects" / "plan-local.txt", "a plan\n", DocumentSource::Local, "other");
    const Json rows = search("plan");
    ASSERT_EQ(rows.size(), 3u) << rows.dump();
    for (const auto& row : rows) {
        const auto id = row["document_id"].get<std::string>();
        const auto generation = row["document_generation"].get<std::uint64_t>();
        const bool is_jotta = row["source"] == "jottas";
        EXPECT_TRUE(documents_->authorize_document("main", id, generation, GrantOperation::Read).ok()) << row.dump();
        EXPECT_TRUE(documents_->authorize_document("main", id, generation, GrantOperation::Write).ok()) << row.dump();
        // Read and write are granted for every row, but Manage has to be refused for the local
        // file.
        EXPECT_EQ(documents_->authorize_document("main", id, generation, GrantOperation::Manage).ok(), is_jotta)
            << row.dump();
        if (row["file_name"] == "plan-open.md") {
            EXPECT_EQ(id, open.document_id) << "the open document keeps its grant";
        }
        // What the page does after opening a result and typing: save with the row's grant.
        const std::string typed = "typed into " + row["file_name"].get<std::string>();
        const auto saved = invoke("write_file_content",
                                  {{"documentId", id}, {"documentGeneration", generation}, {"content", typed}});
        EXPECT_TRUE(saved.ok) << row.dump() << " " << saved.outcome.value().dump();
        // The file on disk is read back, so a save that reports success but writes elsewhere would
        // be caught.
        EXPECT_EQ(read_bytes(row["path"].get<std::string>()), typed) << row.dump();
    }
    EXPECT_EQ(rows[0]["source"], "jottas");
    // A matched line comes back split into fragments, and in this row the match is the second of
    // them.
    EXPECT_EQ(rows[1]["matched_lines"][0]["fragments"][1]["text"], "plan");
}

TEST_F(SearchCommandTest, LimitMovedAndMissingFiles) {
    for (int i = 0; i < 3; ++i) jotta("note-" + std::to_string(i) + ".md", "word\n");
    // Three files match, so a limit of 0 still gives one row, and 500, though above the maximum,
    // gives all three.
    EXPECT_EQ(search("word", {{"limit", 0}}).size(), 1u);
    EXPECT_EQ(search("word", {{"limit", 500}}).size(), 3u);

    // A local file that was deleted, and one that now lies in the notes folder, are left out.
    const auto gone = local("word-gone.txt");
    std::filesystem::remove(gone.path);
    const auto moved = home_.home() / "projects" / "word-moved.txt";
    local("word-moved.txt");
    std::filesystem::rename(moved, notes_root() / "word-moved.txt");
    // With the link in place the tracked path still exists but resolves into the notes folder.
    // Without it, this would be one more missing file like word-gone.txt.
    std::filesystem::create_symlink(notes_root() / "word-moved.txt", moved);  // the tracked path now leads inside
    const auto got = names(search("word"));
    EXPECT_EQ(std::count(got.begin(), got.end(), "word-gone.txt"), 0);
    // Exactly one row: the file must neither be lost with its old path nor be listed a second time
    // through it.
    EXPECT_EQ(std::count(got.begin(), got.end(), "word-moved.txt"), 1);  // found by the walk, as a jotta
}

TEST_F(SearchCommandTest, FlagsLeftOutOrNullAreFalse) {
    jotta("Plan.md", "the p.an\n");
    // One set of flags and the number of matches expected for it.
    struct Case {
        Json flags;
        std::size_t matches;  // content matches of "P.AN" in Plan.md
    };
    // The content line "the p.an" holds the query literally apart from case, so it counts once
    // unless case matters. As a pattern the dot would also fit the "l" in the name Plan.md, but
    // the count covers the content and stays at 1.
    const Case cases[] = {
        {Json::object(), 1},  // caseless, literal: "p.an"
        {{{"caseSensitive", nullptr}, {"wholeWord", nullptr}, {"useRegex", nullptr}}, 1},
        {{{"useRegex", true}}, 1},  // "P.AN" as a pattern, still caseless
        {{{"caseSensitive", true}}, 0},
    };
    for (const auto& c : cases) {
        // Built by hand, because search() would fill in the very flags that have to be absent
        // here.
        Json args = {{"query", "P.AN"}, {"filterMode", "unified"}, {"requestId", 1}};
        for (auto& [key, value] : c.flags.items()) args[key] = value;
        const Json rows = value_of("search_sidebar_files", args);
        // A file that matches nowhere may give no row at all, which counts as zero matches.
        const std::size_t matches = rows.empty() ? 0 : rows[0]["match_count"].get<std::size_t>();
        EXPECT_EQ(matches, c.matches) << c.flags.dump() << " " << rows.dump();
    }
}

TEST_F(SearchCommandTest, NameThatIsNotUtf8IsFoundAsItIsShown) {
    std::filesystem::create_directories(notes_root());
    // The byte FF cannot occur in UTF-8. The rows show U+FFFD in its place.
    const auto bad = notes_root() / "plan-\xFF.md";
    write_bytes(bad, "budget\n");
    const std::string shown = "plan-\uFFFD.md";
    // The first round finds the file by walking the folder, and in the second it is in the tracked
    // files as well.
    for (int tracked = 0; tracked < 2; ++tracked) {
        if (tracked) EXPECT_EQ(upsert_tracked_file(*storage_, bad, DocumentSource::Jottas), std::nullopt);
        // One query is a wildcard on the name, one a part of the name and one a word from the
        // content.
        for (const char* query : {"*.md", "plan", "budget"}) {
            const Json rows = search(query);
            EXPECT_EQ(rows.size(), 1u) << query << " " << rows.dump();  // walked and tracked: one row
            if (rows.size() != 1) continue;
            EXPECT_EQ(rows[0]["file_name"], shown) << query;
            // The path is shown with the replacement character too, so it names no file on disk.
            // The row leads to the real file through its grant, which is checked next.
            EXPECT_EQ(rows[0]["path"], (notes_root() / shown).string());
            const auto grant = documents_->authorize_document(
                "main", rows[0]["document_id"].get<std::string>(), rows[0]["document_generation"].get<std::uint64_t>(),
                GrantOperation::Read);
            EXPECT_TRUE(grant.ok()) << query;
            if (!grant.ok()) continue;
            EXPECT_EQ(grant->path, bad) << "the grant names the file itself";
        }
    }
}

TEST_F(SearchCommandTest, ErrorsAndCancel) {
    jotta("a.md", "x\n");
    // The pattern is an unclosed group. rfind with position 0 gives 0 when the message starts with
    // the prefix, so the engine's own wording after it is left open.
    EXPECT_EQ(error_of("search_sidebar_files", {{"query", "("}, {"filterMode", "unified"}, {"requestId", 1},
                                                {"caseSensitive", false}, {"wholeWord", false}, {"useRegex", true}})
                  .rfind("Invalid regex pattern: ", 0),
              0u);
    // An unknown mode searches the tracked names only.
    const Json rows = search("a x", {{"filterMode", "Local"}});
    ASSERT_EQ(rows.size(), 1u);
    // The row is there but without content matches, which shows that the text of a.md was not
    // searched.
    EXPECT_EQ(rows[0]["match_count"], 0);
    EXPECT_TRUE(value_of("cancel_sidebar_search").is_null());
    // An empty query gives no rows, although a.md exists.
    EXPECT_TRUE(search("").empty());
}

// The state keeps one entry per window. begin cancels the window's older token, finish removes the
// entry if the request id is still the current one, and cancel ends whatever the window is
// running.
TEST(SearchState, RequestsOfOneWindowReplaceEachOtherOnly) {
    SidebarSearchState state;
    const auto first = state.begin("main", 1);
    const auto other = state.begin("second", 1);
    const auto newer = state.begin("main", 2);
    EXPECT_TRUE(first.is_cancelled());
    EXPECT_FALSE(other.is_cancelled());
    state.finish("main", 1);  // the older request ends: the newer entry stays
    EXPECT_TRUE(state.is_running("main"));
    state.finish("main", 2);
    EXPECT_FALSE(state.is_running("main"));
    EXPECT_FALSE(newer.is_cancelled());  // a finished request's token is dropped, not set
    state.cancel("second");
    EXPECT_TRUE(other.is_cancelled());
    // A window without an entry can be cancelled without any effect.
    state.cancel("none");
}

TEST_F(SearchCommandTest, FindScanSelectionAndCancel) {
    // The matches of "a" in "banana" are 1-2, 3-4 and 5-6. The selection 3-4 is the second, and
    // currentMatch counts from 1.
    Json answer = value_of("editor_find_scan", find_args("banana", "a", 3, 4, 7));
    EXPECT_EQ(answer.dump(), R"({"requestId":7,"matchCount":3,"currentMatch":2,"approximate":false})");
    // No text is sent here, so the count comes from the stored scan. Offset 6 is the end of the
    // text, past the last match, and the count goes round to the first.
    answer = value_of("editor_find_selection", {{"selectionFrom", 6}, {"selectionTo", 6}, {"requestId", 8}});
    EXPECT_EQ(answer.dump(), R"({"requestId":8,"matchCount":3,"currentMatch":1,"approximate":false})");
    // Another window has no cache of its own.
    answer = value_of("editor_find_selection", {{"selectionFrom", 0}, {"selectionTo", 0}, {"requestId", 1}}, "second");
    // A window without a stored scan gets a count of zero and not an error.
    EXPECT_EQ(answer["matchCount"], 0);

    // A failing scan leaves the cache as it was.
    EXPECT_EQ(error_of("editor_find_scan", find_args("banana", "(", 0, 0, 9, true)).rfind("Invalid regex: ", 0), 0u);
    // An empty search string is refused, and not answered with zero matches.
    EXPECT_EQ(error_of("editor_find_scan", find_args("banana", "", 0, 0, 9)), "Empty search string");
    // The stored scan for "a" still stands after both failures: three matches, with 1-2 as the
    // first.
    answer = value_of("editor_find_selection", {{"selectionFrom", 1}, {"selectionTo", 2}, {"requestId", 10}});
    EXPECT_EQ(answer["matchCount"], 3);
    EXPECT_EQ(answer["currentMatch"], 1);

    // Cancelling drops the stored matches too, so the next selection request counts none.
    EXPECT_TRUE(value_of("cancel_editor_find").is_null());
    answer = value_of("editor_find_selection", {{"selectionFrom", 1}, {"selectionTo", 2}, {"requestId", 11}});
    EXPECT_EQ(answer["matchCount"], 0);

    // Closing the window releases its cache.
    value_of("editor_find_scan", find_args("banana", "a", 0, 0, 12));
    // The scan just before fills the cache again after the cancel. Without it the zero below would
    // say nothing about closing the window.
    shell_hooks().window_destroyed(*app_, "main");
    answer = value_of("editor_find_selection", {{"selectionFrom", 1}, {"selectionTo", 2}, {"requestId", 13}});
    EXPECT_EQ(answer["matchCount"], 0);
}

TEST_F(SearchCommandTest, FindScanOfAKeptText) {
    // Text and textKey sent together make the window keep the text under that key. Later scans may
    // then send the key alone.
    auto sent = find_args("banana", "a", 3, 4, 1);
    sent["textKey"] = "k1";
    EXPECT_EQ(value_of("editor_find_scan", sent)["matchCount"], 3);
    auto keyed = find_args("", "an", 3, 4, 2);
    // The field is removed and not left empty, so the key is the one way to the text.
    keyed.erase("text");
    keyed["textKey"] = "k1";
    // In "banana" the matches of "an" are 1-3 and 3-5. The selection 3-4 starts where the second
    // does, so that one is current although the ends differ.
    EXPECT_EQ(value_of("editor_find_scan", keyed).dump(),
              R"({"requestId":2,"matchCount":2,"currentMatch":2,"approximate":false})");

    // Another key, another window, a cancelled window and a request with neither: nothing is scanned.
    keyed["textKey"] = "k0";
    // A key that does not fit gives an error and not an empty result, so the caller can tell it
    // from a text without matches.
    EXPECT_EQ(error_of("editor_find_scan", keyed), "The find text is no longer kept");
    keyed["textKey"] = "k1";
    EXPECT_EQ(error_of("editor_find_scan", keyed, "second"), "The find text is no longer kept");
    keyed.erase("textKey");
    EXPECT_FALSE(error_of("editor_find_scan", keyed).empty());
    // Cancelling drops the kept text along with the matches, so even the right key is refused
    // afterwards.
    value_of("cancel_editor_find");
    keyed["textKey"] = "k1";
    EXPECT_EQ(error_of("editor_find_scan", keyed), "The find text is no longer kept");

    // A newer text replaces the kept one.
    sent = find_args("nab", "a", 0, 0, 3);
    sent["textKey"] = "k2";
    value_of("editor_find_scan", sent);
    keyed["textKey"] = "k2";
    // The search is still "an", which does not occur in "nab", so zero is a regular answer here.
    // "ab" does occur, at 1-3, which shows that the new text is the one scanned.
    EXPECT_EQ(value_of("editor_find_scan", keyed)["matchCount"], 0);
    keyed["search"] = "ab";
    EXPECT_EQ(value_of("editor_find_scan", keyed)["matchCount"], 1);
}

TEST_F(SearchCommandTest, FindMarksStepsAndReplacementsComeFromTheLastScan) {
    // Each names the scan it goes by: scan 1 unless given.
    const auto ranges = [&](std::uint64_t from, std::uint64_t to, const std::string& window = "main") {
        return value_of("editor_find_ranges", {{"scanId", 1}, {"from", from}, {"to", to}, {"requestId", 5}}, window)
            .dump();
    };
    // Returns just the range of the match that a step from the given selection leads to.
    const auto step = [&](std::uint64_t from, std::uint64_t to, bool backward) {
        return value_of("editor_find_step", {{"scanId", 1},
                                             {"selectionFrom", from},
                                             {"selectionTo", to},
                                             {"backward", backward},
                                             {"requestId", 6}})["range"]
            .dump();
    };
    // Kept apart from the call itself, so that the same arguments serve both the refused and the
    // successful replacements.
    const auto replace_args = [](std::uint64_t from, std::uint64_t to, bool all, const std::string& replacement,
                                 std::uint64_t scan_id = 1) {
        return Json{{"scanId", scan_id}, {"selectionFrom", from}, {"selectionTo", to},
                    {"all", all},        {"replace", replacement}, {"requestId", 7}};
    };
    const auto replace = [&](std::uint64_t from, std::uint64_t to, bool all, const std::string& replacement) {
        return value_of("editor_find_replace", replace_args(from, to, all, replacement))["edits"].dump();
    };
    // Before any scan, all three are refused.
    const std::string stale = "The find results are out of date.";
    // The range is well formed, so the refusal comes from the missing scan.
    EXPECT_EQ(error_of("editor_find_ranges", {{"scanId", 1}, {"from", 0}, {"to", 100}, {"requestId", 5}}), stale);
    EXPECT_EQ(error_of("editor_find_step",
                       {{"scanId", 1}, {"selectionFrom", 0}, {"selectionTo", 0}, {"backward", false}, {"requestId", 6}}),
              stale);
    EXPECT_EQ(error_of("editor_find_replace", replace_args(0, 0, true, "x")), stale);

    // The matches are "id=1" at 0-4 and "key=22" at 5-11. Group 1 holds the name and group 2 the
    // number.
    value_of("editor_find_scan", find_args("id=1 key=22", "(\\w+)=(\\d+)", 0, 0, 1, true));
    // The second match starts at 5, beyond the asked range of 0 to 4, and is left out.
    EXPECT_EQ(ranges(0, 4), R"({"requestId":5,"ranges":[[0,4]]})");
    EXPECT_EQ(ranges(0, 100), R"({"requestId":5,"ranges":[[0,4],[5,11]]})");
    // Scan 1 belongs to the main window, so naming its id from another window does not reach it.
    EXPECT_EQ(error_of("editor_find_ranges", {{"scanId", 1}, {"from", 0}, {"to", 100}, {"requestId", 5}}, "second"),
              stale);
    EXPECT_EQ(step(0, 4, false), "[5,11]");
    // Going back from the first match wraps round to the last. With two matches that is the same
    // one a forward step finds.
    EXPECT_EQ(step(0, 4, true), "[5,11]");
    // A single replacement needs the selection to be exactly a match. The groups are then filled
    // in: "$2=$1" turns "key=22" into "22=key".
    EXPECT_EQ(replace(5, 11, false, "$2=$1"), R"([[5,11,"22=key"]])");
    EXPECT_EQ(replace(5, 10, false, "$2=$1"), "[]");  // the selection is not a match
    // With all set the selection plays no part, and $& stands for the whole match. The offsets are
    // those of the original text: the second edit stays at 5-11 although the first makes the text
    // two characters longer.
    EXPECT_EQ(replace(0, 0, true, "<$&>"), R"([[0,4,"<id=1>"],[5,11,"<key=22>"]])");

    value_of("cancel_editor_find");
    EXPECT_EQ(error_of("editor_find_ranges", {{"scanId", 1}, {"from", 0}, {"to", 100}, {"requestId", 5}}), stale);
}

TEST_F(SearchCommandTest, AReplacementGoesByTheScanThePageNames) {
    // The page saw scan 1 of "a b"; the core's last scan is 2, of another text: the edits of scan 2
    // would land at the wrong places of the page's text.
    value_of("editor_find_scan", find_args("a b", "b", 0, 0, 1));
    // In the first text "b" lies at 2-3, in this one at 7-8. The edit shows which scan was used.
    value_of("editor_find_scan", find_args("xxxx a b", "b", 0, 0, 2));
    Json args = {{"scanId", 1}, {"selectionFrom", 0}, {"selectionTo", 0}, {"all", true}, {"replace", "c"}, {"requestId", 3}};
    EXPECT_EQ(error_of("editor_find_replace", args), "The find results are out of date.");
    // Naming the last scan is enough to make the same request succeed, with the place 7-8 taken
    // from the second text.
    args["scanId"] = 2;
    EXPECT_EQ(value_of("editor_find_replace", args)["edits"].dump(), R"([[7,8,"c"]])");
}

TEST_F(SearchCommandTest, ReplacementGroupsOfAMatchPastTheEnginesStepLimit) {
    // The first branch backtracks millions of times before the second matches.
    const std::string text = std::string(22, 'x') + "y";
    // The first branch needs a "!" that the text does not have, so it fails at every split of the
    // 22 x characters. The second branch then matches all 23 characters, with the x run in group
    // 2.
    const auto scan = value_of("editor_find_scan", find_args(text, "(?:(x+x+)+!|(x*)y)", 0, 0, 1, true));
    ASSERT_EQ(scan["matchCount"], 1) << scan.dump();
    // Group 1 belongs to the failed branch and took no part in the match, so $1 adds nothing and
    // the result is the x run in brackets.
    const Json args = {{"scanId", 1}, {"selectionFrom", 0}, {"selectionTo", 0}, {"all", true}, {"replace", "[$2]$1"}, {"requestId", 2}};
    EXPECT_EQ(value_of("editor_find_replace", args)["edits"].dump(),
              R"([[0,23,"[)" + std::string(22, 'x') + R"(]"]])");
}
