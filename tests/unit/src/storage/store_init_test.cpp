/*
 * Runs the store set-up against throwaway homes and inspects the SQLite file it leaves behind. The
 * tests look at that file through connections of their own, so they judge what reached the
 * database as well as what the call answers. A snapshot of schema and settings is compared with a
 * fixed list after a first start, and with a later snapshot around a second start. The remaining
 * tests cover a refused row, a failed set-up and the millisecond clock.
 */
#include <gtest/gtest.h>

#include <set>

#include "storage/app_storage.h"
#include "storage/settings.h"
#include "unit/storage/temp_home.h"

namespace vornalith {
namespace {

using testing::TempHome;

// Every (type, name) in the schema, and every settings row with its time.
struct DatabaseShape {
    std::set<std::pair<std::string, std::string>> objects;
    std::map<std::string, std::pair<std::string, std::int64_t>> settings;
    // The time counts towards equality, so a row rewritten with the same value but a new time
    // still shows as a change.
    bool operator==(const DatabaseShape&) const = default;
};

DatabaseShape shape_of(const std::filesystem::path& database) {
    DatabaseShape shape;
    auto connection = open_connection(database);
    EXPECT_TRUE(connection);
    // SQLite's own objects, such as the automatic indexes behind unique constraints, are left out
    // so that the set holds declared names only.
    auto objects = connection->prepare("SELECT type, name FROM sqlite_master WHERE name NOT LIKE 'sqlite_%'");
    while (objects->step() == sqlite::Statement::Step::Row) shape.objects.emplace(*objects->text(0), *objects->text(1));
    auto rows = connection->prepare("SELECT key, value, updated_at FROM app_settings");
    while (rows->step() == sqlite::Statement::Step::Row) {
        shape.settings[*rows->text(0)] = {*rows->text(1), *rows->integer(2)};
    }
    return shape;
}

// In SQLite foreign_keys and synchronous belong to a connection, not to the file, so reading them
// on a fresh one shows that open_connection sets them. A NULL column comes back as an empty
// string.
std::string pragma(const std::filesystem::path& database, const char* sql) {
    auto connection = open_connection(database);
    auto statement = connection->prepare(sql);
    EXPECT_EQ(statement->step(), sqlite::Statement::Step::Row);
    return statement->is_null(0) ? "" : std::to_string(*statement->integer(0));
}

TEST(StoreInit, FirstStartCreatesTunedDatabaseWithSchemaAndTwoSeeds) {
    TempHome home;
    ASSERT_FALSE(std::filesystem::exists(home.paths().data_dir));
    auto storage = initialize_store(home.paths());
    ASSERT_TRUE(storage) << storage.error();
    EXPECT_EQ(storage->database_path, home.database());
    ASSERT_TRUE(std::filesystem::is_regular_file(home.database()));

    const DatabaseShape shape = shape_of(home.database());
    const std::set<std::pair<std::string, std::string>> expected{
        {"table", "app_settings"},
        {"table", "tracked_files"},
        {"index", "idx_tracked_files_recent"},
        {"index", "idx_tracked_files_modified"},
        {"index", "idx_tracked_files_recency"}};
    EXPECT_EQ(shape.objects, expected);
    ASSERT_EQ(shape.settings.size(), 2u);
    EXPECT_EQ(shape.settings.at("default_line_ending").first, "lf");
    EXPECT_EQ(shape.settings.at("default_encoding").first, "utf-8");

    auto connection = open_connection(*storage);
    auto mode = connection->prepare("PRAGMA journal_mode");
    ASSERT_EQ(mode->step(), sqlite::Statement::Step::Row);
    EXPECT_EQ(*mode->text(0), "wal");
    EXPECT_EQ(pragma(home.database(), "PRAGMA foreign_keys"), "1");
    EXPECT_EQ(pragma(home.database(), "PRAGMA synchronous"), "1");  // NORMAL
}

TEST(StoreInit, SecondStartChangesNothingAndKeepsTheUsersChoice) {
    TempHome home;
    auto storage = initialize_store(home.paths());
    ASSERT_TRUE(storage);
    ASSERT_FALSE(write_setting(*storage, "default_line_ending", "crlf"));
    // Taken after the write, so the comparison below covers the changed value and its time too.
    const DatabaseShape before = shape_of(home.database());

    auto again = initialize_store(home.paths());
    ASSERT_TRUE(again) << again.error();
    EXPECT_EQ(shape_of(home.database()), before);
    EXPECT_EQ(get_setting(*again, "default_line_ending")->value(), "crlf");
}

TEST(StoreInit, TrackedFilesRefuseAnUnknownSource) {
    TempHome home;
    auto storage = initialize_store(home.paths());
    auto connection = open_connection(*storage);
    // A true result is an error here. The two inserts differ only in `source`, so the refusal can
    // come from nothing else.
    EXPECT_TRUE(connection->execute("INSERT INTO tracked_files (path_key, path, file_name, source, created_at, "
                                     "updated_at) VALUES ('/a', '/a', 'a', 'remote', 1, 1)"));
    EXPECT_FALSE(connection->execute("INSERT INTO tracked_files (path_key, path, file_name, source, created_at, "
                                     "updated_at) VALUES ('/a', '/a', 'a', 'local', 1, 1)"));
}

TEST(StoreInit, SetupFailsWithOneSentenceWhenTheDataFolderCannotBeMade) {
    TempHome home;
    std::filesystem::create_directories(home.paths().data_dir.parent_path());
    // A regular file takes the data folder's place, so the folder cannot be created. write_file
    // counts from the home, hence the relative path.
    home.write_file(std::filesystem::relative(home.paths().data_dir, home.home()).string(), "in the way");
    HeadlessApp app(home.paths());
    auto error = setup_core(app);
    ASSERT_TRUE(error);
    // Searching backwards from position 0 tests the prefix alone; the system's own reason follows
    // it and is left open.
    EXPECT_EQ(error->rfind("Failed to initialize app storage: Failed to create app data directory: ", 0), 0u) << *error;
    EXPECT_FALSE(app.states().try_get<AppStorage>());
}

TEST(StoreInit, NowMillisIsWallClockMilliseconds) {
    const std::int64_t now = now_millis();
    const auto expected = std::chrono::duration_cast<std::chrono::milliseconds>(
                              std::chrono::system_clock::now().time_since_epoch())
                              .count();
    // One second of slack covers a slow machine, while a count in seconds would miss by far more.
    EXPECT_LE(std::abs(expected - now), 1000);
}

}  // namespace
}  // namespace vornalith
