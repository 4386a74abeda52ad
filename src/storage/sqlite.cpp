/*
 * Wraps SQLite connections and statements in objects that release their handle when destroyed.
 * Each handle has one owner: a move empties the source, so nothing is released twice. A connection
 * prepares statements, which are then bound, stepped, and read column by column while they stand
 * on a row. Errors come back as SQLite's message text rather than as exceptions.
 */
#include "storage/sqlite.h"

#include <sqlite3.h>

namespace vornalith::sqlite {

// Without the self check, moving an object onto itself would close the handle and then keep the
// closed one.
Connection& Connection::operator=(Connection&& other) noexcept {
    if (this != &other) {
        if (handle_) sqlite3_close_v2(handle_);
        handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
}

Connection::~Connection() {
    // The v2 close puts off the real closing while statements are still open, so a statement
    // destroyed after its connection does no harm to it.
    if (handle_) sqlite3_close_v2(handle_);
}

std::string Connection::error_message() const {
    return handle_ ? sqlite3_errmsg(handle_) : "no database connection";
}

// sqlite3_exec needs a terminated string, which a view may not be, hence the copy. It runs all
// statements in the text and discards any rows.
Status Connection::execute(std::string_view sql) {
    const std::string text(sql);
    char* message = nullptr;
    if (sqlite3_exec(handle_, text.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        // The message is copied before it is freed; freeing null is allowed.
        std::string error = message ? message : error_message();
        sqlite3_free(message);
        return error;
    }
    return std::nullopt;
}

Result<Statement> Connection::prepare(std::string_view sql) {
    sqlite3_stmt* stmt = nullptr;
    // The length is passed, so the view needs no terminator. Only the first statement in the text
    // is compiled.
    if (sqlite3_prepare_v2(handle_, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return Failure{error_message()};
    }
    // The statement borrows the connection handle to fetch error messages; it does not close it.
    return Statement(stmt, handle_);
}

std::int64_t Connection::changes() const { return sqlite3_changes64(handle_); }

Statement::Statement(Statement&& other) noexcept
    : stmt_(std::exchange(other.stmt_, nullptr)), db_(std::exchange(other.db_, nullptr)) {}

Statement& Statement::operator=(Statement&& other) noexcept {
    if (this != &other) {
        if (stmt_) sqlite3_finalize(stmt_);
        stmt_ = std::exchange(other.stmt_, nullptr);
        db_ = std::exchange(other.db_, nullptr);
    }
    return *this;
}

Statement::~Statement() {
    if (stmt_) sqlite3_finalize(stmt_);
}

std::string Statement::error_message() const { return db_ ? sqlite3_errmsg(db_) : "no statement"; }

// Parameters count from 1, while columns below count from 0. SQLITE_TRANSIENT makes SQLite copy
// the text, so the caller's buffer may go away before the step.
Status Statement::bind(int index, std::string_view text) {
    if (sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8) != SQLITE_OK) {
        return error_message();
    }
    return std::nullopt;
}

Status Statement::bind(int index, std::int64_t number) {
    if (sqlite3_bind_int64(stmt_, index, number) != SQLITE_OK) return error_message();
    return std::nullopt;
}

Status Statement::bind(int index, const std::optional<std::string>& text) {
    // The explicit view selects the text overload; a plain string could convert to the optional
    // one as well.
    return text ? bind(index, std::string_view(*text)) : bind_null(index);
}

Status Statement::bind(int index, const std::optional<std::int64_t>& number) {
    return number ? bind(index, *number) : bind_null(index);
}

Status Statement::bind_null(int index) {
    if (sqlite3_bind_null(stmt_, index) != SQLITE_OK) return error_message();
    return std::nullopt;
}

// Any code besides a row or completion counts as an error, including a lock that outlasted the
// busy timeout.
Statement::Step Statement::step() {
    switch (sqlite3_step(stmt_)) {
        case SQLITE_ROW: return Step::Row;
        case SQLITE_DONE: return Step::Done;
        default: return Step::Error;
    }
}

bool Statement::is_null(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

// Checks the stored type first, because SQLite would otherwise convert: the integer 5 in column 0
// fails with "Invalid column type non-text at index: 0" instead of reading as "5".
Result<std::string> Statement::text(int column) const {
    const int type = sqlite3_column_type(stmt_, column);
    if (type != SQLITE_TEXT) {
        return Failure{"Invalid column type " + std::string(type == SQLITE_NULL ? "Null" : "non-text") + " at index: " +
                       std::to_string(column)};
    }
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    // Asked after the text call, so it is the length of that text in bytes. Using it keeps
    // embedded NUL characters.
    const int size = sqlite3_column_bytes(stmt_, column);
    return std::string(data ? data : "", static_cast<std::size_t>(size));
}

// As strict as `text`: a real such as 1.0 is refused, not rounded.
Result<std::int64_t> Statement::integer(int column) const {
    const int type = sqlite3_column_type(stmt_, column);
    if (type != SQLITE_INTEGER) {
        return Failure{"Invalid column type " + std::string(type == SQLITE_NULL ? "Null" : "non-integer") +
                       " at index: " + std::to_string(column)};
    }
    return static_cast<std::int64_t>(sqlite3_column_int64(stmt_, column));
}

// Only NULL becomes "none"; a value of another wrong type is still a failure.
Result<std::optional<std::string>> Statement::optional_text(int column) const {
    if (is_null(column)) return std::optional<std::string>();
    auto value = text(column);
    if (!value) return value.failure();
    return std::optional<std::string>(std::move(*value));
}

// NULL is tested first, since `integer` would report it as an invalid type.
Result<std::optional<std::int64_t>> Statement::optional_integer(int column) const {
    if (is_null(column)) return std::optional<std::int64_t>();
    auto value = integer(column);
    if (!value) return value.failure();
    return std::optional<std::int64_t>(*value);
}

}  // namespace vornalith::sqlite
