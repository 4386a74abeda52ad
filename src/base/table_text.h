// What the saving side needs of a window that shows a CSV table: the table's current text and the
// version it belongs to. The CSV engine provides it; saving code sees only this interface.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace vornalith {

struct WindowTableText {
    std::uint64_t version = 0;
    std::shared_ptr<const std::string> text;
};

class WindowTableTexts {
public:
    virtual ~WindowTableTexts() = default;
    // None when the window has no table session.
    virtual std::optional<WindowTableText> window_csv_text(std::string_view window) = 0;
};

}  // namespace vornalith
