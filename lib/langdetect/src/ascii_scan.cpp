#include "langdetect/ascii_scan.h"

#include "langdetect/line_views.h"

namespace vornalith::langdetect {

namespace {

bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The byte at `i`, or 0 past the end (0 is none of the bytes tested).
char at(std::string_view s, std::size_t i) { return i < s.size() ? s[i] : '\0'; }

}  // namespace

bool ascii_has_call(std::string_view line) {
    // A match starts a maximal word run that begins with a letter or "_"; giving back word bytes
    // cannot produce white space or "(", so the run must be followed by them.
    for (std::size_t i = 0; i < line.size();) {
        if (!is_ascii_word_byte(line[i])) {
            ++i;
            continue;
        }
        const char first = line[i];
        std::size_t end = i + 1;
        while (end < line.size() && is_ascii_word_byte(line[end])) ++end;
        if (!(first >= '0' && first <= '9')) {
            std::size_t k = end;
            while (k < line.size() && is_space(line[k])) ++k;
            if (at(line, k) == '(') return true;
        }
        i = end;
    }
    return false;
}

bool ascii_is_key_value(std::string_view line) {
    // Every part is greedy over bytes the next part cannot start with, so no backtracking helps.
    std::size_t i = 0;
    while (i < line.size() && is_space(line[i])) ++i;
    if (!is_ascii_word_byte(at(line, i))) return false;
    ++i;
    while (i < line.size() && (is_ascii_word_byte(line[i]) || line[i] == '.' || line[i] == '-' || line[i] == '/')) ++i;
    while (i < line.size() && is_space(line[i])) ++i;
    if (at(line, i) != ':' && at(line, i) != '=') return false;
    ++i;
    while (i < line.size() && is_space(line[i])) ++i;
    return i < line.size();
}

std::size_t ascii_count_redirections(std::string_view t) {
    std::size_t n = 0;
    for (std::size_t p = 0; p < t.size();) {
        std::size_t len = 0;
        std::size_t q = p;
        if (t[q] == '1' || t[q] == '2') ++q;  // a digit that is not followed by ">" cannot match
        if (at(t, q) == '>') {
            if (at(t, q + 1) == '>' && is_space(at(t, q + 2))) len = q + 3 - p;
            else if (is_space(at(t, q + 1))) len = q + 2 - p;
        } else if (q == p && is_space(t[p]) && at(t, p + 1) == '<' && is_space(at(t, p + 2))) {
            len = 3;
        }
        if (len) {
            ++n;
            p += len;
        } else {
            ++p;
        }
    }
    return n;
}

}  // namespace vornalith::langdetect
