/*
 * Checks the conversions between Unix times and RFC 3339 timestamps, then the UUID actions. The
 * time actions depend on the input alone, so tables of exact results and error sentences cover
 * them. The UUID actions call generator functions installed through set_uuid_generators; that
 * setting lasts beyond a single run, so the test installs its own and clears them afterwards.
 */
#include <gtest/gtest.h>

#include <string>

#include "action_cases.h"
#include "transform/generators.h"

namespace vornalith::transform {
namespace {

using testing::expect_action_failures;
using testing::expect_action_texts;
using testing::run_action;

constexpr auto kSecondsToRfc = TransformAction::time_unix_seconds_to_rfc3339;
constexpr auto kMillisToRfc = TransformAction::time_unix_milliseconds_to_rfc3339;
constexpr auto kRfcToSeconds = TransformAction::time_rfc3339_to_unix_seconds;
constexpr auto kRfcToMillis = TransformAction::time_rfc3339_to_unix_milliseconds;

// Fractions are cut towards the past, not towards zero: half a second before 1970 gives -1 in
// seconds and -500 in milliseconds. Years outside 0000 to 9999 get a sign, and year 0 exists, so
// the second before it falls in -0001. The leap second 23:59:60 gives the same number as the
// following midnight, 1483228800. An offset is subtracted: 946684800 less 86340 seconds for +23:59
// is 946598460.
TEST(TimeActions, Conversions) {
    // The bytes E2 88 92 are U+2212, a minus sign accepted in the offset like a hyphen. That
    // literal is split in two because a hex escape takes in every hex digit after it and would
    // swallow the 01.
    expect_action_texts({
        {kSecondsToRfc, "0", "1970-01-01T00:00:00Z"},
        {kSecondsToRfc, " 1700000000\n", "2023-11-14T22:13:20Z"},
        {kSecondsToRfc, "+5", "1970-01-01T00:00:05Z"},
        {kSecondsToRfc, "-1", "1969-12-31T23:59:59Z"},
        {kSecondsToRfc, "951782400", "2000-02-29T00:00:00Z"},
        {kSecondsToRfc, "253402300799", "9999-12-31T23:59:59Z"},
        {kSecondsToRfc, "253402300800", "+10000-01-01T00:00:00Z"},
        {kSecondsToRfc, "-62167219200", "0000-01-01T00:00:00Z"},
        {kSecondsToRfc, "-62167219201", "-0001-12-31T23:59:59Z"},
        {kSecondsToRfc, "8210266876799", "+262142-12-31T23:59:59Z"},
        {kSecondsToRfc, "-8334601228800", "-262143-01-01T00:00:00Z"},
        {kMillisToRfc, "1700000000123", "2023-11-14T22:13:20.123Z"},
        {kMillisToRfc, "0", "1970-01-01T00:00:00.000Z"},
        {kMillisToRfc, "-1", "1969-12-31T23:59:59.999Z"},
        {kRfcToSeconds, "2023-11-14T23:13:20+01:00", "1700000000"},
        {kRfcToSeconds, "2023-11-14 22:13:20.9999z", "1700000000"},
        {kRfcToMillis, "2023-11-14 22:13:20.9999z", "1700000000999"},
        {kRfcToSeconds, "1970-01-01T00:00:00Z", "0"},
        {kRfcToSeconds, "1969-12-31T23:59:59.5Z", "-1"},
        {kRfcToMillis, "1969-12-31T23:59:59.5Z", "-500"},
        {kRfcToSeconds, "2023-11-14t21:13:20\xE2\x88\x92" "01:00", "1700000000"},
        {kRfcToSeconds, "2016-12-31T23:59:60Z", "1483228800"},
        {kRfcToSeconds, "0000-01-01T00:00:00Z", "-62167219200"},
        {kRfcToSeconds, "2000-01-01T00:00:00+23:59", "946598460"},
    });
}

// Numbers can fail at two stages. 9223372036854775808 does not fit 64 bits and fails while being
// parsed; 8210266876800 parses but lies one second past the last supported date, which has its own
// sentence. Timestamps separate a wrong shape, such as slashes in the date, from a well-formed but
// impossible value, such as February 30 or second 61.
TEST(TimeActions, Failures) {
    expect_action_failures({
        {kSecondsToRfc, "", "Invalid Unix-seconds value: cannot parse integer from empty string"},
        {kSecondsToRfc, " \n ", "Invalid Unix-seconds value: cannot parse integer from empty string"},
        {kSecondsToRfc, "1.5", "Invalid Unix-seconds value: invalid digit found in string"},
        {kSecondsToRfc, "1e3", "Invalid Unix-seconds value: invalid digit found in string"},
        {kSecondsToRfc, "1 000", "Invalid Unix-seconds value: invalid digit found in string"},
        {kSecondsToRfc, "-", "Invalid Unix-seconds value: invalid digit found in string"},
        {kMillisToRfc, "9223372036854775808",
         "Invalid Unix-milliseconds value: number too large to fit in target type"},
        {kMillisToRfc, "-9223372036854775809",
         "Invalid Unix-milliseconds value: number too small to fit in target type"},
        {kSecondsToRfc, "8210266876800", "Unix-seconds value is outside the supported date range."},
        {kSecondsToRfc, "9223372036854775807", "Unix-seconds value is outside the supported date range."},
        {kSecondsToRfc, "-8334601228801", "Unix-seconds value is outside the supported date range."},
        {kSecondsToRfc, "-9223372036854775808", "Unix-seconds value is outside the supported date range."},
        {kRfcToSeconds, "2023-11-14T22:13:20", "Invalid RFC 3339 timestamp: premature end of input"},
        {kRfcToSeconds, "2023-11-14", "Invalid RFC 3339 timestamp: premature end of input"},
        {kRfcToSeconds, "2023-02-30T00:00:00Z", "Invalid RFC 3339 timestamp: input is out of range"},
        {kRfcToSeconds, "2023-11-14T24:00:00Z", "Invalid RFC 3339 timestamp: input is out of range"},
        {kRfcToSeconds, "2023-11-14T22:13:61Z", "Invalid RFC 3339 timestamp: input is out of range"},
        {kRfcToSeconds, "2023-11-14T22:13:20+24:00", "Invalid RFC 3339 timestamp: input is out of range"},
        {kRfcToSeconds, "2023-11-14X22:13:20Z", "Invalid RFC 3339 timestamp: input contains invalid characters"},
        {kRfcToSeconds, "2023/11/14T22:13:20Z", "Invalid RFC 3339 timestamp: input contains invalid characters"},
        {kRfcToSeconds, "2023-11-14T22:13:20.Z", "Invalid RFC 3339 timestamp: input contains invalid characters"},
        {kRfcToSeconds, "2023-11-14T22:13:20Z junk", "Invalid RFC 3339 timestamp: trailing input"},
        {kRfcToSeconds, "1700000000", "Invalid RFC 3339 timestamp: input contains invalid characters"},
    });
}

TEST(TimeActions, RoundTripAndMessages) {
    const auto to_seconds = run_action(kRfcToSeconds, "1970-01-01T00:00:00Z");
    EXPECT_EQ(to_seconds.message, "Converted RFC 3339 to Unix seconds.");
    // Feeds the text of one conversion into the other, so both directions have to agree on the
    // format.
    const auto back = run_action(kSecondsToRfc, to_seconds.text);
    EXPECT_EQ(back.text, "1970-01-01T00:00:00Z");
    EXPECT_EQ(back.message, "Converted Unix seconds to RFC 3339 UTC.");
    EXPECT_EQ(back.level, MessageLevel::success);
    // A timestamp is no integer, so running the same action on its own result fails instead of
    // leaving the text as it is.
    EXPECT_TRUE(run_action(kSecondsToRfc, back.text).is_failed());
}

// Fixed values make the inserted text predictable. The third group starts with the version digit,
// 4 here and 7 below.
std::string fake_uuid_v4() { return "5b3f8e2a-1c4d-4e6f-9a0b-7c8d9e0f1a2b"; }
std::string fake_uuid_v7() { return "0190a5e8-7a2b-7000-8000-000000000001"; }

TEST(UuidActions, ComeFromTheProgramsGeneratorsAndIgnoreTheText) {
    // Starts from no generators, so the result does not depend on what ran earlier in the program.
    set_uuid_generators({});
    EXPECT_EQ(run_action(TransformAction::generate_uuid_v7, "").message,
              "Transformation generate.uuid-v7 is not available yet.");
    set_uuid_generators({&fake_uuid_v4, &fake_uuid_v7});
    // The input "selected" has no influence on the result; the generated value takes its place.
    const auto v4 = run_action(TransformAction::generate_uuid_v4, "selected");
    EXPECT_EQ(v4.text, fake_uuid_v4());
    EXPECT_EQ(v4.message, "Inserted UUID v4.");
    const auto v7 = run_action(TransformAction::generate_uuid_v7, "");
    EXPECT_EQ(v7.text, fake_uuid_v7());
    EXPECT_EQ(v7.message, "Inserted UUID v7.");
    // The input is compared once the value has been made: when both are equal, the notice says so
    // instead of reporting an insertion.
    EXPECT_EQ(run_action(TransformAction::generate_uuid_v7, fake_uuid_v7()).message, "Generated UUID matches the source.");
    // Later tests in the same program would otherwise get the fixed values. The EXPECT checks
    // above do not leave the test when they fail, so this line is still reached.
    set_uuid_generators({});
}

}  // namespace
}  // namespace vornalith::transform
