// The running sidebar search and find scan of each window. Search and find are not part of this
// build: the objects exist so that every command finds its state object, and hold nothing.
#pragma once

namespace vornalith {

struct SidebarSearchState {};
struct EditorFindState {};

}  // namespace vornalith
