/*
 * Checks what set-up leaves behind: shared state objects found by type, and a handler for each
 * catalogued command. Two tests look at the fixture's application; the third builds its own on a
 * data folder that cannot be created and calls setup_core directly, where a returned value means
 * failure and carries the message.
 */
#include <gtest/gtest.h>

#include "app/update_operations.h"
#include "commands/command_table.h"
#include "autosave/autosave_registry.h"
#include "clipboard/chunk_registry.h"
#include "csv/csv_session_registry.h"
#include "documents/file_read_cancellations.h"
#include "documents/save_coordinator.h"
#include "external_open/external_open_state.h"
#include "markdown/preview_state.h"
#include "search/search_state.h"
#include "transform/transform_registry.h"
#include "unit/storage/temp_home.h"

namespace vornalith::testing {
namespace {

using SetupCore = AppTest;

TEST_F(SetupCore, RegistersAllThirteenStateObjectsOnce) {
    StateRegistry& states = app_->states();
    EXPECT_TRUE(states.try_get<AppStorage>());
    EXPECT_TRUE(states.try_get<FileReadCancellations>());
    EXPECT_TRUE(states.try_get<DocumentRegistry>());
    EXPECT_TRUE(states.try_get<ExternalOpenState>());
    EXPECT_TRUE(states.try_get<SidebarSearchState>());
    EXPECT_TRUE(states.try_get<TransformRegistry>());
    EXPECT_TRUE(states.try_get<EditorFindState>());
    EXPECT_TRUE(states.try_get<MarkdownPreviewState>());
    EXPECT_TRUE(states.try_get<CsvSessionRegistry>());
    EXPECT_TRUE(states.try_get<ClipboardChunkRegistry>());
    EXPECT_TRUE(states.try_get<AutosaveRegistry>());
    EXPECT_TRUE(states.try_get<SaveCoordinator>());
    EXPECT_TRUE(states.try_get<UpdateOperations>());
    // A second registration of a type is refused: objects are never replaced.
    EXPECT_FALSE(states.manage(std::make_shared<UpdateOperations>()));
}

TEST(SetupCoreFailure, AnUnusableDataDirectoryEndsSetUpWithTheStoreMessage) {
    TempHome home;
    home.write_file("blocker", "a file where the data folder should be");
    AppPaths paths = home.paths();
    // The parent of this folder is a regular file, so creating the folder fails for any user.
    // Denying access by permissions would not stop a test run as root.
    paths.data_dir = home.home() / "blocker" / "data";
    HeadlessApp app(paths);
    auto error = setup_core(app);
    ASSERT_TRUE(error);
    // Searching backwards from position 0 can match only at the start, so this tests the prefix
    // and leaves the reason after it open.
    EXPECT_EQ(error->rfind("Failed to initialize app storage: ", 0), 0u) << *error;
    // The storage object must not be registered when opening it failed, or later lookups would
    // find it.
    EXPECT_FALSE(app.states().try_get<AppStorage>());
}

// Every catalogued command reaches a handler in the program's table: none answers "not available yet".
TEST_F(SetupCore, EveryCataloguedCommandHasItsHandler) {
    for (const auto& spec : command_table().specs()) EXPECT_TRUE(spec.handler) << spec.name;
}

}  // namespace
}  // namespace vornalith::testing
