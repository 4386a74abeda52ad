// The running preview render of each window. The preview is not part of this build: the object
// exists so that every command finds its state object, and holds nothing.
#pragma once

namespace vornalith {

struct MarkdownPreviewState {};

}  // namespace vornalith
