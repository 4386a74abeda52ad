#include <gtest/gtest.h>

#include "langdetect/ascii_scan.h"
#include "text/regex.h"

using namespace vornalith::langdetect;
using vornalith::text::Regex;

// The scans must answer as the patterns they replace, on lines built to reach each of their
// branches: word runs starting with digits or "_", white space of every kind before "(", dotted and
// slashed keys, separators without a value, digits and doubled marks around redirections.
TEST(AsciiScan, AnswersAsThePatterns) {
    const char* lines[] = {
        "",  "f(", "f (x)", "f\t\v(", "9f(x)", "a9(", "_x(", "x_ (", "x.y(", "(", "  f", "9 (", "if x (y",
        "a=b", "  key: value", "a.b-c/d = 1", "a.b-c/d = ", "a :", "=a", " _k\t:\tv", "-k: v", "k\r:\fv",
        "k=:v", "k v: w", "a::b", "x\v= y",
        "a > b", "a>b", "a >> b", "1> x", "2>> y", "12> z", "1>>x", "3> w", "> ", ">>", ">>>  ", "a < b",
        "a<b", " < < < ", "1>\t2>\n", "2>>> ", "x\f<\r", "11>> q",
    };
    const Regex call = Regex::must(kCallPattern);
    const Regex key_value = Regex::must(kKeyValuePattern);
    const Regex redirection = Regex::must(kRedirectionPattern);
    std::string all;
    for (std::string_view line : lines) {
        EXPECT_EQ(ascii_has_call(line), call.is_match(line)) << line;
        EXPECT_EQ(ascii_is_key_value(line), key_value.is_match(line)) << line;
        EXPECT_EQ(ascii_count_redirections(line), redirection.count(line)) << line;
        all.append(line).append("\n");
    }
    EXPECT_EQ(ascii_count_redirections(all), redirection.count(all));
    EXPECT_GT(redirection.count(all), 10u);
}
