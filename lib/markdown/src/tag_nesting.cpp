/*
 * Replays the tags of raw HTML on a stack of open element names, so that the nesting depth is
 * known before the HTML is passed on. admit_raw works on a trial view: `base` is how much of the
 * committed stack survives and `pushed` holds what the chunk has opened, and open_ changes only
 * once the whole chunk fits. A raw end tag can also close an element put there by open(). Names
 * are compared exactly and admit_raw folds its own to lower case, so open() and close() need
 * lower-case names to match them.
 */
#include "tag_nesting.h"

#include <algorithm>
#include <array>

namespace vornalith::markdown {

namespace {

constexpr std::array<std::string_view, 18> kVoidElements = {
    "area", "base", "basefont", "bgsound", "br", "col", "embed", "frame", "hr",
    "img", "input", "keygen", "link", "meta", "param", "source", "track", "wbr"};

bool is_void(std::string_view name) {
    return std::find(kVoidElements.begin(), kVoidElements.end(), name) != kVoidElements.end();
}

bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// Index of the '>' that ends the tag whose name ends at `i`, skipping quoted attribute values.
std::size_t tag_end(std::string_view html, std::size_t i) {
    // The last character outside quotes that is not white space. A quote starts a value only after
    // `=`, so in `<a title="x>y">` the first `>` is skipped, while in `<a b">` the stray quote
    // hides nothing.
    char last = 0;
    for (; i < html.size(); ++i) {
        const char c = html[i];
        if (c == '>') return i;
        if ((c == '"' || c == '\'') && last == '=') {
            const std::size_t quote = html.find(c, i + 1);
            if (quote == std::string_view::npos) return std::string_view::npos;
            i = quote;
            last = c;
            continue;
        }
        if (!is_space(c)) last = c;
    }
    return std::string_view::npos;
}

}  // namespace

void TagNesting::close(std::string_view name) {
    // Counts down from the top of the stack; with div, p, em open, closing p leaves only div.
    for (std::size_t i = open_.size(); i-- > 0;) {
        if (open_[i] == name) {
            open_.resize(i);
            return;
        }
    }
}

bool TagNesting::admit_raw(std::string_view html) {
    // Simulated on the committed stack's prefix plus the chunk's own pushes, committed at the end.
    std::size_t base = open_.size();
    std::vector<std::string> pushed;
    std::size_t i = 0;
    while ((i = html.find('<', i)) != std::string_view::npos) {
        if (html.substr(i, 4) == "<!--") {
            const std::size_t end = html.find("-->", i + 4);
            if (end == std::string_view::npos) break;
            i = end + 3;
            continue;
        }
        const bool end_tag = i + 1 < html.size() && html[i + 1] == '/';
        std::size_t k = i + 1 + (end_tag ? 1 : 0);
        // A `<` not followed by a letter, as in `a < b`, opens no tag; stepping one character on
        // lets the next `<` be found.
        if (k >= html.size() || !is_alpha(html[k])) {
            ++i;
            continue;
        }
        std::string name;
        for (; k < html.size() && !is_space(html[k]) && html[k] != '/' && html[k] != '>'; ++k) {
            const char c = html[k];
            name.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
        }
        const std::size_t gt = tag_end(html, k);
        if (gt == std::string_view::npos) break;  // the parser takes the rest as this tag's attributes
        i = gt + 1;
        if (end_tag) {
            auto own = std::find(pushed.rbegin(), pushed.rend(), name);
            if (own != pushed.rend()) {
                // A reverse iterator's base() lies one past its element, hence the std::next: with
                // div, b, i pushed, `</b>` leaves div.
                pushed.erase(std::next(own).base(), pushed.end());
                continue;
            }
            // Reached only when the chunk opened no such element itself. The match lies below
            // everything pushed, so those go too.
            for (std::size_t j = base; j-- > 0;) {
                if (open_[j] == name) {
                    base = j;
                    pushed.clear();
                    break;
                }
            }
        } else if (!is_void(name)) {
            pushed.push_back(std::move(name));
            // Checked at each push, so a passing peak counts: with a cap of 3 and two elements
            // open, `<b><i></i></b>` is refused.
            if (base + pushed.size() > cap_) return false;
        }
    }
    open_.resize(base);
    for (auto& name : pushed) open_.push_back(std::move(name));
    return true;
}

}  // namespace vornalith::markdown
