/*
 * Checks that line endings and encodings convert between their text names and enum values, and
 * that unknown names come back as errors.
 */
#include <gtest/gtest.h>

#include "base/formats.h"

namespace vornalith {
namespace {

TEST(Formats, EveryTextParsesToItsValueAndBack) {
    for (auto value : {LineEnding::Lf, LineEnding::Crlf}) {
        EXPECT_EQ(*parse_line_ending(line_ending_name(value)), value);
    }
    // The round trip above would also pass with the two names swapped; the literals tie each name
    // to its value.
    EXPECT_EQ(*parse_line_ending("lf"), LineEnding::Lf);
    EXPECT_EQ(*parse_line_ending("crlf"), LineEnding::Crlf);
    const std::pair<const char*, DocumentEncoding> encodings[] = {
        {"utf-8", DocumentEncoding::Utf8},          {"utf-8-bom", DocumentEncoding::Utf8Bom},
        {"utf-16le", DocumentEncoding::Utf16Le},    {"utf-16be", DocumentEncoding::Utf16Be},
        {"windows-1252", DocumentEncoding::Windows1252},
    };
    for (const auto& [text, value] : encodings) {
        EXPECT_EQ(*parse_document_encoding(text), value) << text;
        EXPECT_EQ(document_encoding_name(value), text);
    }
    // Holds the number itself, so inserting an encoding before this one fails here.
    EXPECT_EQ(static_cast<int>(DocumentEncoding::Windows1252), 4);
}

TEST(Formats, AnythingElseIsRefusedWithTheTextAsGiven) {
    // Matching is exact: nothing is trimmed or folded, so " lf" is refused and the message repeats
    // it with its space.
    for (const char* text : {"LF", " lf", "CRLF", "cr", "", "lf\n"}) {
        EXPECT_EQ(parse_line_ending(text).error(), std::string("Unsupported line ending: ") + text);
    }
    for (const char* text : {"UTF-8", "utf8", "utf-16", "latin1", " utf-8", ""}) {
        EXPECT_EQ(parse_document_encoding(text).error(), std::string("Unsupported character encoding: ") + text);
    }
}

}  // namespace
}  // namespace vornalith
