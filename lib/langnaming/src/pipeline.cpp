/*
 * Turns a piece of text into a file name. suggest_name_for_content settles the language, from the
 * hint or by detection, picks that language's profile, lets its strategy draw a raw name from the
 * start of the text and has it made into a stem. suggest_file_name builds on that: it puts in a
 * time-based stem when none was found and appends the profile's extension.
 */
#include "langnaming/langnaming.h"

#include "langdetect/langdetect.h"
#include "registry.h"
#include "text/unicode.h"

namespace vornalith::langnaming {

namespace {

// Counted in bytes, not characters; language detection still sees the whole text.
constexpr std::size_t kNamingCap = 5000;

NameSuffixKind suffix_kind_of(std::string_view profile_language) {
    if (profile_language == "prompt") return NameSuffixKind::Prompt;
    if (profile_language == "email") return NameSuffixKind::Email;
    return NameSuffixKind::None;
}

}  // namespace

NameSuggestion suggest_name_for_content(std::string_view content, std::string_view language_hint) {
    std::string language;
    if (language_hint.empty() || language_hint == "auto") {
        language = langdetect::detect_text_language(content).value_or("text");
    } else {
        language = std::string(language_hint);
    }

    // The patterns assume valid UTF-8; a text with invalid bytes is named with them replaced.
    std::string_view capped = content.substr(0, text::floor_char_boundary(content, kNamingCap));
    // Declared outside the branch because capped may view this buffer until the name has been
    // drawn.
    std::string repaired;
    if (!text::is_valid_utf8(capped)) {
        repaired = text::to_valid_utf8(capped);
        capped = repaired;
    }
    // An unknown hint gets the plain-text profile, yet the returned language stays the hint: "foo"
    // gives a .txt file and the language foo.
    const NamingProfile& profile = profile_for_language(language);

    std::optional<std::string> stem;
    if (profile.language == "text") {
        // For plain text name_from_prose also supplies the suffix kind, so the profile's own
        // strategy is not called.
        if (auto prose = name_from_prose(capped)) stem = finalize_suggested_name(prose->first, prose->second);
    } else {
        NameSuffixKind kind = suffix_kind_of(profile.language);
        RawName raw = std::visit(
            [&](const auto& strategy) -> RawName {
                if constexpr (std::is_same_v<std::decay_t<decltype(strategy)>, PatternTable>) {
                    return name_from_pattern_table(strategy, capped);
                } else {
                    return strategy(capped);
                }
            },
            profile.strategy);
        stem = finalize_suggested_name(std::move(raw), kind);
    }
    return {std::move(stem), std::move(language)};
}

SuggestedFileName suggest_file_name(std::string_view content, std::string_view language_hint,
                                    std::chrono::system_clock::time_point now) {
    NameSuggestion suggestion = suggest_name_for_content(content, language_hint);
    std::string file_name = suggestion.stem ? std::move(*suggestion.stem) : timestamp_name(now);
    std::string_view extension = profile_for_language(suggestion.language).extension;
    if (!extension.empty()) {
        file_name.push_back('.');
        file_name.append(extension);
    }
    return {std::move(file_name), std::move(suggestion.language)};
}

std::string extension_for_language(std::string_view language) {
    return std::string(profile_for_language(language).extension);
}

}  // namespace vornalith::langnaming
