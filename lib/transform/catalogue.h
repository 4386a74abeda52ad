// The closed catalogue of 82 transformations. The order is part of the contract with the page, whose
// catalogue lists the same identifiers in the same order.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "transform/contract.h"

namespace vornalith::transform {

enum class TransformAction {
    json_format, json_minify, json_validate, json_lines_to_array, json_array_to_lines,
    json_sort_keys, json_to_typescript, sql_format, javascript_format, typescript_format, css_format,
    html_format, svelte_format, yaml_format, markdown_format, toml_format, xml_format, xml_minify,
    xml_validate, json_keys_camel_case, json_keys_snake_case, json_keys_kebab_case,
    json_keys_title_case, json_keys_sponge_case, text_trim_trailing_whitespace,
    text_collapse_blank_lines, csv_to_json, json_to_csv, json_to_yaml, yaml_to_json, text_trim,
    text_uppercase, text_lowercase, text_reverse_lines, text_reverse_string, text_markdown_quote,
    text_rot13, text_add_slashes, text_remove_slashes, text_sort_lines, text_remove_duplicate_lines,
    text_collapse_lines, text_camel_case, text_snake_case, text_kebab_case, text_title_case,
    text_sponge_case, url_encode, url_decode, url_query_to_json, url_json_to_query,
    security_url_defang, security_url_refang, encoding_base64_encode, encoding_base64_decode,
    encoding_base64url_encode, encoding_base64url_decode, encoding_html_encode,
    encoding_html_decode, encoding_gzip_to_base64, encoding_gzip_from_base64, encoding_jwt_decode,
    hash_sha_256, hash_sha_512, checksum_crc32, hash_sha_1, hash_md5, time_unix_seconds_to_rfc3339,
    time_unix_milliseconds_to_rfc3339, time_rfc3339_to_unix_seconds,
    time_rfc3339_to_unix_milliseconds, generate_uuid_v4, generate_uuid_v7, convert_ascii_to_hex,
    convert_hex_to_ascii, convert_decimal_to_binary, convert_binary_to_decimal,
    convert_decimal_to_hex, convert_hex_to_decimal, stats_count_characters, stats_count_lines,
    stats_count_words,
};

inline constexpr std::size_t kTransformActionCount = 82;

// The identifiers in catalogue order ("json.format", ..., "stats.count-words").
extern const std::array<std::string_view, kTransformActionCount> kTransformActionIds;

std::string_view action_identifier(TransformAction action);

// The action whose identifier equals `identifier` byte for byte; throws std::invalid_argument
// naming the identifier and listing all 82 accepted ones.
TransformAction parse_transform_action(std::string_view identifier);

// Runs the action's handler on the calling thread. Actions without a handler fail with
// "Transformation <id> is not available yet."; a text outcome past the output cap fails too.
TransformOutcome run_transformation(TransformAction action, TransformContext& context);

// Whether the action has a handler (the rest answer "not available yet").
bool is_transform_action_available(TransformAction action);

}  // namespace vornalith::transform
