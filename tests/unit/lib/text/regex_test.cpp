#include "text/regex.h"
#include "text/unicode.h"

#include <gtest/gtest.h>

using vornalith::text::Regex;
using vornalith::text::RegexOptions;

TEST(Regex, UnicodeClassesAndDollarAtEndOnly) {
    EXPECT_TRUE(Regex::must(R"(^\w+$)").is_match("café"));
    EXPECT_TRUE(Regex::must(R"(^\d$)").is_match("٣"));  // Arabic-Indic digit three
    EXPECT_FALSE(Regex::must("a$").is_match("a\n"));
    EXPECT_TRUE(Regex::must("(?m)a$").is_match("a\nb"));
    EXPECT_FALSE(Regex::must("a$", {}).is_match("a\r\nb"));
}

TEST(Regex, IterationReplaceAndCaptures) {
    auto re = Regex::must(R"((\w)(\d)?)");
    auto caps = re.captures("x");
    ASSERT_TRUE(caps);
    EXPECT_EQ(caps->str(1), "x");
    EXPECT_FALSE(caps->get(2).has_value());
    EXPECT_EQ(Regex::must("a*").count("baac"), 4u);  // "", "aa", "", "" : empty matches advance
    EXPECT_EQ(Regex::must(R"((?<k>\w+)=(\w+))").replace_all("a=1 b=2", "${2}:$k$$"), "1:a$ 2:b$");
    EXPECT_EQ(Regex::must(R"(\.)").replace_all("a.b", "$1", true), "a$1b");
}

TEST(Regex, CompileErrorIsReportedAndMatchLimitMeansNoMatch) {
    std::string error;
    EXPECT_FALSE(Regex::compile("(", {}, &error));
    EXPECT_FALSE(error.empty());
    auto evil = Regex::must("^(a+)+$");
    std::string subject(40, 'a');
    subject += "b";
    EXPECT_FALSE(evil.is_match(subject));
}

TEST(Unicode, BoundariesAndCase) {
    std::string s = "ab\xE2\x82\xAC";  // "ab€"
    EXPECT_EQ(vornalith::text::floor_char_boundary(s, 3), 2u);
    EXPECT_EQ(vornalith::text::floor_char_boundary(s, 5), 5u);
    EXPECT_TRUE(vornalith::text::is_valid_utf8(s));
    EXPECT_FALSE(vornalith::text::is_valid_utf8("\xC0\xAF"));
    EXPECT_EQ(vornalith::text::to_lower("ÄBC"), "äbc");
}
