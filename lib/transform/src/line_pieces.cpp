/*
 * Cuts a text into lines without copying: the pieces are views, so the text must outlive them.
 */
#include "line_pieces.h"

namespace vornalith::transform {

bool LinePieces::next(LinePiece& piece) {
    if (pos_ >= text_.size()) return false;
    const std::size_t lf = text_.find('\n', pos_);
    if (lf == std::string_view::npos) {
        piece = {text_.substr(pos_), {}};
        pos_ = text_.size();
        return true;
    }
    std::size_t content_end = lf;
    // The comparison with pos_ protects an empty line, where the byte before the LF belongs to the
    // previous line or lies before the text.
    if (content_end > pos_ && text_[content_end - 1] == '\r') --content_end;
    piece = {text_.substr(pos_, content_end - pos_), text_.substr(content_end, lf + 1 - content_end)};
    pos_ = lf + 1;
    return true;
}

}  // namespace vornalith::transform
