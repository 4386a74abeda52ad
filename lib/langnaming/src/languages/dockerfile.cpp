// Dockerfiles: the first of image label, build stage or base image, start command, application
// name or working directory, and exposed port that yields a name.
#include "extractors.h"
#include "languages/scan.h"

namespace vornalith::langnaming {

namespace {

using scan::Regex;

constexpr std::string_view kBaseImages[] = {"scratch", "latest", "alpine", "ubuntu", "debian", "centos", "busybox"};
constexpr std::string_view kGenericStages[] = {"builder", "base"};
constexpr std::string_view kShellCommands[] = {"sh", "bash", "cmd"};

// Prefers the stage name on a FROM line and falls back to its image. "FROM node:lts AS builder"
// has a generic stage, so it gives "node"; "FROM node:lts AS api" gives "api". A line that yields
// neither leaves the choice to the next match.
RawName stage_or_image_name(std::string_view content) {
    static const Regex from = Regex::must(
        R"((?im)^FROM\s+(?:--platform=\S+\s+)?([\w./-]+?)(?::[\w.-]+)?(?:\s+AS\s+(\S+))?$)");
    RawName name;
    scan::each_match(from, content, 2, [&](const scan::Captures& c) {
        // The callback returns nothing and cannot stop the scan, so later matches are ignored once
        // a name is set.
        if (name) return;
        std::string_view stage = c.str(2);
        if (!stage.empty() && !scan::one_of(stage, kGenericStages)) {
            name = std::string(stage);
            return;
        }
        // Drops the registry and owner path: "team/tools/web" gives "web". The tag is already
        // outside the captured group.
        std::string_view image = scan::after_last(c.str(1), "/");
        if (!image.empty() && !scan::one_of(image, kBaseImages)) name = std::string(image);
    });
    return name;
}

}  // namespace

RawName name_from_dockerfile(std::string_view content) {
    // The pattern contains a closing parenthesis followed by a quote, which would end a plain raw
    // string, hence the "re" delimiter.
    static const Regex label = Regex::must(R"re((?im)^LABEL\s+.*?(?:description|name|title)\s*=\s*"([^"]{1,60})")re");
    // Accepts both CMD server and CMD ["server"]. The first character must be a letter or
    // underscore, so a command given as an absolute path does not match.
    static const Regex start_command = Regex::must(R"((?im)^(?:CMD|ENTRYPOINT)\s+(?:\[")?([a-zA-Z_][\w.-]*))");
    static const Regex app_name =
        Regex::must(R"re((?im)^ENV\s+(?:APP_NAME|SERVICE_NAME|PROJECT_NAME)\s*=\s*"?([a-zA-Z][\w.-]+)"?)re");
    // Needs a directory below the usual roots: "/app/orders" gives "orders", while "/app" alone
    // gives nothing.
    static const Regex workdir = Regex::must(R"((?im)^WORKDIR\s+/(?:app|opt|srv|home/\w+)/([a-zA-Z][\w.-]+))");
    static const Regex expose = Regex::must(R"((?im)^EXPOSE\s+(\d+))");

    if (auto name = scan::first_group(label, content)) return name;
    if (auto name = stage_or_image_name(content)) return name;
    if (auto program = scan::first_group(start_command, content)) {
        // A shell says nothing about the application, so the search goes on with the name
        // variables.
        if (!scan::one_of(*program, kShellCommands)) return program;
    }
    if (auto name = scan::first_group(app_name, content)) return name;
    if (auto name = scan::first_group(workdir, content)) return name;
    // Last resort: "EXPOSE 8080" gives "port-8080".
    if (auto port = scan::first_group(expose, content)) return "port-" + *port;
    return std::nullopt;
}

}  // namespace vornalith::langnaming
