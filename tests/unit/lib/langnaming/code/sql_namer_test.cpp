/*
 * Checks how a SQL script gets its name, first as a whole and then part by part. Tables, CTEs and
 * clause columns become weighted candidates, and the heaviest are composed into a name of at most
 * two parts. The smaller tests cover the helpers on that path: cleaning identifiers, masking
 * parentheses so that outer clauses can be read alone, slicing clauses and dropping repeated
 * words. Scripts without a candidate fall back to key phrases.
 */
#include <gtest/gtest.h>

#include "extractors.h"
#include "languages/sql.h"
#include "text/regex.h"
#include "unit/lib/langnaming/naming_cases.h"

using namespace vornalith::langnaming;
using namespace vornalith::langnaming::sql;

// Tables inside comments do not count, so legacy never wins over orders. A written table comes
// before the one it is read from, as in audit-log-events. Quoting matters inside a CTE body: the
// ')' literal does not close it, so the table quoted and the column y are both still found. A
// derived table is named by its alias, with or without AS.
TEST(SqlNamer, NamesScriptsByWhatTheyWriteAndRead) {
    // A generic CTE name such as cte1 gives way to the tables it reads. In the row with three
    // CTEs, first_pass contributes first and pass; final_pass then adds just final, because pass
    // is already used, which makes first-pass-final. Column positions such as ORDER BY 2 are
    // ignored, so that row ends in region. WITHIN is not taken for WITH.
    expect_names(name_from_sql, {
        {"CREATE TABLE IF NOT EXISTS app.\"User Accounts\" (id int);", "user-accounts"},
        {"-- CREATE TABLE legacy\nSELECT * FROM orders;", "orders"},
        {"/* CREATE TABLE legacy */ SELECT * FROM orders;", "orders"},
        {"INSERT INTO audit_log SELECT * FROM events", "audit-log-events"},
        {"CREATE VIEW active_users AS SELECT * FROM users WHERE active = 1", "active-users"},
        {"/* header */ WITH recent_orders AS (SELECT * FROM orders) SELECT * FROM recent_orders", "recent-orders"},
        {"WITH cte1 AS (SELECT * FROM orders) SELECT * FROM cte1", "orders"},
        {"WITH orders AS (SELECT * FROM orders_raw) SELECT * FROM orders", "orders-raw"},
        // Of three CTEs the first (10) and the last (9) speak by name; the middle one by its tables.
        {"WITH first_pass AS (SELECT 1), middle AS (SELECT * FROM widgets), final_pass AS (SELECT 2) SELECT 3",
         "first-pass-final"},
        {"WITH RECURSIVE tree AS (SELECT * FROM nodes) SELECT * FROM tree", "tree"},
        {"WITHIN GROUP SELECT * FROM scores", "scores"},
        {"WITH t(a, b) AS (SELECT * FROM pairs) SELECT * FROM t", "t"},
        {"WITH a AS (SELECT * FROM alpha), broken AS (SELECT * FROM parts", "alpha"},
        {"WITH q AS (SELECT ')' AS x FROM quoted WHERE y = 'it''s (') SELECT * FROM q", "quoted-y"},
        {"SELECT o.id FROM shop.orders o JOIN customers c ON c.id = o.customer_id WHERE o.status = 'open'",
         "orders-status"},
        {"SELECT region, COUNT(*) FROM sales GROUP BY region ORDER BY 2", "sales-region"},
        {"SELECT * FROM (SELECT id FROM raw_events) recent", "recent"},
        {"SELECT * FROM (SELECT id FROM raw_events) AS recent", "recent"},
        {"SELECT * FROM t ORDER BY t.created_at DESC, 3", "t-created-at"},
        {"UPDATE \"Billing Plans\" SET x = 1", "billing-plans"},
    });
}

TEST(SqlNamer, FallsBackToKeyPhrasesWithoutCandidates) {
    EXPECT_EQ(name_from_sql("SELECT 1;"), extract_keywords("SELECT 1;"));
    EXPECT_EQ(name_from_sql("   \n"), std::nullopt);
    // An unfinished CTE swallows the rest of the script into its masked body.
    std::string_view unfinished = "WITH broken AS (SELECT * FROM parts SELECT * FROM broken";
    EXPECT_EQ(name_from_sql(unfinished), extract_keywords(unfinished));
    EXPECT_EQ(name_from_sql("Quarterly revenue summary for the board"),
              extract_keywords("Quarterly revenue summary for the board"));
}

TEST(SqlSources, CandidatesAreTrimmedAndCounted) {
    SqlCandidates candidates;
    // A blank name is neither stored nor counted, so the counter moves on for real candidates and
    // gives them consecutive places.
    push_sql_candidate(candidates, 8, "  ");
    EXPECT_TRUE(candidates.list.empty());
    EXPECT_EQ(candidates.counter, 0u);
    push_sql_candidate(candidates, 8, " orders ");
    ASSERT_EQ(candidates.list.size(), 1u);
    EXPECT_EQ(candidates.list[0].name, "orders");
    EXPECT_EQ(candidates.counter, 1u);
}

// Quotes are removed as a pair, so a lone quote character is returned as it is. Blanks inside the
// quotes stay, and turning them into hyphens is left to the composing step.
TEST(SqlSources, CleansQuotedIdentifiers) {
    EXPECT_EQ(clean_sql_identifier("\"Order Items\""), "Order Items");
    EXPECT_EQ(clean_sql_identifier("[dbo]"), "dbo");
    EXPECT_EQ(clean_sql_identifier("`t`"), "t");
    EXPECT_EQ(clean_sql_identifier("\""), "\"");
    EXPECT_EQ(clean_sql_identifier("\"\""), "");
    EXPECT_EQ(clean_sql_identifier("  plain "), "plain");
}

TEST(SqlSources, MasksParenthesesOutsideQuotes) {
    std::string_view input = "SELECT a FROM (SELECT b FROM t) x WHERE f(c) = 'a(b'";
    std::string masked = mask_parenthesized(input);
    // Every masked byte becomes one blank, so positions in the masked text still fit the original.
    // The bracket in 'a(b' stays, because it is inside quotes and outside any parentheses.
    EXPECT_EQ(masked, "SELECT a FROM                   x WHERE f    = 'a(b'");
    EXPECT_EQ(mask_parenthesized("a) b"), "a  b");
    // The group is 18 bytes long: 17 with é counted as two bytes, plus the closing bracket.
    // Neither the doubled quote in 'it''s' nor the quoted bracket ends it early.
    EXPECT_EQ(mask_parenthesized("(x 'it''s' \")\" é) y"), std::string(18, ' ') + " y");
    EXPECT_EQ(mask_parenthesized("'it''s' (x)"), "'it''s'    ");
}

TEST(SqlSources, ClausesEndAtTheirKeywordsOrSemicolon) {
    using vornalith::text::Regex;
    Regex start = Regex::must(R"((?i)\bGROUP\s+BY\b)");
    Regex end = Regex::must(R"((?i)\b(?:HAVING|ORDER\s+BY|LIMIT|UNION|EXCEPT|INTERSECT)\b)");
    EXPECT_EQ(slice_sql_clause("SELECT 1 GROUP BY a, b HAVING x", start, end), " a, b ");
    EXPECT_EQ(slice_sql_clause("SELECT 1 GROUP BY a; SELECT 2", start, end), " a");
    // The end keyword is looked for first, and the semicolon matters just when there is none.
    // ORDER BY in the second statement is therefore the end here, and the slice runs across the
    // semicolon up to it.
    EXPECT_EQ(slice_sql_clause("SELECT * FROM a GROUP BY x; SELECT * FROM b ORDER BY y", start, end),
              " x; SELECT * FROM b ");
    EXPECT_EQ(slice_sql_clause("SELECT 1", start, end), std::nullopt);

    EXPECT_EQ(sql_clause_columns(" 1, 2 "), std::vector<std::string>{});
    EXPECT_EQ(sql_clause_columns(" 2 DESC"), std::vector<std::string>{"2"});
    // The qualifier and the sort direction are cut off, so t.created_at DESC gives created_at, and
    // the position 3 is dropped. Letters outside ASCII are kept.
    EXPECT_EQ(sql_clause_columns(" t.created_at DESC, 3, région, x; SELECT"),
              (std::vector<std::string>{"created_at", "région"}));
}

// Candidates are written as place, weight and name. The heaviest go first: gamma with 10, then
// alpha with 9, while beta with 8 is left out. Equal weights keep the order of their places. A
// part that only repeats words already used makes room for the next, so Orders, orders, lines
// gives orders-lines. Names made of digits are never used.
TEST(SqlSources, ComposesTwoPartsWithoutRepeatedWords) {
    auto compose = [](std::vector<SqlNameCandidate> list) { return compose_sql_name(std::move(list)); };
    EXPECT_EQ(compose({{0, 8, "user_accounts"}, {1, 4, "users"}}), "user-accounts");
    EXPECT_EQ(compose({{0, 8, "Orders"}, {3, 4, "orders"}, {4, 4, "lines"}}), "orders-lines");
    EXPECT_EQ(compose({{0, 6, "2"}, {1, 5, "123"}}), std::nullopt);
    EXPECT_EQ(compose({{0, 9, "alpha"}, {1, 8, "beta"}, {2, 10, "gamma"}}), "gamma-alpha");
    EXPECT_EQ(compose({{0, 5, "later"}, {1, 5, "earlier"}, {2, 5, "third"}}), "later-earlier");
    EXPECT_EQ(compose({}), std::nullopt);

    std::vector<std::string> used;
    EXPECT_TRUE(add_unique_word(used, "id"));
    // Very short words are not matched by their plural, so ids is accepted after id, while orders
    // is refused after order. Accepted words stay in the list, so the order of these calls
    // matters.
    EXPECT_TRUE(add_unique_word(used, "ids"));
    EXPECT_TRUE(add_unique_word(used, "order"));
    EXPECT_FALSE(add_unique_word(used, "orders"));
    EXPECT_FALSE(add_unique_word(used, "id"));
}

TEST(SqlStatements, KeywordsAndPlaceholders) {
    // The remainder comes from the second, lowered argument, which is why X returns as x. The
    // keyword has to end there: a following letter or digit, as in WITHIN or WITH1, means no
    // match, but an underscore is allowed.
    EXPECT_EQ(strip_sql_keyword("WITH X", "with x", "WITH"), " x");
    EXPECT_EQ(strip_sql_keyword("WITH", "with", "WITH"), "");
    EXPECT_EQ(strip_sql_keyword("WITH_X", "with_x", "WITH"), "_x");
    EXPECT_EQ(strip_sql_keyword("WITHIN", "within", "WITH"), std::nullopt);
    EXPECT_EQ(strip_sql_keyword("WITH1", "with1", "WITH"), std::nullopt);

    // A placeholder is one letter or a stock word with a number directly after it; case and outer
    // blanks are ignored. The word without a number, or with more text behind the number as in
    // q2a, counts as meaningful.
    for (std::string_view generic : {"cte1", "q2", "step10", "temp3", " TMP4 ", "x"}) {
        EXPECT_TRUE(is_generic_cte_name(generic)) << generic;
    }
    for (std::string_view meaningful : {"cte", "tmp_x", "q2a", "base1", "recent"}) {
        EXPECT_FALSE(is_generic_cte_name(meaningful)) << meaningful;
    }
}
