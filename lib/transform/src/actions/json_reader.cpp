// One JSON reader for both readings. Written here rather than taken from a library because both
// readings have fixed error texts at fixed positions, the lenient one must accept trailing commas and
// report every key's byte range, and the tree must merge repeated keys in place; none of the kept
// readers gives all of that.
#include <charconv>
#include <cstring>
#include <memory>
#include <unordered_map>

#include "actions/json_model.h"
#include "text/unicode.h"

namespace vornalith::transform::actions {
namespace {

// Holds one open container while its contents are read. Reader keeps these on a heap stack instead
// of recursing: read_value pushes one at an opening bracket, start_member fills in `key`, add()
// takes the finished child, and run() moves `container` out and pops the frame at the closing
// bracket. The container therefore belongs to its frame until it closes, and only then becomes a
// value for the frame below or the root.
struct Frame {
    JsonValue container;
    bool is_object = false;
    std::size_t open = 0;  // offset of the bracket
    std::string key;       // the key whose value is being read
    std::size_t count = 0;
    std::unique_ptr<std::unordered_map<std::string, std::size_t>> index;  // for objects with many keys

    // For an object, `key` must already name this value, as start_member leaves it. A repeated key
    // replaces the earlier value but keeps its place: {"a":1,"b":2,"a":3} gives a=3, then b=2. A
    // reading that only checks the text stores nothing, so repeated keys go unnoticed there.
    void add(JsonValue value, bool build) {
        ++count;
        if (!build) return;
        if (!is_object) {
            container.items.push_back(std::move(value));
            return;
        }
        auto& members = container.members;
        constexpr std::size_t kLinearKeys = 16;
        // Up to 16 members a scan of the vector finds repeats; the next add builds the index once
        // from the members present and uses it from then on. It stores positions, which stay valid
        // because members are only appended or overwritten here, not removed or reordered.
        if (!index && members.size() >= kLinearKeys) {
            index = std::make_unique<std::unordered_map<std::string, std::size_t>>();
            for (std::size_t i = 0; i < members.size(); ++i) index->emplace(members[i].key, i);
        }
        if (index) {
            // The size before the append is the position the new member is about to take. The
            // index gets its own copy of the key, since push_back below moves `key` away.
            auto [it, inserted] = index->emplace(key, members.size());
            if (!inserted) {
                members[it->second].value = std::move(value);
                return;
            }
        } else {
            for (auto& member : members) {
                if (member.key == key) {
                    member.value = std::move(value);
                    return;
                }
            }
        }
        members.push_back(JsonMember{std::move(key), std::move(value)});
    }
};

// A byte offset is enough while reading; describe() works out line and column only once a reading
// has failed, so a good text pays nothing for them.
struct ParseError {
    const char* description;
    std::size_t at;
};

// Walks the text once, with p_ moving only forward. The reading methods return false on failure,
// with either error_ or cancelled_ set, and the caller must then stop and pass the false on. On
// success each leaves p_ just past what it read. The object borrows the text and the options, so
// both must outlive it.
class Reader {
public:
    Reader(std::string_view text, const JsonReadOptions& options)
        : s_(text), n_(text.size()), options_(options), lenient_(options.reading == JsonReading::lenient) {}

    Result<JsonValue> run();

private:
    bool is_space(char c) const {
        return c == ' ' || c == '\n' || c == '\r' || c == '\t' || (lenient_ && c == '\f');
    }
    // Skips white space and, when lenient, comments; false with the error set on a bad comment.
    bool skip();
    // Gives false so that a method can record the error and return in one statement.
    bool fail(const char* description, std::size_t at) {
        error_ = ParseError{description, at};
        return false;
    }
    bool read_string(std::string* out);
    bool read_number(JsonValue& value);
    bool read_word(JsonValue& value);
    // Reads a scalar or opens a container at p_; `opened` tells which.
    bool read_value(JsonValue& value, bool& opened, std::vector<Frame>& stack);
    bool unexpected_value_token();
    bool start_member();  // the key and colon of a member at p_, leaving p_ at its value
    bool unterminated(const Frame& frame, bool expecting_value);
    std::string describe(const ParseError& error) const;

    std::string_view s_;
    std::size_t n_;
    std::size_t p_ = 0;
    const JsonReadOptions& options_;
    bool lenient_;
    ParseError error_{nullptr, 0};
    // Stays empty for every other error; describe() adds its extra sentence only when this is
    // filled.
    std::string error_message_code_;  // the escape named by "Invalid unicode escape sequence"
    std::vector<Frame> stack_;
    std::uint64_t values_ = 0;
    bool cancelled_ = false;
};

// After true, p_ is at the end of the text or on a character that is neither white space nor the
// start of a comment, so callers must test p_ against n_ before looking at s_[p_]. A slash that
// opens no comment stays in place for the caller to refuse; in the strict reading that is every
// slash.
bool Reader::skip() {
    while (p_ < n_) {
        const char c = s_[p_];
        if (is_space(c)) {
            ++p_;
            continue;
        }
        if (!lenient_ || c != '/' || p_ + 1 >= n_) return true;
        if (s_[p_ + 1] == '/') {
            const auto end = s_.find('\n', p_ + 2);
            p_ = end == std::string_view::npos ? n_ : end + 1;
        } else if (s_[p_ + 1] == '*') {
            const auto end = s_.find("*/", p_ + 2);
            if (end == std::string_view::npos) return fail("Unterminated comment block", p_);
            p_ = end + 2;
        } else {
            return true;
        }
    }
    return true;
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Starts with p_ on the opening quote and ends past the closing one. With a null `out` all escapes
// are still checked, but nothing is decoded or stored.
bool Reader::read_string(std::string* out) {
    const std::size_t start = p_;
    ++p_;  // the opening quote
    // An unclosed string is reported at its opening quote by the lenient reading and at the end of
    // the text by the strict one.
    auto eof = [&] { return fail(lenient_ ? "Unterminated string literal" : "EOF while parsing a string", lenient_ ? start : n_); };
    // Reads four hex digits after "\u" at p_; -1 with the error set when they are not there.
    auto read_hex4 = [&]() -> long {
        long code = 0;
        for (int i = 0; i < 4; ++i) {
            // The comma operator records the error through eof() and then yields the -1 that
            // callers test for.
            if (p_ >= n_) return eof(), -1;
            const int d = hex_digit(s_[p_]);
            if (d < 0) return fail(lenient_ ? "Expected four hex digits" : "invalid escape", p_), -1;
            code = code * 16 + d;
            ++p_;
        }
        return code;
    };
    while (true) {
        // Plain bytes are gathered into one run and appended together. The run stops at a quote, a
        // backslash or, in the strict reading, a control character; the lenient reading keeps
        // control characters, raw line breaks among them, as content.
        std::size_t run = p_;
        while (run < n_) {
            const unsigned char c = static_cast<unsigned char>(s_[run]);
            if (c == '"' || c == '\\' || (c < 0x20 && !lenient_)) break;
            ++run;
        }
        if (out) out->append(s_.data() + p_, run - p_);
        p_ = run;
        if (p_ >= n_) return eof();
        const char c = s_[p_];
        if (c == '"') {
            ++p_;
            return true;
        }
        if (c != '\\') return fail("control character (\\u0000-\\u001F) found while parsing a string", p_);
        const std::size_t escape = p_;
        if (++p_ >= n_) return eof();
        char decoded = 0;
        switch (s_[p_]) {
            case '"': decoded = '"'; break;
            case '\\': decoded = '\\'; break;
            case '/': decoded = '/'; break;
            case 'b': decoded = '\b'; break;
            case 'f': decoded = '\f'; break;
            case 'n': decoded = '\n'; break;
            case 'r': decoded = '\r'; break;
            case 't': decoded = '\t'; break;
            case 'u': break;
            default: return fail(lenient_ ? "Invalid escape in double quote string" : "invalid escape", lenient_ ? escape : p_);
        }
        ++p_;
        if (decoded != 0) {
            if (out) out->push_back(decoded);
            continue;
        }
        const std::size_t digits = p_;
        long code = read_hex4();
        if (code < 0) return false;
        if (code >= 0xD800 && code <= 0xDFFF) {
            const bool leading = code < 0xDC00;
            const bool escape_follows = p_ + 1 < n_ && s_[p_] == '\\' && s_[p_ + 1] == 'u';
            if (leading && escape_follows) {
                p_ += 2;
                const long low = read_hex4();
                if (low < 0) return false;
                if (low >= 0xDC00 && low <= 0xDFFF) {
                    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                } else if (lenient_) {
                    // Names the first escape's four digits even when the second one is at fault,
                    // and points at the first backslash.
                    error_message_code_ = std::string(s_.substr(digits, 4));
                    return fail("Invalid unicode escape sequence", escape);
                } else {
                    return fail("lone leading surrogate in hex escape", p_);
                }
            } else if (lenient_) {
                error_message_code_ = std::string(s_.substr(digits, 4));
                return fail("Invalid unicode escape sequence", escape);
            } else {
                return fail(leading && p_ < n_ ? "unexpected end of hex escape" : "lone leading surrogate in hex escape", p_);
            }
        }
        if (out) text::append_utf8(*out, static_cast<char32_t>(code));
    }
}

// Expects p_ on a minus sign or a digit. The syntax is checked first by hand, so from_chars later
// sees only a literal already known to be well formed.
bool Reader::read_number(JsonValue& value) {
    const std::size_t start = p_;
    bool negative = false;
    if (s_[p_] == '-') {
        negative = true;
        if (++p_ >= n_ || s_[p_] < '0' || s_[p_] > '9')
            return fail(lenient_ ? "Expected digit following negative sign" : "invalid number", p_);
    }
    auto digit = [&](std::size_t i) { return i < n_ && s_[i] >= '0' && s_[i] <= '9'; };
    if (s_[p_] == '0') {
        ++p_;
        if (p_ < n_ && (s_[p_] == 'x' || s_[p_] == 'X') && lenient_) return fail("Hexadecimal numbers are not allowed", start);
        // The lenient reading stops after the zero instead: in [01] it takes 0 as the element, and
        // run() then reports the missing comma at the 1.
        if (digit(p_) && !lenient_) return fail("invalid number", p_);
    } else {
        while (digit(p_)) ++p_;
    }
    bool integral = true;
    if (p_ < n_ && s_[p_] == '.') {
        integral = false;
        ++p_;
        if (!digit(p_)) return fail(lenient_ ? "Expected digit" : "invalid number", p_);
        while (digit(p_)) ++p_;
    }
    bool negative_exponent = false;
    if (p_ < n_ && (s_[p_] == 'e' || s_[p_] == 'E')) {
        integral = false;
        ++p_;
        const bool sign = p_ < n_ && (s_[p_] == '+' || s_[p_] == '-');
        if (sign) negative_exponent = s_[p_++] == '-';
        if (!digit(p_))
            return fail(lenient_ ? (sign ? "Expected digit" : "Expected plus, minus, or digit in number literal") : "invalid number", p_);
        while (digit(p_)) ++p_;
    }
    // Range is looked at only when building, so a strict check without building accepts 1e400
    // while a building one can refuse it.
    if (!options_.build) return true;
    const char* first = s_.data() + start;
    const char* last = s_.data() + p_;
    // Whole numbers take the narrowest fit: int64 first, uint64 for 9223372036854775808 and up,
    // and past 18446744073709551615, or below the int64 minimum, they fall through to double. The
    // sign picks the branch because from_chars does not take a minus for an unsigned type.
    if (integral) {
        if (negative) {
            std::int64_t v = 0;
            if (std::from_chars(first, last, v).ec == std::errc()) {
                value.type = JsonValue::Type::integer;
                value.integer = v;
                return true;
            }
        } else {
            std::uint64_t v = 0;
            if (std::from_chars(first, last, v).ec == std::errc()) {
                if (v <= static_cast<std::uint64_t>(INT64_MAX)) {
                    value.type = JsonValue::Type::integer;
                    value.integer = static_cast<std::int64_t>(v);
                } else {
                    value.type = JsonValue::Type::unsigned_integer;
                    value.unsigned_integer = v;
                }
                return true;
            }
        }
    }
    double d = 0;
    const auto result = std::from_chars(first, last, d);
    if (result.ec == std::errc::result_out_of_range) {
        // Underflow reads as zero; only overflow is out of range.
        const bool overflow = !negative_exponent && std::string_view(first, last - first).find_first_of("123456789") != std::string_view::npos;
        if (overflow) {
            if (options_.huge_numbers_as_text) {
                value.type = JsonValue::Type::number_text;
                value.text.assign(first, last);
                return true;
            }
            // Points at the literal's last character, as p_ is already past it.
            if (!lenient_) return fail("number out of range", p_ - 1);
        }
        // from_chars leaves `d` untouched when the result is out of range, so the zero is set here
        // with the literal's sign: -1e-400 becomes -0.0.
        d = negative ? -0.0 : 0.0;
    }
    value.type = JsonValue::Type::floating;
    value.floating = d;
    return true;
}

// The lenient reading takes the whole run of word characters, so nullx is an unexpected word. The
// strict one stops after null and leaves the x to be refused as whatever follows the value. For
// null nothing is set, which relies on `value` arriving freshly constructed.
bool Reader::read_word(JsonValue& value) {
    const std::size_t start = p_;
    auto word_char = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$';
    };
    std::size_t end = p_;
    while (end < n_ && word_char(s_[end])) ++end;
    const std::string_view word = s_.substr(start, end - start);
    if (lenient_) {
        if (word == "true" || word == "false") {
            value.type = JsonValue::Type::boolean;
            value.boolean = word == "true";
        } else if (word != "null") {
            return fail("Unexpected word", start);
        }
        p_ = end;
        return true;
    }
    // Strict: the literal must be spelled out; the word's own end does not matter.
    for (std::string_view literal : {"true", "false", "null"}) {
        if (s_[start] != literal[0]) continue;
        for (std::size_t i = 1; i < literal.size(); ++i) {
            if (start + i >= n_) return fail("EOF while parsing a value", n_);
            if (s_[start + i] != literal[i]) return fail("expected ident", start + i);
        }
        p_ = start + literal.size();
        if (literal != "null") {
            value.type = JsonValue::Type::boolean;
            value.boolean = literal == "true";
        }
        return true;
    }
    return fail("expected value", start);
}

bool Reader::unexpected_value_token() {
    const char c = s_[p_];
    if (!lenient_) return fail("expected value", p_);
    switch (c) {
        case '}': return fail("Unexpected close brace", p_);
        case ']': return fail("Unexpected close bracket", p_);
        case ':': return fail("Unexpected colon", p_);
        case ',': return fail("Unexpected comma", p_);
        case '\'': return fail("Single-quoted strings are not allowed", p_);
        case '+': return fail("Unary plus on numbers is not allowed", p_);
        default: return fail("Unexpected token", p_);
    }
}

// When `opened` comes back true, `value` is untouched and p_ is just past the bracket; the content
// goes to the new frame until run() closes it.
bool Reader::read_value(JsonValue& value, bool& opened, std::vector<Frame>& stack) {
    opened = false;
    // Containers count as values too. A text with fewer than 4,096 values is not polled at all.
    if ((++values_ & 0xFFF) == 0 && options_.cancelled && (*options_.cancelled)()) {
        cancelled_ = true;
        return false;
    }
    const char c = s_[p_];
    if (c == '{' || c == '[') {
        // The stack holds the containers already open, so the 128th is accepted and the 129th
        // refused. Layout::run recognises the lenient wording by its start, so a change to it must
        // be made in both places.
        if (stack.size() >= kMaxJsonNesting)
            return fail(lenient_ ? "Maximum nesting depth exceeded" : "recursion limit exceeded", p_);
        Frame frame;
        frame.is_object = c == '{';
        frame.open = p_;
        if (options_.build) frame.container.type = frame.is_object ? JsonValue::Type::object : JsonValue::Type::array;
        stack.push_back(std::move(frame));
        ++p_;
        opened = true;
        return true;
    }
    if (c == '"') {
        if (!options_.build) return read_string(nullptr);
        value.type = JsonValue::Type::string;
        return read_string(&value.text);
    }
    if (c == '-' || (c >= '0' && c <= '9')) return read_number(value);
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$') return read_word(value);
    return unexpected_value_token();
}

std::string Reader::describe(const ParseError& error) const {
    const std::size_t at = std::min(error.at, n_);
    const std::size_t line_start = [&] {
        // The search starts before the offending byte, so an error on a line break belongs to the
        // line it ends. Offset zero is handled apart because at - 1 would wrap round and search
        // the whole text.
        const auto lf = at == 0 ? std::string_view::npos : s_.rfind('\n', at - 1);
        return lf == std::string_view::npos ? std::size_t{0} : lf + 1;
    }();
    std::size_t line = 1;
    for (std::size_t i = 0; i < line_start; ++i) line += s_[i] == '\n';
    std::string message = error.description;
    if (lenient_) {
        if (!error_message_code_.empty()) message += ". '" + error_message_code_ + "' is not a valid UTF8 character";
        std::size_t column = 1;
        // Continuation bytes are skipped, so in ["é" 1] the missing comma is at column 6, though
        // the 1 is the seventh byte.
        for (std::size_t i = line_start; i < at; ++i) column += (static_cast<unsigned char>(s_[i]) & 0xC0) != 0x80;
        return message + " on line " + std::to_string(line) + " column " + std::to_string(column);
    }
    // The strict column counts bytes up to and including the offending one. At the end of the text
    // there is none to include: "[1" fails at column 2, and a final line break gives column 0 of
    // the next line.
    const std::size_t consumed = at < n_ ? at + 1 : n_;
    return message + " at line " + std::to_string(line) + " column " + std::to_string(consumed - line_start);
}

bool Reader::start_member() {
    if (s_[p_] != '"') {
        const char c = s_[p_];
        if (!lenient_) return fail("key must be a string", p_);
        if (c == '\'') return fail("Single-quoted strings are not allowed", p_);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$' || c == '-')
            return fail("Expected string for object property", p_);
        if (c == ',') return fail("Unexpected comma", p_);
        return fail("Unexpected token in object", p_);
    }
    Frame& frame = stack_.back();
    const std::size_t key_begin = p_;
    // The same frame serves all members of the object, and read_string appends, so the previous
    // key must go first.
    frame.key.clear();
    const bool need_key = options_.build || options_.on_key;
    if (!read_string(need_key ? &frame.key : nullptr)) return false;
    // Runs before the colon and value are checked, so a visitor may have been given keys of a text
    // that then fails to read. At this point p_ is just past the closing quote.
    if (options_.on_key) (*options_.on_key)(frame.key, key_begin, p_);
    if (!skip()) return false;
    if (p_ >= n_ || s_[p_] != ':') {
        if (lenient_) return fail("Expected colon after the string or word in object property", p_);
        return fail(p_ >= n_ ? "EOF while parsing an object" : "expected `:`", p_);
    }
    ++p_;
    if (!skip()) return false;
    // The lenient reading catches an absent value here to give it its own message; in the strict
    // one {"a":} passes on to read_value, which reports "expected value".
    if (p_ >= n_ || (lenient_ && (s_[p_] == '}' || s_[p_] == ',')))
        return fail(lenient_ ? "Expected value after colon in object property" : "EOF while parsing a value", p_);
    return true;
}

// Lenient errors point at the innermost open bracket, strict ones at the end of the text.
// `expecting_value` affects only the strict wording: "[1" ends inside a list, "[1," ends where a
// value was due.
bool Reader::unterminated(const Frame& frame, bool expecting_value) {
    if (lenient_) return fail(frame.is_object ? "Unterminated object" : "Unterminated array", frame.open);
    if (expecting_value) return fail("EOF while parsing a value", n_);
    return fail(frame.is_object ? "EOF while parsing an object" : "EOF while parsing a list", n_);
}

// For [[1],2] two frames open, 1 goes to the inner one, and its bracket turns that container into
// `value`. The inner loop then adds it to the outer frame, meets the comma and lets the outer loop
// read 2; the last bracket empties the stack and leaves the root.
Result<JsonValue> Reader::run() {
    const auto failure = [&]() -> Result<JsonValue> {
        // Must be tested first: a cancelled reading sets no error_, and describe() would build a
        // string from its null description.
        if (cancelled_) return cancelled_failure();
        return Failure{describe(error_)};
    };
    if (!skip()) return failure();
    if (p_ >= n_) {
        if (lenient_) return Failure{std::string(kJsonEmptyDocument)};
        fail("EOF while parsing a value", n_);
        return failure();
    }
    JsonValue root;
    // Each turn reads the value that starts at p_, then whatever closes or follows it.
    while (true) {
        JsonValue value;
        bool opened = false;
        if (!read_value(value, opened, stack_)) return failure();
        if (opened) {
            if (!skip()) return failure();
            Frame& frame = stack_.back();
            if (p_ >= n_) {
                unterminated(frame, !frame.is_object);
                return failure();
            }
            if (s_[p_] == (frame.is_object ? '}' : ']')) {
                ++p_;
                // The container has to be moved out before pop_back destroys the frame, and
                // `frame` must not be used after that.
                value = std::move(frame.container);
                stack_.pop_back();
            } else if (!frame.is_object) {
                continue;  // the first element starts at p_
            } else {
                if (!start_member()) return failure();
                continue;
            }
        }
        // `value` is complete: hand it to its container and read what follows.
        bool next_value = false;
        // Each turn hands over one finished value and closes at most one container, so a run of
        // brackets such as ]]] unwinds here without recursion. A comma followed by another element
        // leaves the loop with next_value set; the break at an empty stack leaves it false.
        while (!next_value) {
            if (stack_.empty()) {
                root = std::move(value);
                break;
            }
            Frame& frame = stack_.back();
            frame.add(std::move(value), options_.build);
            value = JsonValue();
            const char close = frame.is_object ? '}' : ']';
            if (!skip()) return failure();
            if (p_ >= n_) {
                unterminated(frame, false);
                return failure();
            }
            if (s_[p_] != close) {
                if (s_[p_] != ',') {
                    fail(lenient_ ? "Expected comma" : (frame.is_object ? "expected `,` or `}`" : "expected `,` or `]`"), p_);
                    return failure();
                }
                ++p_;
                if (!skip()) return failure();
                if (p_ >= n_) {
                    unterminated(frame, true);
                    return failure();
                }
                // A closing bracket here means a trailing comma, which only the lenient reading
                // lets through. A second comma is not caught here: in [1,,2] the reading goes on
                // and read_value refuses it.
                if (s_[p_] != close) {
                    if (frame.is_object && !start_member()) return failure();
                    next_value = true;
                    continue;
                }
                if (!lenient_) {
                    fail("trailing comma", p_);
                    return failure();
                }
            }
            ++p_;
            value = std::move(frame.container);
            stack_.pop_back();
        }
        if (!next_value) break;
    }
    if (!skip()) return failure();
    if (p_ < n_) {
        fail(lenient_ ? "Text cannot contain more than one JSON value" : "trailing characters", p_);
        return failure();
    }
    return root;
}

}  // namespace

Result<JsonValue> read_json(std::string_view text, const JsonReadOptions& options) {
    Reader reader(text, options);
    return reader.run();
}

}  // namespace vornalith::transform::actions
