// libFuzzer target: any bytes as content, and optionally a file name before the first NUL byte.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "langdetect/langdetect.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto nul = input.find('\0');
    if (nul == std::string_view::npos) {
        vornalith::langdetect::detect_text_language(input);
    } else {
        vornalith::langdetect::detect_text_language(input.substr(nul + 1), input.substr(0, nul));
    }
    return 0;
}
