/*
 * Reads and writes stored settings as optional text, reporting a storage failure apart from a
 * setting that merely has no value.
 */
#include "commands/settings/handlers.h"
#include "storage/settings.h"

namespace vornalith::commands::settings {

Outcome get_app_setting(CommandCall& call) {
    auto storage = call.state<AppStorage>("storage");
    const std::string key = call.arg<std::string>("key");
    auto value = get_setting(*storage, key);
    if (!value) return Outcome::fail(value.error());
    // There are two levels here: the result tells whether storage could be read, the optional
    // inside it whether the key has a value. A key without one answers null and is no failure.
    return *value ? Outcome::json(**value) : Outcome::null();
}

Outcome get_all_settings(CommandCall& call) {
    auto storage = call.state<AppStorage>("storage");
    auto settings = vornalith::get_all_settings(*storage);
    if (!settings) return Outcome::fail(settings.error());
    // Starting from an explicit object makes an empty settings list answer {} instead of null.
    Json object = Json::object();
    for (auto& [key, value] : *settings) object[key] = value;
    return Outcome::json(std::move(object));
}

Outcome set_app_setting(CommandCall& call) {
    auto storage = call.state<AppStorage>("storage");
    const std::string key = call.arg<std::string>("key");
    const std::optional<std::string> value = call.opt<std::string>("value");
    // Validation comes before the write, so a refused value leaves the stored one as it was. An
    // omitted value passes through both steps as nullopt.
    if (auto refusal = validate_app_setting(key, value)) return Outcome::fail(*refusal);
    return Outcome::from_error_text(write_setting(*storage, key, value));
}

}  // namespace vornalith::commands::settings
