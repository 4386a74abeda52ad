// XML actions: format, minify and validate. The walker cuts the text into markup and text events by
// their raw bytes, so attributes, quotes and references are written back exactly as they stand, and
// decides which white space survives; libxml2's streaming reader then checks everything else that
// makes a document well-formed. The reader loads nothing from outside (no network, no DTD, no
// external entities), substitutes no entities and keeps its default size limits.
#include <libxml/xmlreader.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "families.h"
#include "text/unicode.h"

namespace vornalith::transform {

namespace {

// One piece of the input. The views point into the lexer's text, which must outlive them, and
// `raw` leaves out the delimiters that Writer adds again: `<a b="1"/>` becomes kind empty with raw
// `a b="1"` and name `a`.
struct Event {
    enum class Kind { start, end, empty, text, cdata, comment, declaration, doctype, reference, end_of_input };
    Kind kind;
    std::string_view raw;   // the bytes to write back
    std::string_view name;  // element name (start, end, empty)
};

std::string syntax_error(std::string_view what) { return "Invalid XML: syntax error: " + std::string(what); }
std::string ill_formed(std::string_view what) { return "Invalid XML: ill-formed document: " + std::string(what); }

// The four characters XML counts as white space; std::isspace would also accept form feed and
// vertical tab and depends on the locale.
bool is_xml_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Cuts the text into events. Only the markup's extent is found here; names and characters are left
// to libxml2.
class Lexer {
public:
    explicit Lexer(std::string_view text) : s_(text) {
        // A byte order mark is not white space, so as a text event before the root it would make
        // walk fail. Skipped here, it doesn't reach the writer either.
        if (s_.starts_with("\xEF\xBB\xBF")) p_ = 3;
    }
    // The offset just past the last event, which walk reports as progress.
    std::size_t position() const { return p_; }

    // The next event, or the failure sentence.
    std::optional<Event> next(std::string& error);

private:
    // Takes everything from `from`, which must lie past the opening delimiter, up to the first
    // `close`. For `<!--x-->` at offset 0, `from` is 4, raw is `x` and the position moves to 8.
    std::optional<Event> until(std::size_t from, std::string_view close, Event::Kind kind, std::string_view what,
                               std::string& error) {
        const auto end = s_.find(close, from);
        if (end == std::string_view::npos) {
            error = syntax_error(std::string(what) + " not closed: `" + std::string(close) + "` not found before end of input");
            return std::nullopt;
        }
        p_ = end + close.size();
        return Event{kind, s_.substr(from, end - from), {}};
    }
    std::optional<Event> tag(std::string& error);
    std::optional<Event> doctype(std::string& error);

    std::string_view s_;
    std::size_t p_ = 0;
};

// Picks the kind of event from the first bytes at the position and moves past it. At the end of
// the text it returns end_of_input and leaves the position alone; on failure it fills `error` and
// returns nullopt.
std::optional<Event> Lexer::next(std::string& error) {
    if (p_ >= s_.size()) return Event{Event::Kind::end_of_input, {}, {}};
    const std::string_view rest = s_.substr(p_);
    if (rest[0] == '&') {
        // Any text up to the next `;` is taken as the reference's name; whether it is a valid one
        // is left to libxml2.
        const auto end = s_.find(';', p_);
        if (end == std::string_view::npos) {
            error = ill_formed("entity or character reference not closed: `;` not found before end of input");
            return std::nullopt;
        }
        const Event event{Event::Kind::reference, s_.substr(p_ + 1, end - p_ - 1), {}};
        p_ = end + 1;
        return event;
    }
    if (rest[0] != '<') {
        // find_first_of gives npos, the largest value, when no markup follows, and min turns that
        // into the end of the text.
        const auto end = std::min(s_.find_first_of("<&", p_), s_.size());
        const Event event{Event::Kind::text, s_.substr(p_, end - p_), {}};
        p_ = end;
        return event;
    }
    // These openers must be tested before tag(), which would accept `!--` or `?xml` as an element
    // name.
    if (rest.starts_with("<!--")) return until(p_ + 4, "-->", Event::Kind::comment, "comment", error);
    if (rest.starts_with("<![CDATA[")) return until(p_ + 9, "]]>", Event::Kind::cdata, "CDATA", error);
    if (rest.starts_with("<!DOCTYPE")) return doctype(error);
    if (rest.starts_with("<?")) {
        // The distinction serves the error message alone: the XML declaration and processing
        // instructions share one event kind.
        const bool declaration = rest.size() > 5 && rest.substr(2, 3) == "xml" && is_xml_space(rest[5]);
        return until(p_ + 2, "?>", Event::Kind::declaration, declaration ? "XML declaration" : "processing instruction", error);
    }
    return tag(error);
}

std::optional<Event> Lexer::doctype(std::string& error) {
    std::size_t i = p_ + 9;
    while (i < s_.size() && is_xml_space(s_[i])) ++i;
    // The white space after the keyword is left out of the event, since Writer puts a single space
    // there.
    const std::size_t content = i;
    // A `>` inside the internal subset doesn't end the DOCTYPE: in `<!DOCTYPE a [<!ELEMENT a
    // ANY>]>` the first `>` is met with one bracket open and passed over.
    int brackets = 0;
    for (; i < s_.size(); ++i) {
        const char c = s_[i];
        // Quoted literals are jumped over whole, because they may hold brackets or `>`.
        if (c == '"' || c == '\'') {
            const auto close = s_.find(c, i + 1);
            if (close == std::string_view::npos) break;
            i = close;
        } else if (c == '<' && s_.substr(i).starts_with("<!--")) {
            // Comments are jumped over too, as an apostrophe in one would otherwise open a
            // literal. The index lands on the comment's `>`, and the loop's increment steps past
            // it before it can be tested.
            const auto close = s_.find("-->", i + 4);
            if (close == std::string_view::npos) break;
            i = close + 2;
        } else if (c == '[') {
            ++brackets;
        } else if (c == ']') {
            --brackets;
        } else if (c == '>' && brackets <= 0) {
            p_ = i + 1;
            return Event{Event::Kind::doctype, s_.substr(content, i - content), {}};
        }
    }
    // Reached from an unclosed literal or comment as well as from running out of text.
    error = syntax_error("DOCTYPE not closed: `>` not found before end of input");
    return std::nullopt;
}

std::optional<Event> Lexer::tag(std::string& error) {
    const bool closing = s_.size() > p_ + 1 && s_[p_ + 1] == '/';
    const std::size_t content = p_ + (closing ? 2 : 1);
    // A name must follow `<` or `</` directly, so `< a>`, `<>`, `</ a>` and a lone `<` at the end
    // of the text are refused here.
    if (content >= s_.size() || is_xml_space(s_[content]) || s_[content] == '>' || s_[content] == '<' || s_[content] == '/' ||
        s_[content] == '=' || s_[content] == '"' || s_[content] == '\'') {
        error = syntax_error("unknown or missed symbol in markup");
        return std::nullopt;
    }
    std::size_t i = content;
    for (; i < s_.size() && s_[i] != '>'; ++i) {
        // A quoted attribute value may hold `>`, as in `<a b="x>y">`, so the scan jumps to the
        // closing quote. End tags take no attributes, and quotes in them get no such treatment.
        if (closing || (s_[i] != '"' && s_[i] != '\'')) continue;
        const auto close = s_.find(s_[i], i + 1);
        if (close == std::string_view::npos) {
            error = syntax_error(std::string("attribute value not closed: `") + s_[i] + "` not found before end of input");
            return std::nullopt;
        }
        i = close;
    }
    if (i >= s_.size()) {
        error = syntax_error("tag not closed: `>` not found before end of input");
        return std::nullopt;
    }
    std::string_view raw = s_.substr(content, i - content);
    p_ = i + 1;
    // The name also stops at `/`, so `<br/>` gives `br`.
    std::size_t name_end = 0;
    while (name_end < raw.size() && !is_xml_space(raw[name_end]) && raw[name_end] != '/') ++name_end;
    const std::string_view name = raw.substr(0, name_end);
    if (closing) {
        while (!raw.empty() && is_xml_space(raw.back())) raw.remove_suffix(1);
        return Event{Event::Kind::end, raw, name};
    }
    // Just the slash is cut off: `<a />` leaves raw `a ` with its space, and Writer's `/>`
    // restores the tag as it stood.
    if (!raw.empty() && raw.back() == '/') return Event{Event::Kind::empty, raw.substr(0, raw.size() - 1), name};
    return Event{Event::Kind::start, raw, name};
}

// The value of xml:space with its predefined and character references resolved.
std::optional<std::string> resolve_references(std::string_view value, std::string& error) {
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '&') {
            out += value[i];
            continue;
        }
        const auto end = value.find(';', i);
        if (end == std::string_view::npos) {
            error = "Invalid xml:space value: reference not closed";
            return std::nullopt;
        }
        const std::string_view name = value.substr(i + 1, end - i - 1);
        // Moves to the `;`, and the loop's increment goes on past it.
        i = end;
        if (name == "lt") out += '<';
        else if (name == "gt") out += '>';
        else if (name == "amp") out += '&';
        else if (name == "apos") out += '\'';
        else if (name == "quot") out += '"';
        else if (name.size() > 1 && name[0] == '#') {
            // `&#112;reserve` resolves to `preserve`. Only a lower-case `x` marks hexadecimal;
            // with `X` the decimal conversion stops at once and the reference is refused.
            const bool hex = name[1] == 'x';
            const std::string digits(name.substr(hex ? 2 : 1));
            char* stop = nullptr;
            const unsigned long code = digits.empty() ? 0 : std::strtoul(digits.c_str(), &stop, hex ? 16 : 10);
            // The test for empty digits must come first, since `stop` is still null then. A number
            // too large for strtoul comes back as its maximum and fails the range test, and
            // surrogates are refused because they can't be encoded as UTF-8.
            if (digits.empty() || *stop != '\0' || code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
                error = "Invalid xml:space value: invalid character reference";
                return std::nullopt;
            }
            text::append_utf8(out, static_cast<char32_t>(code));
        } else {
            error = "Invalid xml:space value: unknown entity '" + std::string(name) + "'";
            return std::nullopt;
        }
    }
    return out;
}

// This element's preserve flag from its xml:space attribute, else the inherited one.
std::optional<bool> resolve_xml_space(std::string_view tag, std::string_view name, bool inherited, std::string& error) {
    // A quick way out for tags without the attribute. A hit proves little, since the words may
    // stand inside another attribute's value, so the loop below reads the attributes one by one.
    const auto found = tag.find("xml:space");
    if (found == std::string_view::npos) return inherited;
    std::size_t i = name.size();
    while (i < tag.size()) {
        while (i < tag.size() && is_xml_space(tag[i])) ++i;
        std::size_t end = i;
        while (end < tag.size() && tag[end] != '=' && !is_xml_space(tag[end])) ++end;
        const std::string_view attribute = tag.substr(i, end - i);
        i = end;
        while (i < tag.size() && is_xml_space(tag[i])) ++i;
        if (i >= tag.size() || tag[i] != '=') break;  // malformed: libxml2 names it
        ++i;
        while (i < tag.size() && is_xml_space(tag[i])) ++i;
        if (i >= tag.size() || (tag[i] != '"' && tag[i] != '\'')) break;
        const auto close = tag.find(tag[i], i + 1);
        if (close == std::string_view::npos) break;
        const std::string_view value = tag.substr(i + 1, close - i - 1);
        i = close + 1;
        // Other attributes are read too, so that the scan steps over their quoted values.
        if (attribute != "xml:space") continue;
        const auto resolved = resolve_references(value, error);
        if (!resolved) return std::nullopt;
        if (*resolved == "preserve") return true;
        if (*resolved == "default") return false;
        error = "Invalid XML: xml:space must be 'default' or 'preserve', found '" + *resolved + "'.";
        return std::nullopt;
    }
    return inherited;
}

// Whether the text is empty or only Unicode White_Space; nothing when it is not UTF-8.
std::optional<bool> is_blank(std::string_view text) {
    // Three results are possible: a blank text gives true, a text with content false, and one that
    // reaches a non-ASCII byte and isn't valid UTF-8 gives nullopt.
    bool ascii = true;
    for (char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
        // The first visible ASCII character settles the answer without an encoding check: "a"
        // followed by a bad byte gives false here, and the bad byte is left for libxml2.
        if (!is_xml_space(c) && c != '\f' && c != '\v') return false;
    }
    if (ascii) return true;
    if (!text::is_valid_utf8(text)) return std::nullopt;
    return text::trim_white_space(text).empty();
}

// Joins events back into text, putting a line break and indentation between neighbouring pieces of
// markup. An empty unit turns the breaks off, which is how minifying works. Events must come in
// document order with their tags balanced, as walk delivers them, because the depth is counted
// from start and end tags. With a unit of two spaces, `<a><b/>t</a>` has `<b/>` on a new line,
// indented by two, and `t</a>` right after it.
class Writer {
public:
    explicit Writer(std::string unit, std::size_t reserve) : unit_(std::move(unit)) { out_.reserve(reserve); }

    void write(const Event& event) {
        using Kind = Event::Kind;
        if (event.kind == Kind::text || event.kind == Kind::cdata) {
            if (event.kind == Kind::text) out_ += event.raw;
            else out_.append("<![CDATA[").append(event.raw).append("]]>");
            // Markup after text stays on the same line, since a break there would add white space
            // to the text.
            pending_ = false;
            return;
        }
        // Lowered before the indentation is written, so that an end tag lines up with its start
        // tag.
        if (event.kind == Kind::end && depth_ > 0) --depth_;
        // Nothing is pending before the first event, so the output doesn't open with a line break.
        if (pending_ && !unit_.empty()) {
            out_ += '\n';
            for (std::size_t i = 0; i < depth_; ++i) out_ += unit_;
        }
        switch (event.kind) {
            // The depth grows after the tag itself is written, so it applies from the next event
            // on.
            case Kind::start: out_.append("<").append(event.raw).append(">"); ++depth_; break;
            case Kind::end: out_.append("</").append(event.raw).append(">"); break;
            case Kind::empty: out_.append("<").append(event.raw).append("/>"); break;
            case Kind::comment: out_.append("<!--").append(event.raw).append("-->"); break;
            case Kind::declaration: out_.append("<?").append(event.raw).append("?>"); break;
            case Kind::doctype: out_.append("<!DOCTYPE ").append(event.raw).append(">"); break;
            case Kind::reference: out_.append("&").append(event.raw).append(";"); break;
            default: break;
        }
        pending_ = true;
    }
    std::string& output() { return out_; }

private:
    std::string unit_;
    std::string out_;
    // Elements open at this point, and so the number of units that indent the next line.
    std::size_t depth_ = 0;
    // Whether the last event written was something other than text or CDATA, so that a line break
    // may come before the next markup.
    bool pending_ = false;
};

// libxml2's own default limit: deeper documents need its "huge" mode, which stays off.
inline constexpr std::size_t kMaxXmlNesting = 256;

// An open element on walk's stack. `has_content` turns true once the element itself holds
// non-blank text, a reference or non-empty CDATA, and blank text after that is kept. In `<a> <b/>
// t <c/> </a>` the first space is dropped, while the one before `</a>` stays.
struct Frame {
    std::string_view name;
    bool preserve_space;
    bool has_content;
};

// Progress counts the input's bytes; the walk reads the input once and libxml2's check once more,
// so each pass's position counts for half.
std::uint64_t combined_progress(std::uint64_t walked, std::uint64_t checked) { return (walked + checked) / 2; }

// Runs the walker over `text`, writing surviving events to `writer` when there is one.
std::optional<std::string> walk(TransformContext& context, Writer* writer) {
    Lexer lexer(context.text);
    std::vector<Frame> stack;
    bool root_seen = false;
    std::string error;
    for (std::uint64_t k = 0;; ++k) {
        // Cancellation is polled every 512 events, the first included, to keep its cost off most
        // steps.
        if (k % 512 == 0 && context.is_cancelled()) return std::string(kCancelledMessage);
        const auto event = lexer.next(error);
        if (!event) return error;
        // The second pass hasn't begun, so this walk brings progress to half of the text's size at
        // most.
        report_progress(context, combined_progress(lexer.position(), 0), context.text.size());
        using Kind = Event::Kind;
        switch (event->kind) {
            case Kind::start:
            case Kind::empty: {
                if (stack.empty()) {
                    if (root_seen) return std::string("Invalid XML: document has more than one root element.");
                    root_seen = true;
                }
                const bool inherited = !stack.empty() && stack.back().preserve_space;
                // Resolved for empty elements too, although they get no frame, so that a wrong
                // xml:space value is reported there as well.
                const auto preserve = resolve_xml_space(event->raw, event->name, inherited, error);
                if (!preserve) return error;
                if (event->kind == Kind::start) {
                    // Tested before the push: 256 elements may be open, and the start tag of a
                    // 257th fails.
                    if (stack.size() >= kMaxXmlNesting) return std::string("Invalid XML: elements are nested deeper than 256 levels.");
                    stack.push_back(Frame{event->name, *preserve, false});
                }
                break;
            }
            case Kind::end:
                if (stack.empty())
                    return ill_formed("close tag `</" + std::string(event->name) + ">` does not match any open tag");
                // Names are compared byte for byte, so `<A>` is not closed by `</a>`.
                if (stack.back().name != event->name)
                    return ill_formed("expected `</" + std::string(stack.back().name) + ">`, but `</" + std::string(event->name) +
                                      ">` was found");
                stack.pop_back();
                break;
            case Kind::text: {
                const auto blank = is_blank(event->raw);
                if (!blank) return std::string("Invalid XML text encoding: invalid UTF-8 sequence");
                if (stack.empty()) {
                    if (!*blank) return std::string("Invalid XML: text is not inside the root element.");
                    // White space outside the root is dropped, here by skipping the write below;
                    // breaks between the prolog's parts then come from Writer.
                    continue;
                }
                // Blank text is left out while the element neither preserves space nor has content
                // yet. What follows later isn't known at this point, so blanks already skipped
                // stay out.
                if (!*blank) stack.back().has_content = true;
                else if (!stack.back().preserve_space && !stack.back().has_content) continue;
                break;
            }
            case Kind::cdata:
                if (stack.empty()) return std::string("Invalid XML: CDATA is not inside the root element.");
                // An empty CDATA section doesn't count as content, but it is still written.
                if (!event->raw.empty()) stack.back().has_content = true;
                break;
            case Kind::reference:
                if (stack.empty()) return std::string("Invalid XML: entity reference is not inside the root element.");
                stack.back().has_content = true;
                break;
            case Kind::end_of_input:
                if (!stack.empty()) return std::string("Invalid XML: one or more elements are not closed.");
                if (!root_seen) return std::string("Invalid XML: document has no root element.");
                return std::nullopt;
            // Comments, declarations and the DOCTYPE pass at any place; libxml2 judges whether
            // they may stand there.
            default: break;
        }
        // Validation passes no writer, and the same checks run without building output.
        if (writer) {
            writer->write(*event);
            // Checked after each event, so output that grows too large stops the walk early
            // instead of at the end.
            if (!output_within_cap(writer->output().size())) return std::string(kOutputTooLargeMessage);
        }
    }
}

// Callback for libxml2, with `slot` pointing at check_well_formed's error string. The first error
// is kept, as later ones are often consequences of it, and warnings are passed over. For parser
// errors `int2` holds the column.
void keep_first_error(void* slot, xmlErrorPtr error) {
    auto& message = *static_cast<std::string*>(slot);
    if (!message.empty() || !error || !error->message || error->level < XML_ERR_ERROR) return;
    std::string text = error->message;
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    message = "Invalid XML: " + text + " at line " + std::to_string(error->line) + " column " + std::to_string(error->int2);
}

// libxml2's verdict on what the walker does not check: names, characters, attributes, entities.
std::optional<std::string> check_well_formed(TransformContext& context) {
    const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    // The cast to int relies on the size limit in run_checks. Naming UTF-8 makes the reader decode
    // the bytes that way whatever encoding the XML declaration states.
    xmlTextReaderPtr reader = xmlReaderForMemory(context.text.data(), static_cast<int>(context.text.size()), nullptr, "UTF-8", options);
    if (!reader) return std::string("Invalid XML: the reader could not start.");
    std::string error;
    // The handler keeps a pointer to the local string, which must therefore live until the reader
    // is freed.
    xmlTextReaderSetStructuredErrorHandler(reader, &keep_first_error, &error);
    int status = 1;
    // A status of 1 means a node was read, 0 the end of the document and a negative value a
    // failure.
    for (std::uint64_t k = 0; status == 1; ++k) {
        if (k % 512 == 0 && context.is_cancelled()) {
            // Replaces an error recorded earlier, so a cancelled run is reported as cancelled.
            error = std::string(kCancelledMessage);
            break;
        }
        status = xmlTextReaderRead(reader);
        // The call returns -1 when it can't tell; raising that to 0 comes before the unsigned
        // cast, which would turn it into a huge position.
        const auto consumed = static_cast<std::uint64_t>(std::max(xmlTextReaderByteConsumed(reader), 0L));
        // The walk counts as complete here, so progress runs from half of the text's size up to
        // all of it.
        report_progress(context, combined_progress(context.text.size(), std::min<std::uint64_t>(consumed, context.text.size())),
                        context.text.size());
    }
    xmlFreeTextReader(reader);
    // Covers a reader that fails without having handed the callback a message.
    if (status < 0 && error.empty()) error = "Invalid XML: the document is not well-formed.";
    // A recorded error fails the document even if the reader went on to its end with status 0.
    if (error.empty()) return std::nullopt;
    return error;
}

// The walk comes first, so its messages win over libxml2's for faults that both would find. By the
// time libxml2 gives its verdict the writer is already full, so its output may be used only when
// this returns nullopt.
std::optional<std::string> run_checks(TransformContext& context, Writer* writer) {
    if (context.text.size() > static_cast<std::size_t>(INT32_MAX)) return std::string("Invalid XML: the document is larger than 2 GB.");
    if (auto error = walk(context, writer)) return error;
    return check_well_formed(context);
}

TransformOutcome rewrite_xml(TransformContext& context, std::string unit, std::string_view success, std::string_view unchanged) {
    if (auto cancelled = check_cancelled(context)) return std::move(*cancelled);
    // Reserves a quarter more than the input, as room for added indentation.
    Writer writer(std::move(unit), context.text.size() + context.text.size() / 4);
    if (auto error = run_checks(context, &writer)) return TransformOutcome::failure(std::move(*error));
    return finish_text_transformation(context, std::move(writer.output()), success, unchanged);
}

TransformOutcome transform_xml_format(TransformContext& context) {
    const ResolvedIndent indent = resolve_indent_style(context.params, context.text);
    // The width is raised to at least 1 because Writer takes an empty unit as the order to write
    // no line breaks, which would turn formatting into minifying.
    return rewrite_xml(context, indent.use_tabs ? std::string("\t") : std::string(std::max<std::uint32_t>(indent.width, 1), ' '),
                       "Formatted XML.", "XML is already formatted.");
}

TransformOutcome transform_xml_minify(TransformContext& context) {
    // The empty unit makes Writer put events next to each other without breaks.
    return rewrite_xml(context, {}, "Minified XML.", "XML is already minified.");
}

TransformOutcome transform_xml_validate(TransformContext& context) {
    if (auto cancelled = check_cancelled(context)) return std::move(*cancelled);
    if (auto error = run_checks(context, nullptr)) {
        // A cancelled run is a failure of the action, while a malformed document is a normal
        // result of validation and goes out as an error message.
        if (*error == kCancelledMessage) return TransformOutcome::failure(std::move(*error));
        return message_outcome(context, std::move(*error), MessageLevel::error);
    }
    return message_outcome(context, "XML is well-formed.", MessageLevel::success);
}

}  // namespace

// The handlers are local to this namespace block, so they can be reached from elsewhere through
// the table's pointers alone.
void register_xml_actions(ActionTable& table) {
    table.add(TransformAction::xml_format, &transform_xml_format);
    table.add(TransformAction::xml_minify, &transform_xml_minify);
    table.add(TransformAction::xml_validate, &transform_xml_validate);
}

}  // namespace vornalith::transform
