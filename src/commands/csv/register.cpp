// The table session commands: arguments from the call, the session registry does the work.
#include "app/catalogue.h"
#include "autosave/autosave_registry.h"
#include "commands/clipboard/clipboard_text.h"
#include "commands/csv/mutation_request.h"
#include "commands/families.h"
#include "csv/csv_json.h"
#include "csv/csv_session_registry.h"

namespace vornalith::commands {

namespace {

// T must be the exact type that to_json takes by const reference. On success the value is
// converted, otherwise the error becomes the failed outcome; the result is read before the
// caller's temporary goes away.
template <class T>
Outcome json_or_failure(const Result<T>& result, Json (*to_json)(const T&)) {
    return result ? Outcome::json(to_json(*result)) : Outcome::fail(result.error());
}

Outcome csv_initialize(CommandCall& call) {
    auto registry = call.state<CsvSessionRegistry>("registry");
    std::string text = call.arg<std::string>("text");
    CommandChannel channel = call.channel();
    // The callback borrows the local channel, so it must not be kept beyond the initialize call. A
    // failed send is swallowed, since letting the exception out would send it into the running
    // parse.
    const auto progress = [&channel](std::uint64_t rows) {
        try {
            channel.send(Json{{"type", "progress"}, {"parsedRows", rows}});
        } catch (const std::exception&) {
            // A page that stopped listening still gets the answer.
        }
    };
    return json_or_failure(registry->initialize(call.window(), std::move(text), progress), &csv_snapshot_json);
}

// start and end go to the session's rows as given, neither ordered nor clamped in this handler.
Outcome csv_get_rows(CommandCall& call) {
    auto registry = call.state<CsvSessionRegistry>("registry");
    const auto start = call.arg<std::uint64_t>("start");
    const auto end = call.arg<std::uint64_t>("end");
    auto page = registry->with_session(call.window(), [&](csv::CsvSession& s) { return s.rows(start, end); });
    return json_or_failure(page, &csv_rows_page_json);
}

// The row is read as signed and the column as unsigned, so a negative row index reaches the
// session's cell instead of being turned away at the argument.
Outcome csv_get_cell(CommandCall& call) {
    auto registry = call.state<CsvSessionRegistry>("registry");
    const auto row = call.arg<std::int64_t>("rowIndex");
    const auto col = call.arg<std::uint64_t>("colIndex");
    auto cell = registry->with_session(call.window(), [&](csv::CsvSession& s) { return s.cell(row, col); });
    return cell ? Outcome::json(Json(std::move(*cell))) : Outcome::fail(cell.error());
}

Outcome csv_mutate(CommandCall& call) {
    auto registry = call.state<CsvSessionRegistry>("registry");
    auto request = read_csv_mutation_request(call.arg<Json>("mutation"));
    // A malformed mutation is thrown as a CommandError, unlike session failures, which are
    // returned through json_or_failure. An add-row mutation without its index, for example, gets a
    // text ending in the missing-field message for index.
    if (!request) throw CommandError{Json("invalid args `mutation` for command `csv_mutate`: " + request.error())};
    const std::optional<std::string> user_event = call.opt<std::string>("userEvent");
    auto result = registry->with_session(call.window(), [&](csv::CsvSession& s) { return s.mutate(*request, user_event); });
    return json_or_failure(result, &csv_mutation_result_json);
}

// Undo and redo answer with the same JSON shape as csv_mutate and read no arguments from the page.
Outcome csv_undo(CommandCall& call) {
    auto registry = call.state<CsvSessionRegistry>("registry");
    return json_or_failure(registry->with_session(call.window(), [](csv::CsvSession& s) { return s.undo(); }),
                           &csv_mutation_result_json);
}

Outcome csv_redo(CommandCall& call) {
    auto registry = call.state<CsvSessionRegistry>("registry");
    return json_or_failure(registry->with_session(call.window(), [](csv::CsvSession& s) { return s.redo(); }),
                           &csv_mutation_result_json);
}

// Answers raw bytes rather than JSON. The double dereference goes through the result and then
// through the handle that text() returns.
Outcome csv_flush_text(CommandCall& call) {
    auto registry = call.state<CsvSessionRegistry>("registry");
    auto text = registry->with_session(call.window(), [](csv::CsvSession& s) { return s.text(); });
    return text ? Outcome::bytes(**text) : Outcome::fail(text.error());
}

Outcome csv_copy_to_clipboard(CommandCall& call) {
    auto registry = call.state<CsvSessionRegistry>("registry");
    // The line-ending lookup takes the autosave lock: before the registry's mutex, never inside it.
    bool use_crlf = false;
    if (auto autosave = call.app().states().try_get<AutosaveRegistry>()) {
        use_crlf = autosave->active_document_uses_crlf(call.window());
    }
    // Version and text are taken in one visit to the session, so the reported version belongs to
    // the copied text. The clipboard write comes after with_session has returned, which keeps it
    // outside the registry's lock.
    auto table = registry->with_session(call.window(),
                                        [](csv::CsvSession& s) { return std::pair(s.version(), s.text()); });
    if (!table) return Outcome::fail(table.error());
    auto written = write_clipboard_text(call.app(), *table->second, use_crlf);
    if (!written) return Outcome::fail(written.error());
    // byteLength is the size after line-ending conversion: a, LF, b is 3 bytes in the session but
    // 4 when written with CR LF.
    return Outcome::json(Json{{"version", table->first}, {"byteLength", *written}});
}

Outcome csv_dispose(CommandCall& call) {
    call.state<CsvSessionRegistry>("registry")->dispose(call.window());
    return Outcome::null();
}

// Cancelling is addressed by window alone and answers null whether or not a parse was running.
Outcome csv_cancel(CommandCall& call) {
    call.state<CsvSessionRegistry>("registry")->cancel_parse(call.window());
    return Outcome::null();
}

}  // namespace

void register_csv_commands(CommandTable& table) {
    table.set(CommandId::csv_initialize, &csv_initialize);
    table.set(CommandId::csv_get_rows, &csv_get_rows);
    table.set(CommandId::csv_get_cell, &csv_get_cell);
    table.set(CommandId::csv_mutate, &csv_mutate);
    table.set(CommandId::csv_undo, &csv_undo);
    table.set(CommandId::csv_redo, &csv_redo);
    table.set(CommandId::csv_flush_text, &csv_flush_text);
    table.set(CommandId::csv_copy_to_clipboard, &csv_copy_to_clipboard);
    table.set(CommandId::csv_dispose, &csv_dispose);
    table.set(CommandId::csv_cancel, &csv_cancel);
}

}  // namespace vornalith::commands
