// libFuzzer target over the decoders and readers of the transformations. The first byte picks the
// decoder, the rest is its input; raw gzip members go to zlib directly so the fuzzer need not learn
// Base64 first.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "actions/gzip_codec.h"
#include "actions/html_entities.h"
#include "transform/actions/base64.h"
#include "transform/catalogue.h"
#include "transform/contract.h"
#include "transform/indent.h"

namespace {

using namespace vornalith::transform;

TransformOutcome run(TransformAction action, std::string_view input) {
    std::atomic<bool> cancelled{false};
    ProgressReporter reporter = [](std::uint32_t, std::uint32_t) {};
    TransformContext context{input, cancelled, nullptr, reporter};
    return run_transformation(action, context);
}

// Structured data: the lenient JSON reading, the JSON layout, the XML walker and YAML to JSON. What
// minify, format or YAML to JSON give must read back as JSON.
void run_structured(int which, std::string_view input) {
    auto valid_json = [](std::string_view text) {
        return run(TransformAction::json_validate, text).level == MessageLevel::success;
    };
    switch (which) {
        case 0: {
            const bool valid = valid_json(input);
            const TransformOutcome minified = run(TransformAction::json_minify, input);
            if (minified.is_failed() == valid || (valid && !valid_json(minified.text))) __builtin_trap();
            // Formatting takes what the reading takes, gives JSON again, and leaves its own output as it is.
            const TransformOutcome formatted = run(TransformAction::json_format, input);
            if (formatted.is_failed() == valid) __builtin_trap();
            if (valid && (!valid_json(formatted.text) || run(TransformAction::json_format, formatted.text).text != formatted.text))
                __builtin_trap();
            run(TransformAction::json_keys_snake_case, input);
            run(TransformAction::json_to_yaml, input);
            break;
        }
        case 1:
            run(TransformAction::xml_minify, input);
            run(TransformAction::xml_format, input);
            break;
        case 2: {
            const TransformOutcome json = run(TransformAction::yaml_to_json, input);
            if (!json.is_failed() && !valid_json(json.text)) __builtin_trap();
            break;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 17) {
        case 0: run(TransformAction::encoding_base64_decode, input); break;
        case 1: run(TransformAction::encoding_base64url_decode, input); break;
        case 2: run(TransformAction::url_decode, input); break;
        case 3: run(TransformAction::encoding_html_decode, input); break;
        case 4: run(TransformAction::encoding_gzip_from_base64, input); break;
        case 5: run(TransformAction::encoding_jwt_decode, input); break;
        case 6: run(TransformAction::url_query_to_json, input); break;
        case 7: run(TransformAction::url_json_to_query, input); break;
        case 8:
            actions::gzip_decompress(input, [] { return false; }, [](std::uint64_t, std::uint64_t) {});
            break;
        case 9:
            for (auto alphabet : {actions::Base64Alphabet::standard, actions::Base64Alphabet::url_safe}) {
                for (auto padding : {actions::Base64Padding::required, actions::Base64Padding::refused}) {
                    auto bytes = actions::base64_decode(input, alphabet, padding);
                    // Whatever decodes must encode back to the very same text.
                    if (bytes.ok() && actions::base64_encode(bytes.value(), alphabet, padding) != input) __builtin_trap();
                }
            }
            actions::decode_character_references(input);
            break;
        case 10:
            run(TransformAction::time_rfc3339_to_unix_milliseconds, input);
            run(TransformAction::time_unix_seconds_to_rfc3339, input);
            break;
        case 11: run(TransformAction::convert_hex_to_ascii, input); break;
        case 12:
            run(TransformAction::convert_hex_to_decimal, input);
            run(TransformAction::convert_decimal_to_binary, input);
            break;
        case 13: detect_indent(input); break;
        default: run_structured(data[0] % 17 - 14, input); break;
    }
    return 0;
}
