/*
 * Decides whether a text is a Dockerfile. A syntax directive that names docker/ settles it at
 * once; it is itself a hash comment, so it is sought in the raw text before the uncommented lines
 * are taken. Otherwise the first of those lines must open with FROM or ARG.
 */
#include "langdetect/detectors.h"
#include "langdetect/line_views.h"

namespace vornalith::langdetect {

using text::Regex;

namespace {

struct DockerfilePatterns {
    Regex syntax_directive = Regex::must(R"((?m)^#\s*syntax\s*=\s*docker/)");
    Regex first_instruction = Regex::must(R"(^(?i)(FROM|ARG)\s)");
    Regex from_line = Regex::must(R"((?i)^FROM\s+(--[\w-]+=\S+\s+)?[\w.\-/]+(:\S+)?(\s+AS\s+[\w-]+)?$)");
    LinePattern instruction = LinePattern(
        R"((?i)^(FROM|RUN|CMD|LABEL|MAINTAINER|EXPOSE|ENV|ADD|COPY|ENTRYPOINT|VOLUME|USER|WORKDIR|ARG|ONBUILD|STOPSIGNAL|HEALTHCHECK|SHELL)\s)");
};

bool starts_with_from(std::string_view line) {
    if (line.size() < 4) return false;
    for (std::size_t i = 0; i < 4; ++i) {
        char c = line[i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c != "FROM"[i]) return false;
    }
    return true;
}

}  // namespace

bool looks_like_dockerfile(std::string_view text, bool) {
    static const DockerfilePatterns p;
    if (p.syntax_directive.is_match(text)) return true;
    const auto lines = uncommented_lines(text);
    if (lines.empty()) return false;
    const std::string_view first = lines.front();
    if (!p.first_instruction.is_match(first)) return false;
    // "FROM node:20 AS build" passes, while "from os import path" is refused, since only AS and
    // one name may follow the image.
    if (starts_with_from(first) && !p.from_line.is_match(first)) return false;
    // The first line is one of the two.
    return count_matching_lines(lines, p.instruction) >= 2;
}

}  // namespace vornalith::langdetect
