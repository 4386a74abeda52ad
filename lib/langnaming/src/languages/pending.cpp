// Extractors that are not written yet: each answers no name, so its profile falls back to the
// timestamp stem. Each stub goes away when its extractor lands in its own file.
#include "extractors.h"

namespace vornalith::langnaming {

// Returns an empty optional from each function whatever text comes in, so a caller sees the same
// result as from an extractor that found nothing. The parameters are unnamed because they are not
// read, and there is no state or order of calls to respect.
RawName name_from_javascript(std::string_view) { return std::nullopt; }
RawName name_from_typescript(std::string_view) { return std::nullopt; }
RawName name_from_python(std::string_view) { return std::nullopt; }
RawName name_from_rust(std::string_view) { return std::nullopt; }
RawName name_from_java(std::string_view) { return std::nullopt; }
RawName name_from_kotlin(std::string_view) { return std::nullopt; }
RawName name_from_scala(std::string_view) { return std::nullopt; }
RawName name_from_go(std::string_view) { return std::nullopt; }
RawName name_from_c(std::string_view) { return std::nullopt; }
RawName name_from_cpp(std::string_view) { return std::nullopt; }
RawName name_from_csharp(std::string_view) { return std::nullopt; }
RawName name_from_ruby(std::string_view) { return std::nullopt; }
RawName name_from_php(std::string_view) { return std::nullopt; }
RawName name_from_shell(std::string_view) { return std::nullopt; }
RawName name_from_cmd(std::string_view) { return std::nullopt; }
RawName name_from_dockerfile(std::string_view) { return std::nullopt; }
RawName name_from_sql(std::string_view) { return std::nullopt; }
RawName name_from_css(std::string_view) { return std::nullopt; }
RawName name_from_stylesheet(std::string_view) { return std::nullopt; }
RawName name_from_perl(std::string_view) { return std::nullopt; }
RawName name_from_clojure(std::string_view) { return std::nullopt; }
RawName name_from_jinja(std::string_view) { return std::nullopt; }
RawName name_from_powershell(std::string_view) { return std::nullopt; }
RawName name_from_nginx(std::string_view) { return std::nullopt; }
// Differs from its neighbours in the result type: a name would come paired with a suffix kind. The
// empty optional stands for the whole pair, so callers must test it before they touch either half.
std::optional<std::pair<std::string, NameSuffixKind>> name_from_prose(std::string_view) { return std::nullopt; }
// Has the plain signature of the language extractors, with no suffix kind in the result.
RawName prose_extractor(std::string_view) { return std::nullopt; }
// An empty result here means that no key phrase was found.
RawName extract_keywords(std::string_view) { return std::nullopt; }

}  // namespace vornalith::langnaming
