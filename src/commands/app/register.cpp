/*
 * Answers the page's requests for application details, project links, memory figures and menu
 * flags. The handlers take what they need from the call and answer with JSON, null or an error
 * sentence; link building and figure parsing are left to the app_info functions, while opening the
 * link and reading /proc/meminfo happen here. The page can reach a handler once it is entered in
 * the command table at the end.
 */
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "app/catalogue.h"
#include "app/config/app_config.h"
#include "commands/app/app_info.h"
#include "commands/families.h"

namespace vornalith::commands {

namespace {

Outcome get_app_info(CommandCall&) {
    return Outcome::json(Json{{"appName", config::kProductName},
                              {"appVersion", kAppVersion},
                              {"updatePolicy", config::kUpdatePolicy}});
}

Outcome open_about_link(CommandCall& call) {
    // These names must match the ones `about_link_address` tells apart; there, "releaseNotes" is
    // the case left over, so a new name added only here would be treated as a release link.
    const std::string target = call.arg_one_of("target", {"license", "releases", "releaseNotes", "repository"});
    const std::optional<std::string> version = call.opt<std::string>("version");
    const Result<std::string> link = about_link_address(target, version, config::kRepositoryUrl);
    if (!link) return Outcome::fail(link.error());
    if (auto error = call.app().open_url(*link)) return Outcome::fail("Failed to open project link: " + *error);
    return Outcome::null();
}

Outcome get_memory_info(CommandCall&) {
    std::ifstream in("/proc/meminfo", std::ios::binary);
    std::stringstream text;
    // Files in /proc report a size of 0, so the text is streamed until it ends. Inserting a buffer
    // that yields no characters sets the fail bit, so an empty read counts as a failure too.
    if (!in || !(text << in.rdbuf())) {
        return Outcome::fail("Failed to read /proc/meminfo: " + std::string(std::strerror(errno)));
    }
    // Both figures come from this one text, so they belong to the same reading.
    const auto memory = memory_figures(text.str());
    if (!memory) return Outcome::fail(memory.error());
    return Outcome::json(Json{{"available", memory->available}, {"used", memory->used}});
}

// This platform has no native application menu: the flags are read and nothing changes.
Outcome set_menu_word_wrap(CommandCall& call) {
    call.arg<bool>("checked");
    return Outcome::null();
}

Outcome set_menu_save_enabled(CommandCall& call) {
    call.arg<bool>("enabled");
    return Outcome::null();
}

}  // namespace

void register_app_commands(CommandTable& table) {
    table.set(CommandId::get_app_info, &get_app_info);
    table.set(CommandId::open_about_link, &open_about_link);
    table.set(CommandId::get_memory_info, &get_memory_info);
    table.set(CommandId::set_menu_word_wrap, &set_menu_word_wrap);
    table.set(CommandId::set_menu_save_enabled, &set_menu_save_enabled);
}

}  // namespace vornalith::commands
