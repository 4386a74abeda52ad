/*
 * Checks the case conversions at three levels: split_case_words cuts text into words, convert_case
 * joins such words in one of four styles, and the text actions apply a style or a whole-text
 * mapping and report a notice. Expected values come from tables, from a plain restatement of the
 * word rule, or from strings built in step with the input. The large inputs are sized to reach the
 * chunked and threaded paths that short ones miss.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "action_cases.h"
#include "actions/case_conversion.h"

namespace vornalith::transform {
namespace {

using actions::CaseStyle;
using actions::convert_case;
using testing::expect_action_cases;
using testing::run_action;
using A = TransformAction;

struct WordsCase {
    std::string text;
    std::vector<std::string> words;
};

TEST(SplitCaseWords, AcronymsDigitsAndSeparators) {
    // A digit has no case of its own, so foo2Bar still splits where lower case meets B, while in
    // ABC123def the d follows a digit, not a capital, and nothing splits.
    const WordsCase cases[] = {
        {"parseXMLDocument", {"parse", "XML", "Document"}},
        {"ABCDef", {"ABC", "Def"}},
        {"foo2Bar", {"foo2", "Bar"}},
        {"ABC123def", {"ABC123def"}},
        {"hello world-wide", {"hello", "world", "wide"}},
        {"IOError", {"IO", "Error"}},
        {"getID", {"get", "ID"}},
        {"  __x.y--\u00c9t\u00e9Grec\u2014\u03a3\u03b1\u03c3 ", {"x", "y", "\u00c9t\u00e9", "Grec", "\u03a3\u03b1\u03c3"}},
        {"\u65e5\u672c\u8a9eText", {"\u65e5\u672c\u8a9eText"}},  // uncased letters carry the mode on
        {"\u00b2\u00bdA", {"\u00b2\u00bdA"}},                        // other numbers are alphanumeric
        {"!!! \U0001F600", {}},
    };
    for (const auto& c : cases) {
        const auto words = actions::split_case_words(c.text);
        EXPECT_EQ(std::vector<std::string>(words.begin(), words.end()), c.words) << c.text;
    }
}

// The word rule as stated, over a small alphabet of known classes, beside the splitter's fast paths.
TEST(SplitCaseWords, AgreesWithTheRuleOnRandomText) {
    struct Symbol {
        const char* text;
        bool alphanumeric, upper, lower;
    };
    const Symbol symbols[] = {{"a", true, false, true},           {"z", true, false, true},
                              {"B", true, true, false},           {"1", true, false, false},
                              {"\u00e9", true, false, true},      {"\u03a3", true, true, false},
                              {"\u00df", true, false, true},      {"\u65e5", true, false, false},
                              {" ", false, false, false},         {"_", false, false, false}};
    // A fixed seed makes each run produce the same texts, so a mismatch can be repeated; unsigned
    // overflow wraps by definition.
    unsigned seed = 12345;
    for (int round = 0; round < 5000; ++round) {
        std::vector<const Symbol*> chars;
        std::string text;
        seed = seed * 1103515245 + 12345;
        // Takes the upper bits, as the low bits of such a generator repeat with short periods.
        // Lengths run from 0 to 13, so empty text can occur.
        const unsigned length = (seed >> 16) % 14;
        for (unsigned k = 0; k < length; ++k) {
            seed = seed * 1103515245 + 12345;
            // Points to whole symbols, so the rule below steps by character even where the text
            // has two or three bytes.
            chars.push_back(&symbols[(seed >> 16) % std::size(symbols)]);
            text += chars.back()->text;
        }
        std::vector<std::string> expected;
        std::size_t k = 0;
        while (k < chars.size()) {
            if (!chars[k]->alphanumeric) {
                ++k;
                continue;
            }
            std::size_t end = k;
            while (end < chars.size() && chars[end]->alphanumeric) ++end;
            enum { boundary, lower, upper } mode = boundary;
            std::string word;
            for (std::size_t c = k; c < end; ++c) {
                // The last character has no successor to compare with, so it joins the current
                // word. This also keeps chars[c + 1] in range.
                if (c + 1 == end) {
                    word += chars[c]->text;
                    break;
                }
                const Symbol& cur = *chars[c];
                const Symbol& next = *chars[c + 1];
                // Caseless characters keep the mode: in foo2Bar the 2 stays lower, so the cut
                // falls after it.
                const auto tentative = cur.lower ? lower : cur.upper ? upper : mode;
                if (tentative == lower && next.upper) {
                    expected.push_back(word + cur.text);
                    word.clear();
                    mode = boundary;
                } else if (mode == upper && cur.upper && next.lower) {
                    // In ABCDef, D is a capital with lower case after it, so ABC is finished and D
                    // opens Def. Mode upper is set only after a character was added to word, so no
                    // empty word is pushed here.
                    expected.push_back(word);
                    word = cur.text;
                    mode = boundary;
                } else {
                    word += cur.text;
                    mode = tentative;
                }
            }
            expected.push_back(word);
            k = end;
        }
        const auto words = actions::split_case_words(text);
        ASSERT_EQ(std::vector<std::string>(words.begin(), words.end()), expected) << text;
    }
}

struct StyleCase {
    std::string text;
    std::string camel, snake, kebab, title;
};

// Words are lowered before they are joined, so XML becomes Xml, and camel leaves its first word
// fully lower: IOError gives ioError. The sigma rule looks at single words, so the final sigma of
// the first word stays in camel case although a letter follows it there.
TEST(ConvertCase, FourStyles) {
    const StyleCase cases[] = {
        {"hello world", "helloWorld", "hello_world", "hello-world", "Hello World"},
        {"parseXMLDocument", "parseXmlDocument", "parse_xml_document", "parse-xml-document", "Parse Xml Document"},
        {"IOError", "ioError", "io_error", "io-error", "Io Error"},
        {"getID", "getId", "get_id", "get-id", "Get Id"},
        {"user_id2", "userId2", "user_id2", "user-id2", "User Id2"},
        // Capital sigma at a word's end becomes final sigma; mid-word it stays small sigma.
        {"\u03a3\u0391\u03a3", "\u03c3\u03b1\u03c2", "\u03c3\u03b1\u03c2", "\u03c3\u03b1\u03c2", "\u03a3\u03b1\u03c2"},
        {"\u039f\u0394\u039f\u03a3 \u03a3\u03a41", "\u03bf\u03b4\u03bf\u03c2\u03a3\u03c41", "\u03bf\u03b4\u03bf\u03c2_\u03c3\u03c41",
         "\u03bf\u03b4\u03bf\u03c2-\u03c3\u03c41", "\u039f\u03b4\u03bf\u03c2 \u03a3\u03c41"},
        // Capitalising uses the full upper case, not the title case.
        {"\u00dfa", "\u00dfa", "\u00dfa", "\u00dfa", "SSa"},
        {"!!!", "", "", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(convert_case(c.text, CaseStyle::camel), c.camel) << c.text;
        EXPECT_EQ(convert_case(c.text, CaseStyle::snake), c.snake) << c.text;
        EXPECT_EQ(convert_case(c.text, CaseStyle::kebab), c.kebab) << c.text;
        EXPECT_EQ(convert_case(c.text, CaseStyle::title), c.title) << c.text;
    }
}

// All rows carry a notice, so each must succeed, even where the text becomes empty. The expected
// level follows from the row: info if input and output are equal, success otherwise.
TEST(CaseActions, Table) {
    expect_action_cases({
        {A::text_uppercase, "a", "A", "Converted to uppercase."},
        {A::text_uppercase, "A", "A", "Text is already uppercase."},
        {A::text_uppercase, "stra\u00dfe \u0131\u00e9", "STRASSE I\u00c9", "Converted to uppercase."},
        // No final-sigma rule for the whole text; dotted capital I lowers to i plus a combining dot.
        {A::text_lowercase, "\u03a3\u0391\u03a3", "\u03c3\u03b1\u03c3", "Converted to lowercase."},
        {A::text_lowercase, "\u0130X", "i\u0307x", "Converted to lowercase."},
        {A::text_lowercase, "\u65e5 1", "\u65e5 1", "Text is already lowercase."},
        // Line styles: blank lines stay, separator-only lines empty, endings kept.
        {A::text_kebab_case, "  alpha beta  \n\t\n--\n", "alpha-beta\n\t\n\n", "Converted to kebab-case."},
        {A::text_snake_case, "userId\r\nXMLHttp", "user_id\r\nxml_http", "Converted to snake_case."},
        {A::text_snake_case, "user_id", "user_id", "Text is already in snake_case."},
        {A::text_camel_case, "!!!", "", "Converted to camelCase."},
        {A::text_title_case, "hello world\n", "Hello World\n", "Converted to Title Case."},
        // Sponge case flips only on letters and runs on across lines.
        {A::text_sponge_case, "hello world", "HeLlO wOrLd", "Applied sponge case."},
        {A::text_sponge_case, "a1b2", "A1b2", "Applied sponge case."},
        {A::text_sponge_case, "ab\ncd", "Ab\nCd", "Applied sponge case."},
        {A::text_sponge_case, "\u03b1\u03b2\u00df", "\u0391\u03b2SS", "Applied sponge case."},
    });
}

TEST(CaseActions, LongMixedTextKeepsEveryCharacter) {
    // Stretches of ASCII and non-ASCII cross the 4 KiB check points of the whole-text mapping.
    std::string text, upper;
    for (int i = 0; i < 3000; ++i) {
        text += "ab\u00e9\u03a3c";
        upper += "AB\u00c9\u03a3C";
    }
    EXPECT_EQ(run_action(A::text_uppercase, text).text, upper);
    std::string lower;
    for (int i = 0; i < 3000; ++i) lower += "ab\u00e9\u03c3c";
    EXPECT_EQ(run_action(A::text_lowercase, upper).text, lower);
}

TEST(CaseActions, BigTextConvertsLikeItsLines) {
    // Past a mebibyte the lines are converted in slices on several threads.
    std::string text, expected;
    // The number makes every block different, so a lost or swapped slice would show. The lines
    // cover CRLF, a blank line that stays and a separator line that empties.
    for (int i = 0; i < 40000; ++i) {
        text += "parseXMLDocument \u00e9t\u00e9" + std::to_string(i) + "\r\n  \n---\nuser_id\n";
        expected += "parse_xml_document_\u00e9t\u00e9" + std::to_string(i) + "\r\n  \n\nuser_id\n";
    }
    // At 39 bytes plus digits per round this is over 1.5 million bytes; a shorter text would not
    // reach the sliced path.
    ASSERT_GT(text.size(), 1u << 20);
    EXPECT_EQ(run_action(A::text_snake_case, text).text, expected);
}

TEST(CaseActions, EveryAsciiByteInLongStretches) {
    std::string ascii, upper, lower;
    // 40 rounds of 128 values make 5120 bytes, past one 4 KiB check point, and include the zero
    // byte.
    for (int round = 0; round < 40; ++round) {
        for (int b = 0; b < 0x80; ++b) {
            ascii.push_back(static_cast<char>(b));
            // ASCII letters differ by 32 between cases, so a (97) becomes A (65); everything else
            // must pass unchanged.
            upper.push_back(static_cast<char>(b >= 'a' && b <= 'z' ? b - 32 : b));
            lower.push_back(static_cast<char>(b >= 'A' && b <= 'Z' ? b + 32 : b));
        }
    }
    EXPECT_EQ(run_action(A::text_uppercase, ascii).text, upper);
    EXPECT_EQ(run_action(A::text_lowercase, ascii).text, lower);
}

TEST(CaseActions, EmptyTextAndCancellation) {
    for (A action : {A::text_uppercase, A::text_lowercase, A::text_camel_case, A::text_snake_case, A::text_kebab_case,
                     A::text_title_case, A::text_sponge_case}) {
        const TransformOutcome empty = run_action(action, "");
        EXPECT_EQ(empty.text, "") << action_identifier(action);
        EXPECT_EQ(empty.level, MessageLevel::info) << action_identifier(action);
        testing::TestContext context("some text\nmore");
        // Set before run, so the action must give up and report that instead of a conversion
        // notice.
        context.cancelled = true;
        EXPECT_EQ(context.run(action).message, "Transformation cancelled.");
    }
}

}  // namespace
}  // namespace vornalith::transform
