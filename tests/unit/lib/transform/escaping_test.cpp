/*
 * Runs the escaping, percent-encoding, query-string and defanging actions on fixed inputs and
 * checks the text and message that come back. One table covers single runs; the tests after it
 * chain actions with their inverses, feed them empty text and start them already cancelled. The
 * last test skips the action layer and calls the form-urlencoded helpers themselves, whose
 * treatment of spaces and tildes differs from that of url_encode.
 */
#include <gtest/gtest.h>

#include <string>

#include "action_cases.h"
#include "actions/percent_encoding.h"

namespace vornalith::transform {
namespace {

using testing::expect_action_cases;
using testing::run_action;
using A = TransformAction;
using namespace std::string_literals;

TEST(EscapingActions, Table) {
    // A row holds the action, the input, the expected text and the expected message; a failing row
    // has its error in the third place and an empty fourth. Where the text comes back unchanged,
    // the message must say there was nothing to do. Literals with a NUL carry the s suffix, since
    // a plain one would end at it.
    expect_action_cases({
        {A::text_rot13, "Hello, World!", "Uryyb, Jbeyq!", "Applied ROT-13."},
        {A::text_rot13, "123 \u00c4\u00d6", "123 \u00c4\u00d6", "Text contains no ASCII letters."},
        {A::text_add_slashes, "It's \"x\"\\", "It\\'s \\\"x\\\"\\\\", "Added slashes."},
        {A::text_add_slashes, "a\0b\n"s, "a\\0b\n", "Added slashes."},
        {A::text_add_slashes, "plain\ttext", "plain\ttext", "No characters needed escaping."},
        {A::text_remove_slashes, "It\\'s \\\"x\\\"\\\\", "It's \"x\"\\", "Removed slashes."},
        {A::text_remove_slashes, "a\\", "a", "Removed slashes."},
        {A::text_remove_slashes, "\\0", "\0"s, "Removed slashes."},
        {A::text_remove_slashes, "\\n\\\u00e9", "n\u00e9", "Removed slashes."},
        {A::url_encode, "a b", "a%20b", "URL-encoded."},
        {A::url_encode, "\u00e9/?~-._\n", "%C3%A9%2F%3F~-._%0A", "URL-encoded."},
        {A::url_encode, "safe-text_1.0~", "safe-text_1.0~", "Text is already URL-encoded."},
        // Broken and incomplete percent sequences stay; "+" is not a space here.
        {A::url_decode, "a+b%2Bc%zz%4", "a+b+c%zz%4", "URL-decoded."},
        {A::url_decode, "%e2%82%ac%", "\u20ac%", "URL-decoded."},
        {A::url_decode, "%FF", "URL decode failed: invalid utf-8 sequence of 1 bytes from index 0", ""},
        {A::url_decode, "abcd%E2%82", "URL decode failed: incomplete utf-8 byte sequence from index 4", ""},
        {A::url_query_to_json, "?a=1&&b=x+y&a=%26", "{\n  \"a\": [\n    \"1\",\n    \"&\"\n  ],\n  \"b\": \"x y\"\n}",
         "Converted query string to JSON."},
        {A::url_query_to_json, "page?x=1", "{\n  \"page?x\": \"1\"\n}", "Converted query string to JSON."},
        {A::url_query_to_json, " flag&q=%FFa%zz&e=\"\n", "{\n  \"flag\": \"\",\n  \"q\": \"\ufffda%zz\",\n  \"e\": \"\\\"\"\n}",
         "Converted query string to JSON."},
        {A::url_query_to_json, "?", "{}", "Converted query string to JSON."},
        {A::url_json_to_query, R"({"q": "a b", "tags": [1, true, null], "e": [], "n": -2.5, "s": "\u00e9&=~*"})",
         "q=a+b&tags=1&tags=true&tags=&n=-2.5&s=%C3%A9%26%3D%7E*", "Converted JSON to a query string."},
        {A::url_json_to_query, "{}", "", "Converted JSON to a query string."},
        // Numbers keep the text they were written with.
        {A::url_json_to_query, R"({"a": 0.00001, "b": 1e22, "c": [1.50, -7, 1E-7], "d": 123456789012345678901234567890})",
         "a=0.00001&b=1e22&c=1.50&c=-7&c=1E-7&d=123456789012345678901234567890", "Converted JSON to a query string."},
        {A::url_json_to_query, "[1, 2]", "JSON to Query String requires a top-level object.", ""},
        {A::url_json_to_query, R"({"a": {"b": 1}})", "Query parameter values must be scalars or arrays of scalars.", ""},
        {A::url_json_to_query, R"({"a": [[1]]})", "Query parameter values must be scalars or arrays of scalars.", ""},
        {A::security_url_defang, "Done. Next.", "Done[.] Next[.]", "Defanged URLs."},
        {A::security_url_defang, "HTTPS://a.b/x", "hXXpS[://]a[.]b/x", "Defanged URLs."},
        {A::security_url_defang, "no dots", "no dots", "No URLs to defang."},
        {A::security_url_refang, "hXXps[://]a[.]b HxXP", "https://a.b http", "Refanged URLs."},
        {A::security_url_refang, "plain", "plain", "No defanged URLs found."},
    });
}

TEST(EscapingActions, NonJsonInputNamesTheParserFault) {
    const TransformOutcome outcome = run_action(A::url_json_to_query, "{\"a\": ");
    EXPECT_TRUE(outcome.is_failed());
    // Only the start is compared, as the rest is the parser's own wording; rfind with position 0
    // matches at the front or not at all.
    EXPECT_EQ(outcome.message.rfind("Invalid JSON: ", 0), 0u) << outcome.message;
    // The brackets are also never closed, yet the depth limit must be the fault reported.
    const TransformOutcome deep = run_action(A::url_json_to_query, std::string(100000, '['));
    EXPECT_EQ(deep.message, "Invalid JSON: nesting is deeper than 512 levels");
}

TEST(EscapingActions, RoundTrips) {
    // Without the s suffix the string would stop at the NUL and the URL after it would go
    // untested.
    const std::string text = "It's a \"quote\" \\ and \0 NUL, https://ex.ample/a.b?c=d"s;
    const std::string slashed = run_action(A::text_add_slashes, text).text;
    EXPECT_EQ(run_action(A::text_remove_slashes, slashed).text, text);
    // ROT-13 undoes itself, since two shifts of 13 make a full turn of the 26 letters.
    EXPECT_EQ(run_action(A::text_rot13, run_action(A::text_rot13, text).text).text, text);
    const std::string defanged = run_action(A::security_url_defang, "HtTp://a.b").text;
    // The letter case of the scheme is lost on the way: HtTp comes back as http.
    EXPECT_EQ(run_action(A::security_url_refang, defanged).text, "http://a.b");
    const std::string encoded = run_action(A::url_encode, text).text;
    EXPECT_EQ(run_action(A::url_decode, encoded).text, text);
}

TEST(EscapingActions, EmptyTextForEveryAction) {
    // url_json_to_query is left out because empty text is not JSON; it gets its own check after
    // the loop.
    for (A action : {A::text_rot13, A::text_add_slashes, A::text_remove_slashes, A::url_encode, A::url_decode,
                     A::url_query_to_json, A::security_url_defang, A::security_url_refang}) {
        const TransformOutcome outcome = run_action(action, "");
        EXPECT_EQ(outcome.kind, TransformOutcome::Kind::text) << action_identifier(action);
        if (outcome.kind != TransformOutcome::Kind::text) continue;
        EXPECT_EQ(outcome.text, action == A::url_query_to_json ? "{}" : "") << action_identifier(action);
    }
    EXPECT_EQ(run_action(A::url_json_to_query, "").message.rfind("Invalid JSON: ", 0), 0u);
}

TEST(EscapingActions, CancelledRunGivesNoText) {
    for (A action : {A::text_rot13, A::url_decode, A::url_query_to_json, A::url_json_to_query, A::security_url_defang}) {
        // The input is valid JSON, so url_json_to_query would give a=1 if it ran to the end, and
        // the message can come only from the cancellation.
        testing::TestContext context("{\"a\": 1}");
        context.cancelled = true;
        EXPECT_EQ(context.run(action).message, "Transformation cancelled.") << action_identifier(action);
    }
}

TEST(FormUrlencoded, DecodesPlusAndMendsBrokenBytes) {
    // Both + and %20 become spaces. E2 82 starts a three-byte character that the A cuts off, so
    // the two bytes turn into one U+FFFD, while the final lone % stays.
    EXPECT_EQ(actions::form_urlencoded_decode("a+b%20c%E2%82A%"), "a b c\ufffdA%");
    std::string out;
    actions::append_form_urlencoded(out, "a b~\n");
    // The form encoding writes a space as + and escapes the tilde, where url_encode gives %20 and
    // leaves ~ alone.
    EXPECT_EQ(out, "a+b%7E%0A");
}

}  // namespace
}  // namespace vornalith::transform
