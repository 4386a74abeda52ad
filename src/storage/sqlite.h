// A thin RAII layer over SQLite connections and prepared statements. Every value reaches SQL through
// a bound parameter; statement texts are fixed strings of the program.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/result.h"

struct sqlite3;
struct sqlite3_stmt;

namespace vornalith::sqlite {

class Statement;

class Connection {
public:
    Connection() = default;
    explicit Connection(sqlite3* handle) : handle_(handle) {}
    Connection(Connection&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
    Connection& operator=(Connection&& other) noexcept;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection();

    sqlite3* handle() const { return handle_; }
    // The text of the connection's last error.
    std::string error_message() const;

    // Runs one or more statements without parameters; answers the error text on failure.
    Status execute(std::string_view sql);
    Result<Statement> prepare(std::string_view sql);
    // Rows changed by the last INSERT, UPDATE or DELETE.
    std::int64_t changes() const;

private:
    sqlite3* handle_ = nullptr;
};

class Statement {
public:
    enum class Step { Row, Done, Error };

    Statement() = default;
    Statement(sqlite3_stmt* stmt, sqlite3* db) : stmt_(stmt), db_(db) {}
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement();

    // Parameters count from 1. Text is bound as its exact bytes. Each answers an error text on failure.
    Status bind(int index, std::string_view text);
    Status bind(int index, const std::string& text) { return bind(index, std::string_view(text)); }
    Status bind(int index, const char* text) { return bind(index, std::string_view(text)); }
    Status bind(int index, std::int64_t number);
    Status bind(int index, const std::optional<std::string>& text);
    Status bind(int index, const std::optional<std::int64_t>& number);
    Status bind_null(int index);

    Step step();
    std::string error_message() const;

    // Column access on the current row; a NULL or wrongly typed required column answers an error.
    bool is_null(int column) const;
    Result<std::string> text(int column) const;
    Result<std::int64_t> integer(int column) const;
    Result<std::optional<std::string>> optional_text(int column) const;
    Result<std::optional<std::int64_t>> optional_integer(int column) const;

private:
    sqlite3_stmt* stmt_ = nullptr;
    sqlite3* db_ = nullptr;
};

}  // namespace vornalith::sqlite
