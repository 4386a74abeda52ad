// Follows which elements the HTML handed to the sanitiser leaves open, so that the writer can keep the
// depth bounded: HTML5 tree building scans its stack of open elements per tag, which turns quadratic
// (and the tree deep) when hostile text nests without end.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vornalith::markdown {

class TagNesting {
public:
    explicit TagNesting(std::size_t cap) : cap_(cap) {}

    using State = std::vector<std::string>;

    bool can_open() const { return open_.size() < cap_; }
    std::size_t depth() const { return open_.size(); }
    State state() const { return open_; }
    void restore(State state) { open_ = std::move(state); }
    void open(std::string_view name) { open_.emplace_back(name); }
    // An end tag closes the nearest open element of its name and everything above it; without one it
    // is ignored, as the HTML parser does.
    void close(std::string_view name);

    // Applies the start and end tags of a raw HTML chunk; when they would go deeper than the cap it
    // changes nothing and answers false. Void elements never nest; elements that the parser closes
    // implicitly are counted as still open, so the estimate errs on the deep side.
    bool admit_raw(std::string_view html);

private:
    std::size_t cap_;
    std::vector<std::string> open_;
};

}  // namespace vornalith::markdown
