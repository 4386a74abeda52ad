// Unix timestamps and RFC 3339 UTC texts, converted both ways. Calendar arithmetic is the date
// library's; years beyond its ±32,767 are reached through the 400-year Gregorian cycle.
#include <date/date.h>

#include <charconv>
#include <cstdint>
#include <optional>
#include <string>

#include "families.h"
#include "line_pieces.h"

namespace vornalith::transform {

namespace {

// 400 * 365 days plus 97 leap days; the calendar repeats exactly after this many days.
constexpr std::int64_t kDaysPer400Years = 146097;
// Inclusive year limits for written timestamps. Rfc3339Reader takes four-digit years only, so
// years outside 0 to 9999 can be written here but not read back.
constexpr std::int64_t kMinYear = -262143;
constexpr std::int64_t kMaxYear = 262142;

// Rounds towards negative infinity where C++ division rounds towards zero: -1 by 1000 gives -1,
// not 0. With a positive divisor, a - q * b therefore lies between 0 and b - 1, which the
// splitting of times before 1970 relies on.
std::int64_t floor_div(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

// When `value` is empty, `error` says why; it views a string literal, so it may be kept after the
// read.
struct IntegerRead {
    std::optional<std::int64_t> value;
    std::string_view error;
};

// A signed decimal integer: optional sign, one or more ASCII digits.
IntegerRead read_integer(std::string_view s) {
    if (s.empty()) return {std::nullopt, "cannot parse integer from empty string"};
    bool negative = false;
    std::size_t pos = 0;
    if (s[0] == '+' || s[0] == '-') {
        negative = s[0] == '-';
        pos = 1;
    }
    if (pos == s.size()) return {std::nullopt, "invalid digit found in string"};
    std::int64_t value = 0;
    for (; pos < s.size(); ++pos) {
        const char c = s[pos];
        if (c < '0' || c > '9') return {std::nullopt, "invalid digit found in string"};
        const int digit = c - '0';
        // Negative numbers are built by subtracting each digit, because the lowest 64-bit value
        // has no positive counterpart to negate. The scan stops at the first fault, so twenty
        // nines followed by a letter report a number too large, not an invalid digit.
        if (__builtin_mul_overflow(value, 10, &value) ||
            (negative ? __builtin_sub_overflow(value, digit, &value)
                      : __builtin_add_overflow(value, digit, &value))) {
            return {std::nullopt, negative ? "number too small to fit in target type"
                                           : "number too large to fit in target type"};
        }
    }
    return {value, {}};
}

std::string format_time_integer(std::int64_t value) { return std::to_string(value); }

// `width` is a minimum: longer values are written in full. The value must not be negative, or the
// zeros would land in front of its minus.
void append_padded(std::string& out, std::int64_t value, int width) {
    const std::string digits = std::to_string(value);
    if (static_cast<int>(digits.size()) < width) out.append(width - digits.size(), '0');
    out += digits;
}

// The RFC 3339 text of a day number, seconds of the day and optional milliseconds; nothing when
// the year lies outside the supported range.
std::optional<std::string> format_rfc3339(std::int64_t day, std::int64_t second_of_day,
                                          std::optional<std::int64_t> millis) {
    // Moves the day into the cycle that starts at 1970, so the date library only sees years 1970
    // to 2369. Day -1 gives cycle -1 and day 146096, which is 2369-12-31; taking 400 years off
    // again yields 1969-12-31.
    const std::int64_t cycles = floor_div(day, kDaysPer400Years);
    const std::int64_t day_in_cycle = day - cycles * kDaysPer400Years;
    const date::year_month_day ymd{date::sys_days{date::days{day_in_cycle}}};
    const std::int64_t year = static_cast<int>(ymd.year()) + 400 * cycles;
    if (year < kMinYear || year > kMaxYear) return std::nullopt;

    std::string out;
    // Years outside four digits carry a sign: 10000 is written "+10000" and -1 is written "-0001".
    if (year >= 0 && year <= 9999) {
        append_padded(out, year, 4);
    } else {
        out += year < 0 ? '-' : '+';
        // The minus is already written, so the year is negated before padding.
        append_padded(out, year < 0 ? -year : year, 4);
    }
    out += '-';
    append_padded(out, static_cast<unsigned>(ymd.month()), 2);
    out += '-';
    append_padded(out, static_cast<unsigned>(ymd.day()), 2);
    out += 'T';
    append_padded(out, second_of_day / 3600, 2);
    out += ':';
    append_padded(out, second_of_day / 60 % 60, 2);
    out += ':';
    append_padded(out, second_of_day % 60, 2);
    if (millis) {
        out += '.';
        append_padded(out, *millis, 3);
    }
    out += 'Z';
    return out;
}

// The whole trimmed text is one number; unlike the number actions this does not work line by line,
// and a second line makes it invalid.
TransformOutcome unix_to_rfc3339(TransformContext& context, bool milliseconds) {
    if (auto cancelled = check_cancelled(context)) return std::move(*cancelled);
    const std::string_view label = milliseconds ? "Unix-milliseconds value" : "Unix-seconds value";
    const IntegerRead read = read_integer(trim_unicode_whitespace(context.text));
    if (!read.value) {
        return TransformOutcome::failure("Invalid " + std::string(label) + ": " +
                                         std::string(read.error));
    }
    std::int64_t seconds = *read.value;
    std::optional<std::int64_t> millis;
    if (milliseconds) {
        // Floor division keeps the milliseconds between 0 and 999: -1 splits into second -1 and
        // 999 ms, giving 1969-12-31T23:59:59.999Z.
        seconds = floor_div(*read.value, 1000);
        millis = *read.value - seconds * 1000;
    }
    // Floored again, so the second of the day is 0 to 86399 before 1970 too: second -1 is day -1,
    // second 86399.
    const std::int64_t day = floor_div(seconds, 86400);
    auto text = format_rfc3339(day, seconds - day * 86400, millis);
    if (!text) {
        return TransformOutcome::failure(std::string(label) +
                                         " is outside the supported date range.");
    }
    return finish_text_transformation(context, std::move(*text),
                                      milliseconds ? "Converted Unix milliseconds to RFC 3339 UTC."
                                                   : "Converted Unix seconds to RFC 3339 UTC.",
                                      "Timestamp already matches the RFC 3339 output.");
}

// Reads an RFC 3339 date-time field by field; errors name the first fault as the text reads.
class Rfc3339Reader {
public:
    // Holds a view, so the text must outlive the reader. The position is not rewound, so a reader
    // serves a single read_millis call.
    explicit Rfc3339Reader(std::string_view text) : text_(text) {}

    // The instant in milliseconds (fraction beyond the third digit dropped), or an error.
    std::optional<std::int64_t> read_millis() {
        int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
        // The chain stops at the first field that fails, and that helper has already set the
        // error, so nothing later can overwrite it.
        if (!digits(4, year) || !literal('-') || !digits(2, month) || !literal('-') ||
            !digits(2, day)) {
            return std::nullopt;
        }
        if (!at_end() && (peek() == 'T' || peek() == 't' || peek() == ' ')) {
            ++pos_;
        } else if (!fail_at_current()) {
            return std::nullopt;
        }
        if (!digits(2, hour) || !literal(':') || !digits(2, minute) || !literal(':') ||
            !digits(2, second)) {
            return std::nullopt;
        }
        std::int64_t fraction_millis = 0;
        if (!at_end() && peek() == '.') {
            ++pos_;
            int count = 0;
            while (!at_end() && peek() >= '0' && peek() <= '9') {
                // Digits after the third are consumed but not added, so ".1239" gives 123 with no
                // rounding.
                if (count < 3) fraction_millis = fraction_millis * 10 + (peek() - '0');
                ++count;
                ++pos_;
            }
            if (count == 0 && !fail_at_current()) return std::nullopt;
            // Scales short fractions to milliseconds: ".5" has read 5 and becomes 500.
            for (; count < 3; ++count) fraction_millis *= 10;
        }
        // "Z" leaves all three at zero, which makes the offset zero.
        int offset_sign = 0, offset_hours = 0, offset_minutes = 0;
        if (at_end()) return fail("premature end of input");
        if (peek() == 'Z' || peek() == 'z') {
            ++pos_;
        } else {
            if (peek() == '+') {
                offset_sign = 1;
                ++pos_;
            } else if (peek() == '-') {
                offset_sign = -1;
                ++pos_;
            } else if (text_.substr(pos_).starts_with("\u2212")) {
                offset_sign = -1;
                // U+2212, the typographic minus, takes three bytes in UTF-8.
                pos_ += 3;
            } else {
                return fail("input contains invalid characters");
            }
            if (!digits(2, offset_hours) || !literal(':') || !digits(2, offset_minutes)) {
                return std::nullopt;
            }
        }
        // Ranges are checked only after the whole text has parsed, so month 13 in a text that also
        // lacks its offset is reported as a premature end.
        if (!at_end()) return fail("trailing input");

        const date::year_month_day ymd{date::year{year}, date::month(static_cast<unsigned>(month)),
                                       date::day(static_cast<unsigned>(day))};
        // ymd.ok() refuses days the month lacks, such as 30 February. Second 60 is allowed, and
        // 23:59:60 gives the same instant as 00:00:00 on the next day.
        if (!ymd.ok() || hour > 23 || minute > 59 || second > 60 || offset_hours > 23 ||
            offset_minutes > 59) {
            return fail("input is out of range");
        }
        const std::int64_t days = date::sys_days{ymd}.time_since_epoch().count();
        // The offset is how far local time is ahead of UTC, so it is subtracted below:
        // 12:00:00+02:00 is 10:00:00 UTC.
        const std::int64_t offset = offset_sign * (offset_hours * 3600 + offset_minutes * 60);
        // A leap second counts as second 59 and one whole second more.
        const std::int64_t seconds = days * 86400 + hour * 3600 + minute * 60 + second - offset;
        // The fraction is added before 1970 as well: 23:59:59.5 on 1969-12-31 is -1 * 1000 + 500 =
        // -500.
        return seconds * 1000 + fraction_millis;
    }

    std::string_view error() const { return error_; }

private:
    bool at_end() const { return pos_ >= text_.size(); }
    // Has no bounds check; callers test at_end() first.
    char peek() const { return text_[pos_]; }

    // Returns nullopt so that read_millis can record the error and leave in one statement.
    std::nullopt_t fail(std::string_view error) {
        error_ = error;
        return std::nullopt;
    }
    // The false result lets literal and digits pass the failure straight on.
    bool fail_at_current() {
        fail(at_end() ? "premature end of input" : "input contains invalid characters");
        return false;
    }
    bool literal(char c) {
        if (!at_end() && peek() == c) {
            ++pos_;
            return true;
        }
        return fail_at_current();
    }
    // Needs exactly `count` ASCII digits. On failure `value` holds a partial number and must not
    // be used; the counts of 2 and 4 used here cannot overflow an int.
    bool digits(int count, int& value) {
        value = 0;
        for (int i = 0; i < count; ++i) {
            if (at_end() || peek() < '0' || peek() > '9') return fail_at_current();
            value = value * 10 + (peek() - '0');
            ++pos_;
        }
        return true;
    }

    std::string_view text_;
    std::size_t pos_ = 0;
    std::string_view error_;
};

TransformOutcome rfc3339_to_unix(TransformContext& context, bool milliseconds) {
    if (auto cancelled = check_cancelled(context)) return std::move(*cancelled);
    Rfc3339Reader reader(trim_unicode_whitespace(context.text));
    const auto millis = reader.read_millis();
    if (!millis) {
        return TransformOutcome::failure("Invalid RFC 3339 timestamp: " +
                                         std::string(reader.error()));
    }
    // Floors, so instants before 1970 go to the earlier second: -500 ms gives -1, not 0.
    const std::int64_t value = milliseconds ? *millis : floor_div(*millis, 1000);
    return finish_text_transformation(
        context, format_time_integer(value),
        milliseconds ? "Converted RFC 3339 to Unix milliseconds."
                     : "Converted RFC 3339 to Unix seconds.",
        milliseconds ? "Timestamp already matches the Unix-milliseconds output."
                     : "Timestamp already matches the Unix-seconds output.");
}

// The four functions below only fix the unit flag, because the table entries take a context and
// nothing else.
TransformOutcome transform_time_unix_seconds_to_rfc3339(TransformContext& context) {
    return unix_to_rfc3339(context, false);
}
TransformOutcome transform_time_unix_milliseconds_to_rfc3339(TransformContext& context) {
    return unix_to_rfc3339(context, true);
}
TransformOutcome transform_time_rfc3339_to_unix_seconds(TransformContext& context) {
    return rfc3339_to_unix(context, false);
}
TransformOutcome transform_time_rfc3339_to_unix_milliseconds(TransformContext& context) {
    return rfc3339_to_unix(context, true);
}

}  // namespace

void register_time_actions(ActionTable& table) {
    table.add(TransformAction::time_unix_seconds_to_rfc3339, &transform_time_unix_seconds_to_rfc3339);
    table.add(TransformAction::time_unix_milliseconds_to_rfc3339,
              &transform_time_unix_milliseconds_to_rfc3339);
    table.add(TransformAction::time_rfc3339_to_unix_seconds, &transform_time_rfc3339_to_unix_seconds);
    table.add(TransformAction::time_rfc3339_to_unix_milliseconds,
              &transform_time_rfc3339_to_unix_milliseconds);
}

}  // namespace vornalith::transform
