/*
 * Compiles a regex that ships with the program; if it does not compile, prints the language, the
 * pattern and the error to stderr and aborts the process.
 */
#include "langdetect/builtin_pattern.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace vornalith::langdetect {

text::Regex compile_builtin_pattern(std::string_view language, std::string_view pattern, std::string_view what) {
    std::string error;
    auto re = text::Regex::compile(pattern, {}, &error);
    if (!re) {
        // String views may lack a terminating null, hence the explicit lengths.
        std::fprintf(stderr, "[%.*s] %.*s `%.*s`: %s\n", static_cast<int>(language.size()), language.data(),
                     static_cast<int>(what.size()), what.data(), static_cast<int>(pattern.size()), pattern.data(),
                     error.c_str());
        std::abort();
    }
    return std::move(*re);
}

}  // namespace vornalith::langdetect
