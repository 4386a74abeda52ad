/*
 * Runs the XML format, minify and validate actions on literal and generated documents and compares
 * the text, message and progress they produce. Simple rows go through expect_action_cases; a test
 * that needs its own parameters or the recorded progress builds a TestContext, and the refusal
 * tests read the TransformOutcome that run_action returns. Format and minify turn a malformed
 * document into a failed outcome, while validate gives the same sentence as a message at error
 * level. The last tests use hostile shapes, such as nested entities and very deep elements, to
 * check that the actions stop at their limits.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "action_cases.h"

namespace vornalith::transform::testing {
namespace {

using A = TransformAction;

TEST(XmlActions, FormatAndMinify) {
    // A row holds the action, the input, the expected text and the message, which says "already"
    // when the output equals the input. Whitespace alone is dropped until its element has held
    // text: with b, x and i inside p, the space before b goes, but the one after i stays because x
    // came earlier. xml:space="preserve" is inherited and "default" ends it, so the blank in a
    // survives while the one in b goes. A leading byte order mark is dropped, and spacing inside a
    // tag is kept.
    expect_action_cases({
        {A::xml_format, "<a><b>x</b><c/></a>", "<a>\n  <b>x</b>\n  <c/>\n</a>", "Formatted XML."},
        {A::xml_minify, "<a><b>x</b><c/></a>", "<a><b>x</b><c/></a>", "XML is already minified."},
        {A::xml_minify, "<a>\n  <b>x</b>\n  <c/>\n</a>", "<a><b>x</b><c/></a>", "Minified XML."},
        {A::xml_format, "<?xml version=\"1.0\"?><!-- c --><r/>", "<?xml version=\"1.0\"?>\n<!-- c -->\n<r/>", "Formatted XML."},
        {A::xml_format, "<p>Hello <b>world</b> !</p>", "<p>Hello <b>world</b> !</p>", "XML is already formatted."},
        {A::xml_minify, "<p>Hello <b>world</b> !</p>", "<p>Hello <b>world</b> !</p>", "XML is already minified."},
        {A::xml_minify, "<p> <b>1</b> x <i>2</i> </p>", "<p><b>1</b> x <i>2</i> </p>", "Minified XML."},
        {A::xml_format, "<p><b>1</b> <i>2</i></p>", "<p>\n  <b>1</b>\n  <i>2</i>\n</p>", "Formatted XML."},
        {A::xml_format, "<pre xml:space=\"preserve\">\n  <x/>\n</pre>", "<pre xml:space=\"preserve\">\n  <x/>\n</pre>", "XML is already formatted."},
        {A::xml_minify, "<pre xml:space=\"preserve\">\n  <x/>\n</pre>", "<pre xml:space=\"preserve\">\n  <x/>\n</pre>", "XML is already minified."},
        {A::xml_minify, "<r xml:space='preserve'><a> </a><b xml:space=\"default\"> <c/></b></r>",
         "<r xml:space='preserve'><a> </a><b xml:space=\"default\"><c/></b></r>", "Minified XML."},
        {A::xml_minify, "\xEF\xBB\xBF<r/>\n", "<r/>", "Minified XML."},
        {A::xml_format, "<a  x='1'   y=\"2\" ></a>", "<a  x='1'   y=\"2\" >\n</a>", "Formatted XML."},
        // CDATA, comments, processing instructions, namespaces and references are kept as written.
        {A::xml_format, "<n:r xmlns:n=\"urn:x\"><?pi data?><![CDATA[ <raw> ]]><!--c--><n:e>&amp;&#65;</n:e></n:r>",
         "<n:r xmlns:n=\"urn:x\">\n  <?pi data?><![CDATA[ <raw> ]]><!--c-->\n  <n:e>\n    &amp;\n    &#65;\n  </n:e>\n</n:r>",
         "Formatted XML."},
        {A::xml_minify, "<!DOCTYPE r [ <!ENTITY e \"x>y\"> ]>\n<r>&e;</r>", "<!DOCTYPE r [ <!ENTITY e \"x>y\"> ]><r>&e;</r>", "Minified XML."},
    });
}

TEST(XmlActions, FormatTakesTheRequestIndentation) {
    // The indentation travels in the parameters of the context, not in the action. With "tab" and
    // no second value, one level comes out as a single tab character.
    TestContext context("<a><b/></a>", TransformationParams{IndentConfig{"tab", std::nullopt}});
    EXPECT_EQ(context.run(A::xml_format).text, "<a>\n\t<b/>\n</a>");
}

// Progress counts the input's bytes, through the walk and the reader's check, never backwards.
TEST(XmlActions, ProgressCoversBothPassesInInputBytes) {
    // One e element is 14 bytes, so the document is 20,000 * 14 + 7 = 280,007 bytes, long enough
    // for more than fifty progress reports.
    std::string text = "<r>";
    for (int i = 0; i < 20'000; ++i) text += "<e a=\"1\">x</e>";
    text += "</r>";
    for (A action : {A::xml_format, A::xml_minify, A::xml_validate}) {
        TestContext context(text);
        EXPECT_FALSE(context.run(action).is_failed()) << action_identifier(action);
        EXPECT_GT(context.progress.size(), 50u) << action_identifier(action);
        // A report is a pair of bytes done and total bytes. The total must stay the input size in
        // both passes, and the first number may repeat but not drop, so the second pass cannot
        // start again from zero.
        for (std::size_t i = 0; i < context.progress.size(); ++i) {
            EXPECT_EQ(context.progress[i].second, text.size());
            if (i > 0) EXPECT_GE(context.progress[i].first, context.progress[i - 1].first);
        }
        // The last report may fall short of the end, but it has to be past nine tenths, here
        // 252,006 of 280,007 bytes, and must not exceed the input.
        EXPECT_GT(context.progress.back().first, text.size() * 9 / 10);
        EXPECT_LE(context.progress.back().first, text.size());
    }
}

TEST(XmlActions, RefusalsNameTheFault) {
    struct Case {
        std::string input;
        std::string message;
    };
    const Case cases[] = {
        {"<a xml:space=\"keep\"/>", "Invalid XML: xml:space must be 'default' or 'preserve', found 'keep'."},
        {"<a/><b/>", "Invalid XML: document has more than one root element."},
        {"hello<a/>", "Invalid XML: text is not inside the root element."},
        {"", "Invalid XML: document has no root element."},
        {"<!-- only -->", "Invalid XML: document has no root element."},
        {"<a><b></a>", "Invalid XML: ill-formed document: expected `</b>`, but `</a>` was found"},
        {"<a></a></b>", "Invalid XML: ill-formed document: close tag `</b>` does not match any open tag"},
        {"<a>", "Invalid XML: one or more elements are not closed."},
        {"<a><!-- x", "Invalid XML: syntax error: comment not closed: `-->` not found before end of input"},
        {"<a x=\"1/>", "Invalid XML: syntax error: attribute value not closed: `\"` not found before end of input"},
        {"<a", "Invalid XML: syntax error: tag not closed: `>` not found before end of input"},
        {"<a><![CDATA[x</a>", "Invalid XML: syntax error: CDATA not closed: `]]>` not found before end of input"},
        {"<a>&amp</a>", "Invalid XML: ill-formed document: entity or character reference not closed: `;` not found before end of input"},
        {"&x;<a/>", "Invalid XML: entity reference is not inside the root element."},
        {"<![CDATA[x]]><a/>", "Invalid XML: CDATA is not inside the root element."},
    };
    for (const auto& c : cases) {
        for (A action : {A::xml_format, A::xml_minify}) {
            // Both rewriting actions must fail with the sentence that validate gives below, so a
            // fault is worded alike whichever action meets it.
            const TransformOutcome outcome = run_action(action, c.input);
            EXPECT_TRUE(outcome.is_failed()) << c.input;
            EXPECT_EQ(outcome.message, c.message) << c.input;
        }
        // For validate a malformed document is an ordinary result: the kind is message, and the
        // level alone tells it from a success.
        const TransformOutcome validated = run_action(A::xml_validate, c.input);
        EXPECT_EQ(validated.kind, TransformOutcome::Kind::message) << c.input;
        EXPECT_EQ(validated.level, MessageLevel::error) << c.input;
        EXPECT_EQ(validated.message, c.message) << c.input;
    }
    // References in the attribute value are resolved before it is compared: &#115; is the letter
    // s, so the value reads "preserve" and is accepted.
    EXPECT_EQ(run_action(A::xml_validate, "<a xml:space=\"pre&#115;erve\"/>").message, "XML is well-formed.");
}

// What the walker lets through, libxml2 refuses with its own description.
TEST(XmlActions, TheReaderRefusesTheRest) {
    // In order: a repeated attribute, an undeclared entity, a name that starts with a digit, a
    // control character, and a raw less-than sign in an attribute value. Just the prefix is
    // compared, because the words after it come from the library.
    for (std::string bad : {"<a b=\"1\" b=\"2\"/>", "<a>&undefined;</a>", "<1a/>", "<a>\x01</a>", "<a b=\"<\"/>"}) {
        const TransformOutcome outcome = run_action(A::xml_validate, bad);
        EXPECT_EQ(outcome.level, MessageLevel::error) << bad;
        EXPECT_TRUE(outcome.message.starts_with("Invalid XML: ")) << bad << ": " << outcome.message;
    }
}

// Entities are never expanded into the output nor fetched from outside, and an entity bomb answers
// one sentence quickly.
TEST(XmlActions, EntityBombsAndExternalEntitiesAreHarmless) {
    // Each level names the level below ten times, so lol9 stands for 10^9 copies of a three-byte
    // text, about 3 GB if it were expanded.
    std::string bomb = "<?xml version=\"1.0\"?>\n<!DOCTYPE lolz [\n<!ENTITY lol \"lol\">\n";
    for (int i = 1; i <= 9; ++i) {
        bomb += "<!ENTITY lol" + std::to_string(i) + " \"";
        // The base entity has no number, so level 1 refers to lol, level 2 to lol1, and so on up
        // to lol9.
        for (int j = 0; j < 10; ++j) bomb += "&lol" + (i > 1 ? std::to_string(i - 1) : std::string()) + ";";
        bomb += "\">\n";
    }
    bomb += "]>\n<lolz>&lol9;</lolz>";
    // The last 20 bytes are the newline and the 19-byte root element. Replacing them moves the
    // reference into an attribute value, which has to be limited just as element content is.
    const std::string in_attribute = bomb.substr(0, bomb.size() - 20) + "<lolz a=\"&lol9;\"/>";
    const auto started = std::chrono::steady_clock::now();
    for (const std::string& text : {bomb, in_attribute}) {
        for (A action : {A::xml_minify, A::xml_validate}) {
            const TransformOutcome outcome = run_action(action, text);
            // The declarations form no cycle, as each names the level below, yet the refusal
            // speaks of a loop. Minify gives it too, so its output also depends on the reader's
            // check.
            EXPECT_TRUE(outcome.message.starts_with("Invalid XML: Detected an entity reference loop at line ")) << outcome.message;
        }
    }
    // Far above a refusal's time even in the sanitized build on a loaded machine; an expansion the
    // limits missed would not end at all.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));

    // The declaration and the reference must both come out as written, with just the newline
    // between the document type and the root removed. File content in the output, or a failure to
    // load it, would break one of the two checks.
    const TransformOutcome external =
        run_action(A::xml_minify, "<!DOCTYPE r [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>\n<r>&x;</r>");
    ASSERT_FALSE(external.is_failed()) << external.message;
    EXPECT_EQ(external.text, "<!DOCTYPE r [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><r>&x;</r>");

    // 100,000 levels are far beyond the limit of 256, so the input must be refused by depth; a
    // walk that recursed without a limit could exhaust the stack here.
    std::string nested;
    for (int i = 0; i < 100'000; ++i) nested += "<a>";
    for (int i = 0; i < 100'000; ++i) nested += "</a>";
    EXPECT_EQ(run_action(A::xml_format, nested).message, "Invalid XML: elements are nested deeper than 256 levels.");
}

}  // namespace
}  // namespace vornalith::transform::testing
