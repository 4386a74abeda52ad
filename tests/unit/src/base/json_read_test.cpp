/*
 * Compares the in-place JSON reader with the library's own parser on valid text, then checks what
 * it refuses: malformed input, repeated keys and nesting past a limit. A refusal shows as a
 * discarded value; a caller that passes a DuplicateKey also learns which key was repeated.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "base/json_read.h"

namespace vornalith {
namespace {

// Taking the text by value gives the reader a copy of its own to work in, which ends on return;
// the result must not point into it.
Json read(std::string text) { return read_json_in_place(text); }

TEST(ReadJsonInPlace, BuildsWhatTheJsonLibraryBuilds) {
    std::string many_keys = "{";  // past the keys an object's duplicate check searches in order
    // Keys run from k40 down to k1, so they do not arrive sorted. Each pair ends in a comma, and
    // the last comma is then turned into the closing brace.
    for (int i = 40; i > 0; --i) many_keys += "\"k" + std::to_string(i) + "\":[" + std::to_string(i) + ",{\"x\":\"v\"}],";
    many_keys.back() = '}';
    const std::string texts[] = {
        many_keys,
        R"({"cmd":"x","args":{"text":"a\"b\\c\n\t\u00e9\ud83d\ude00","n":-5,"u":18446744073709551615,"f":1.5e3}})",
        R"([null,true,false,0,-0,123456789012345678901234567890,[],{},""])",
        R"({"order":[3,2,1],"a":{"b":{"c":[{"d":null}]}},"b":{"d":1},"c":[{"d":1},{"d":2}]})",
        "  \"caf\xC3\xA9 \xF0\x9F\x98\x80\"\n",
    };
    for (const auto& text : texts) {
        const Json expected = Json::parse(text);
        const Json got = read(text);
        EXPECT_EQ(got, expected) << text;
        // Equality treats 1 and 1.0 as the same number; the dumped text tells them apart.
        EXPECT_EQ(got.dump(), expected.dump()) << text;
    }
}

TEST(ReadJsonInPlace, RefusesWhatIsNotOneWellFormedValue) {
    // The explicit lengths keep zero bytes inside the strings. 1e400 is well formed but beyond the
    // range of a double, and \xC3 opens a UTF-8 sequence that never continues.
    const std::string texts[] = {
        "", "{", R"({"a":1,})", "[1] [2]", "nul", "1e400", R"("\x")", "\"\xFF\"", "\"\xC3\"", std::string("[1]\0[2]", 7),
        std::string("\"a\0b\"", 5),
        // A surrogate escape that is not half of a pair, high or low, in a value or a key.
        R"("\ud800")", R"("\udc00")", R"("\udfffx")", R"({"\udc00":1})", R"("\ud83d\ude00\udc00")",
    };
    for (const auto& text : texts) {
        EXPECT_TRUE(read(text).is_discarded()) << text;
    }
}

TEST(ReadJsonInPlace, RefusesAKeyGivenTwiceInOneObjectAndNamesIt) {
    struct Case {
        std::string text;
        DuplicateKey duplicate;
    };
    // The member is the outermost key on the way to the repeat, not the nearest one: in the third
    // case "z" repeats under "k", but "m" is reported. A top-level array has no such key and gives
    // "".
    const Case cases[] = {
        {R"({"content":"a","content":"b"})", {"content", "content"}},
        {R"({"onEvent":"x","request":{"actionId":"a","text":"","actionId":"b"}})", {"request", "actionId"}},
        {R"({"m":[{"k":{"z":1,"y":2,"z":3}}]})", {"m", "z"}},
        {R"([{"k":1,"k":2}])", {"", "k"}},
    };
    for (const auto& c : cases) {
        std::string text = c.text;
        std::optional<DuplicateKey> duplicate;
        EXPECT_TRUE(read_json_in_place(text, &duplicate).is_discarded()) << c.text;
        EXPECT_TRUE(duplicate.has_value()) << c.text;
        if (!duplicate) continue;
        EXPECT_EQ(duplicate->member, c.duplicate.member) << c.text;
        EXPECT_EQ(duplicate->key, c.duplicate.key) << c.text;
    }
    // Malformed text without a repeat must leave the optional empty, so the two kinds of refusal
    // stay distinct.
    std::string malformed = R"({"a":1,)";
    std::optional<DuplicateKey> none;
    EXPECT_TRUE(read_json_in_place(malformed, &none).is_discarded());
    EXPECT_FALSE(none.has_value());
}

TEST(ReadJsonInPlace, NestingIsBoundedAndLargeStringsStayOffTheStack) {
    // Alternates objects and arrays: depth 2 with ,"b":1 gives {"a":[0],"b":1}, so more keys
    // follow once the deep value has closed.
    auto nested = [](std::size_t depth, std::string_view after) {
        std::string text;
        for (std::size_t i = 0; i < depth; ++i) text += i % 2 ? "[" : "{\"a\":";
        text += "0";
        for (std::size_t i = depth; i-- > 0;) text += i % 2 ? "]" : std::string(after) + "}";
        return text;
    };
    EXPECT_FALSE(read(nested(kMaxJsonDepth, "")).is_discarded());
    // One level past the limit must already fail. The far greater depths must be refused by count,
    // before recursion could use up the stack.
    for (std::size_t depth : {kMaxJsonDepth + 1, std::size_t{50'000}, std::size_t{200'000}}) {
        EXPECT_TRUE(read(nested(depth, ",\"b\":1")).is_discarded()) << depth;
        EXPECT_TRUE(read(std::string(depth, '[') + std::string(depth, ']')).is_discarded()) << depth;
    }
    EXPECT_TRUE(read_json(nested(kMaxJsonDepth + 1, "")).is_discarded());
    // 8 MiB is the usual stack limit of a Linux main thread, so a copy of this string on the stack
    // would crash.
    const std::string big(8 * 1024 * 1024, 'x');
    const Json value = read("{\"text\":\"" + big + "\"}");
    EXPECT_EQ(value["text"].get_ref<const std::string&>(), big);
}

}  // namespace
}  // namespace vornalith
