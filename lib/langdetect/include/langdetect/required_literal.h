// A cheap pre-test for the built-in patterns: the longest run of literal characters that every match
// of a pattern must contain. A text without that run cannot match, so the regular expression is not
// run on it. This only saves time; what matches is unchanged.
#pragma once

#include <bitset>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vornalith::langdetect {

struct RequiredLiteral {
    std::string text;
    bool caseless = false;  // held in ASCII lower case; compared with the subject's ASCII lower case
};

// Nothing when the pattern's structure does not guarantee a literal run (top-level alternation,
// verbose mode, flags set after the start, an escape this reading does not know, or only optional
// and class atoms).
std::optional<RequiredLiteral> required_literal(std::string_view pattern);

// Literal texts of which every match of a pattern contains at least one, such as the words of
// `\b(fi|done|esac)\b`; a single run of literal characters is a choice of one.
struct LiteralChoice {
    std::vector<std::string> any_of;  // in ASCII lower case when caseless
    bool caseless = false;
};

// Every choice that a pattern's structure guarantees (each literal run, each group of plain literal
// alternatives that is not optional); empty where required_literal answers nothing for want of a
// structure it can read, or when the pattern has no such run or group.
std::vector<LiteralChoice> required_literal_choices(std::string_view pattern);

// The byte pairs present in one subject, exactly and in ASCII lower case: a literal can only occur
// in the subject when every pair of it does (and, for one byte, that byte), which is tested in time
// proportional to the literal instead of the subject. The subject must outlive the index.
class LiteralIndex {
public:
    explicit LiteralIndex(std::string_view subject);
    // False only when the subject cannot contain the literal.
    bool may_contain(const RequiredLiteral& literal) const;
    // Whether the subject contains one of the choice's texts (the pairs are tested first).
    bool contains(const LiteralChoice& choice) const;

private:
    std::string_view subject_;
    std::string lowered_text_;  // ASCII lower case
    using Pairs = std::bitset<65536>;
    std::unique_ptr<Pairs> exact_ = std::make_unique<Pairs>();
    std::unique_ptr<Pairs> lowered_ = std::make_unique<Pairs>();
    std::bitset<256> exact_bytes_;
    std::bitset<256> lowered_bytes_;
};

}  // namespace vornalith::langdetect
