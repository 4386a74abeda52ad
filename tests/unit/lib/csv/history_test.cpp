// Undo and redo over several steps. A cleared range keeps its padding through undo, so older steps are
// undone and redone on rows longer than they first saw; their column moves must still land exactly.
#include <gtest/gtest.h>

#include "csv/serializer.h"
#include "csv_test_util.h"

namespace vornalith::csv {
namespace {

using K = CsvMutationKind;
using testing::parse_session;
using testing::Rows;
using testing::rows_of;
using testing::selection;
using testing::span_request;

struct HistoryCase {
    const char* name;
    const char* text;
    std::vector<CsvMutationRequest> steps;
    Rows undone;  // the rows after undoing every step: the texts of before, padding kept
};

TEST(CsvHistory, ColumnStepsUndoAndRedoExactlyOnRowsAClearPadded) {
    const HistoryCase cases[] = {
        // The fuzzer's case in small: a short row keeps "y" in place through the move, and a clear of
        // the next row's fourth cell pads it to four cells.
        {"move-columns right over a short row", "a,b,c\nx,y\n,,,z", {span_request(K::MoveColumns, 1, 1, 1), selection(0, 1, 3, 3)},
         {{"x", "y", "", ""}, {"", "", "", "z"}}},
        {"move-columns of a one-cell row", "a,b,c\nx", {span_request(K::MoveColumns, 0, 0, 1), selection(0, 0, 0, 2)},
         {{"x", "", ""}}},
    };
    for (const auto& c : cases) {
        CsvSession session = parse_session(c.text);
        for (const auto& step : c.steps) ASSERT_TRUE(session.mutate(step, std::nullopt).applied) << c.name;
        const std::string edited = *session.text();
        for (std::size_t i = 0; i < c.steps.size(); ++i) ASSERT_TRUE(session.undo().applied) << c.name;
        EXPECT_EQ(rows_of(session.table()), c.undone) << c.name;
        for (std::size_t i = 0; i < c.steps.size(); ++i) ASSERT_TRUE(session.redo().applied) << c.name;
        EXPECT_EQ(*session.text(), edited) << c.name;
    }
}

}  // namespace
}  // namespace vornalith::csv
