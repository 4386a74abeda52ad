#include "langnaming/langnaming.h"

#include <cstdio>
#include <ctime>

namespace vornalith::langnaming {

NameSuggestion suggest_name_for_content(std::string_view, std::string_view language_hint) {
    return {std::nullopt, language_hint.empty() || language_hint == "auto" ? "text" : std::string(language_hint)};
}

std::string extension_for_language(std::string_view) { return "txt"; }

std::string timestamp_name(std::chrono::system_clock::time_point now) {
    static const char* months[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                   "jul", "aug", "sep", "oct", "nov", "dec"};
    std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[64];
    std::snprintf(buf, sizeof buf, "jotta-%02d-%s-%04d-%02d%02d", tm.tm_mday, months[tm.tm_mon], tm.tm_year + 1900,
                  tm.tm_hour, tm.tm_min);
    return buf;
}

}  // namespace vornalith::langnaming
