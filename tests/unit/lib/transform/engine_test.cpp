/*
 * Checks the parts that the transform actions share: the identifier catalogue and its parser, the
 * handler lookup, the helpers that build an outcome, throttled progress, the output limit and the
 * splitting of text into chunks. The catalogue tests tie the enumerator values, the identifier
 * array and the page's own list together by position, so an action has to be added at the same
 * place in each. The helper tests build a TransformContext by hand, to raise the cancel flag or
 * report progress at an exact moment.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "test_context.h"
#include "transform/chunks.h"

namespace vornalith::transform {
namespace {

using testing::TestContext;

TEST(TransformCatalogue, HoldsEightyTwoDistinctIdentifiersInPageOrder) {
    const std::set<std::string_view> unique(kTransformActionIds.begin(), kTransformActionIds.end());
    EXPECT_EQ(unique.size(), 82u);
    EXPECT_EQ(kTransformActionIds.front(), "json.format");
    EXPECT_EQ(action_identifier(TransformAction::hash_sha_256), "hash.sha-256");
    EXPECT_EQ(action_identifier(TransformAction::stats_count_words), "stats.count-words");
    for (std::size_t i = 0; i < kTransformActionIds.size(); ++i) {
        // Each enumerator's value must equal its index in the identifier array, since the handler
        // check below casts indexes straight to TransformAction. A duplicate identifier would fail
        // here too, because it could parse to only one of its two indexes.
        EXPECT_EQ(static_cast<std::size_t>(parse_transform_action(kTransformActionIds[i])), i);
    }
}

// The page's palette lists the actions by the same identifiers, in the same order, written in its own
// catalogue; each enumerator is its identifier with '.' and '-' as '_'.
TEST(TransformCatalogue, PageCatalogueListsTheSameIdentifiersInOrder) {
    std::ifstream file(VORNALITH_TEST_DATA "/../../web/src/lib/transformations/catalog.ts");
    ASSERT_TRUE(file) << "the page's catalogue is not where the test reads it";
    std::stringstream text;
    text << file.rdbuf();
    // The regex iterators point into this string, so it needs a name that outlives the loop.
    const std::string source = text.str();
    // Captures the first single-quoted argument of each entry( call, even if it starts on the next
    // line. The word boundary keeps out longer names that merely end in "entry".
    const std::regex entry(R"(\bentry\(\s*'([^']*)')");
    std::vector<std::string> page;
    for (auto it = std::sregex_iterator(source.begin(), source.end(), entry); it != std::sregex_iterator(); ++it) {
        page.push_back((*it)[1].str());
    }
    // Comparing whole vectors catches a wrong order, a missing entry and an extra one alike.
    EXPECT_EQ(page, std::vector<std::string>(kTransformActionIds.begin(), kTransformActionIds.end()));

    const std::vector<std::pair<std::string, std::string>> listed = {
#define TRANSFORM_ACTION(enumerator, identifier) {#enumerator, identifier},
#include "transform/action_ids.inc"
#undef TRANSFORM_ACTION
    };
    for (const auto& [enumerator, identifier] : listed) {
        std::string expected = identifier;
        for (char& c : expected) {
            if (c == '.' || c == '-') c = '_';
        }
        EXPECT_EQ(enumerator, expected);
    }
}

TEST(TransformCatalogue, UnknownIdentifierNamesItAndListsEveryAcceptedOne) {
    // Matching is exact: another case, a space on either side, a mere prefix and the empty string
    // are all refused.
    for (const std::string_view id : {"JSON.FORMAT", " json.format", "json.format ", "json", ""}) {
        try {
            parse_transform_action(id);
            // Reached only when nothing was thrown. An exception of another type passes the
            // handler below and fails the test as well.
            ADD_FAILURE() << "accepted " << id;
        } catch (const std::invalid_argument& error) {
            const std::string message = error.what();
            EXPECT_TRUE(message.starts_with("unknown variant `" + std::string(id) + "`")) << message;
            EXPECT_NE(message.find("`json.format`"), std::string::npos);
            EXPECT_NE(message.find("`stats.count-words`"), std::string::npos);
        }
    }
}

TEST(TransformDispatch, EveryCataloguedActionHasAHandler) {
    // An action left without one would answer "not available yet" to the palette that lists it.
    for (std::size_t i = 0; i < kTransformActionCount; ++i) {
        EXPECT_TRUE(is_transform_action_available(static_cast<TransformAction>(i))) << kTransformActionIds[i];
    }
}

TEST(TransformFinish, ChoosesMessageByByteEquality) {
    // The arguments are the input, the result, the message for a changed text and the message for
    // an unchanged one. An unchanged result still returns its text, only at info level.
    const auto changed = choose_outcome_message("a", "A", "Converted.", "Already.");
    EXPECT_EQ(changed.kind, TransformOutcome::Kind::text);
    EXPECT_EQ(changed.text, "A");
    EXPECT_EQ(changed.message, "Converted.");
    EXPECT_EQ(changed.level, MessageLevel::success);

    const auto same = choose_outcome_message("A", "A", "Converted.", "Already.");
    EXPECT_EQ(same.text, "A");
    EXPECT_EQ(same.message, "Already.");
    EXPECT_EQ(same.level, MessageLevel::info);
}

TEST(TransformFinish, CancelLandingAfterTheResultWasBuiltStillCancels) {
    TestContext test("a");
    // The context has to refer to the flag and not copy it, because the flag is raised only after
    // the context is built.
    TransformContext context{test.text, test.cancelled, nullptr, test.reporter};
    test.cancelled = true;
    const auto text = finish_text_transformation(context, "A", "Converted.", "Already.");
    EXPECT_TRUE(text.is_failed());
    EXPECT_EQ(text.message, "Transformation cancelled.");
    // The finished result is dropped, so a cancelled run cannot hand its text on.
    EXPECT_TRUE(text.text.empty());
    const auto notice = message_outcome(context, "1 word", MessageLevel::info);
    EXPECT_EQ(notice.message, "Transformation cancelled.");
    ASSERT_TRUE(check_cancelled(context));

    // Lowering the flag makes the same context usable again: it holds no memory of the earlier
    // cancel.
    test.cancelled = false;
    EXPECT_FALSE(check_cancelled(context));
    const auto shown = message_outcome(context, "1 word", MessageLevel::info);
    EXPECT_EQ(shown.kind, TransformOutcome::Kind::message);
    EXPECT_EQ(message_level_name(*shown.level), "info");
}

TEST(TransformProgress, ThrottlesToHundredthsOfTheTotalAndReportsZero) {
    TestContext test("");
    // All calls share one context, so each is measured against the last value reported: 15 is only
    // 5 past 10 and is dropped, while 20 is a full step. Zero gets through although it lies behind
    // 20.
    TransformContext context{test.text, test.cancelled, nullptr, test.reporter};
    report_progress(context, 0, 1000);
    report_progress(context, 9, 1000);    // less than a step of 10
    report_progress(context, 10, 1000);
    report_progress(context, 15, 1000);
    report_progress(context, 20, 1000);
    report_progress(context, 0, 0);       // a zero total counts as 1
    const std::vector<std::pair<std::uint32_t, std::uint32_t>> expected = {
        {0, 1000}, {10, 1000}, {20, 1000}, {0, 1}};
    EXPECT_EQ(test.progress, expected);
}

TEST(TransformOutputCap, ActionOutputPastTwoHundredMebibytesFailsWithOneSentence) {
    // At two hex digits or more per byte, half the limit plus one byte gives at least two bytes
    // too many.
    TestContext test(std::string(kMaxTransformOutputBytes / 2 + 1, 'a'));
    const auto outcome = test.run(TransformAction::convert_ascii_to_hex);
    EXPECT_TRUE(outcome.is_failed());
    EXPECT_EQ(outcome.message, "Transformation output exceeds the 200 MB safety limit.");
}

// Ranges are half-open. A cut that would fall inside a character moves forward to its end, so a
// chunk can exceed the size by up to three bytes.
TEST(TransformChunks, CutsAtFourMebibytesWithoutSplittingCharacters) {
    EXPECT_TRUE(chunk_ranges("").empty());

    const std::string exact(kChunkBytes, 'a');
    EXPECT_EQ(chunk_ranges(exact), (std::vector<ChunkRange>{{0, kChunkBytes}}));

    const std::string one_more(kChunkBytes + 1, 'a');
    EXPECT_EQ(chunk_ranges(one_more),
              (std::vector<ChunkRange>{{0, kChunkBytes}, {kChunkBytes, kChunkBytes + 1}}));

    // A four-byte character starting one byte before the boundary goes whole into the first chunk.
    std::string straddling(kChunkBytes - 1, 'a');
    straddling += "\xF0\x9F\x98\x80tail";
    const auto ranges = chunk_ranges(straddling);
    // An ASSERT, because ranges[1] is read below.
    ASSERT_EQ(ranges.size(), 2u);
    EXPECT_EQ(ranges[0], (ChunkRange{0, kChunkBytes + 3}));
    EXPECT_EQ(straddling.substr(ranges[1].begin), "tail");

    // A character ending the text at the boundary leaves no empty chunk behind.
    std::string ending(kChunkBytes - 1, 'a');
    ending += "\xC3\xA9";
    EXPECT_EQ(chunk_ranges(ending), (std::vector<ChunkRange>{{0, kChunkBytes + 1}}));
}

TEST(TransformChunks, SmallChunkSizeCoversTheTextInOrder) {
    const std::string text = "h\xC3\xA9llo w\xC3\xB6rld \xE2\x82\xAC!";
    std::string joined;
    std::size_t previous_end = 0;
    // With size 2 the first cut falls on the second byte of the two-byte letter at offset 1 and
    // moves to 3, giving {0, 3}, then {3, 5}. The final "!" is left as a chunk of one byte, which
    // is why only the last range may be shorter than 2.
    for (const auto range : chunk_ranges(text, 2)) {
        EXPECT_EQ(range.begin, previous_end);
        EXPECT_GE(range.end - range.begin, range.end == text.size() ? 1u : 2u);
        EXPECT_LE(range.end - range.begin, 2u + 3u);
        // UTF-8 continuation bytes have the form 10xxxxxx, so this rejects a chunk that starts
        // inside a character.
        EXPECT_NE(static_cast<unsigned char>(text[range.begin]) & 0xC0, 0x80u);
        joined += text.substr(range.begin, range.end - range.begin);
        previous_end = range.end;
    }
    EXPECT_EQ(joined, text);
}

}  // namespace
}  // namespace vornalith::transform
