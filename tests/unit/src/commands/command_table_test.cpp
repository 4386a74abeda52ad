// The command table is the contract of both sides: a registered handler reads the arguments the
// table lists for it, refusing a required one that is missing or of another JSON type before
// anything runs.
#include <gtest/gtest.h>

#include <set>

#include "app/catalogue.h"
#include "commands/command_table.h"
#include "unit/storage/temp_home.h"

namespace vornalith::testing {
namespace {

class CommandTableContract : public AppTest {};

// The argument an "invalid args `<key>` for command `<name>`: ..." refusal names.
std::string refused_key(const std::string& error) {
    const auto open = error.find('`'), close = error.find('`', open + 1);
    return open == std::string::npos || close == std::string::npos ? "" : error.substr(open + 1, close - open - 1);
}

TEST_F(CommandTableContract, HandlersRefuseMissingAndMistypedRequiredArgumentsOfTheTable) {
    std::size_t checked = 0;
    for (std::size_t i = 0; i < kCommandCount; ++i) {
        const CommandInfo& info = command_catalogue()[i];
        if (!command_table().specs()[i].handler || info.request == RequestKind::Raw) continue;
        std::set<std::string> required;
        Json mistyped = Json::object();
        for (const ArgSpec& arg : info.args) {
            if (arg.optional) continue;
            required.emplace(arg.name);
            mistyped[std::string(arg.name)] = Json::array();
        }
        if (required.empty()) continue;
        ++checked;
        const std::string name(info.name);

        const std::string missing = error_of(name);
        const std::string key = refused_key(missing);
        EXPECT_TRUE(required.count(key)) << name << " refused " << missing;
        EXPECT_EQ(missing, "invalid args `" + key + "` for command `" + name + "`: command " + name +
                               " missing required key " + key);

        const std::string wrong = error_of(name, mistyped);
        EXPECT_TRUE(required.count(refused_key(wrong))) << name << " refused " << wrong;
        EXPECT_NE(wrong.find("`: invalid type: sequence, expected "), std::string::npos) << wrong;
    }
    EXPECT_GT(checked, 20u);
}

}  // namespace
}  // namespace vornalith::testing
