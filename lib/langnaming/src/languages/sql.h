// The SQL namer's two halves: the statement level (comments, CREATE/INSERT/UPDATE targets, the
// WITH clause) in sql.cpp and the clause level (tables, columns, composition) in sql_sources.cpp.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "text/regex.h"

namespace vornalith::langnaming::sql {

struct SqlNameCandidate {
    std::uint64_t order = 0;
    std::uint8_t weight = 0;
    std::string name;  // trimmed, never empty
};

struct SqlCandidates {
    std::vector<SqlNameCandidate> list;
    std::uint64_t counter = 0;
};

// ASCII lower-cased names of the common table expressions of the script.
using CteNames = std::set<std::string, std::less<>>;

// Adds the trimmed name with the next order number; a blank name adds nothing.
void push_sql_candidate(SqlCandidates& candidates, std::uint8_t weight, std::string_view name);
// Drops the delimiters of a "quoted", [bracketed] or `backticked` identifier.
std::string clean_sql_identifier(std::string_view text);
// The text with every parenthesised part outside quotes, parentheses included, turned into spaces.
std::string mask_parenthesized(std::string_view text);
// Pushes the tables and columns of one masked statement; references to CTEs are not tables.
void extract_sql_names(std::string_view statement, const CteNames& cte_names, SqlCandidates& candidates);
std::optional<std::string_view> slice_sql_clause(std::string_view text, const text::Regex& start,
                                                 const text::Regex& end);
std::vector<std::string> sql_clause_columns(std::string_view clause);
// The words of the best one or two candidates, no word repeated; consumes the list.
std::optional<std::string> compose_sql_name(std::vector<SqlNameCandidate> candidates);
bool add_unique_word(std::vector<std::string>& used, std::string_view word);

std::optional<std::string_view> strip_sql_keyword(std::string_view upper, std::string_view subject,
                                                  std::string_view keyword);
bool is_generic_cte_name(std::string_view name);

}  // namespace vornalith::langnaming::sql
