// One registration function per family of actions, each defined in actions/<family>.cpp.
#pragma once

#include "action_table.h"

namespace vornalith::transform {

void register_formatting_actions(ActionTable& table);   // *.format but xml.format, json.to-typescript
void register_json_actions(ActionTable& table);         // json.* (minify, validate, lines, keys, sort)
void register_xml_actions(ActionTable& table);          // xml.format, xml.minify, xml.validate
void register_data_format_actions(ActionTable& table);  // csv.to-json, json.to-csv/yaml, yaml.to-json
void register_line_actions(ActionTable& table);         // trimming, collapsing, sorting, quoting lines
void register_case_actions(ActionTable& table);         // upper, lower, camel, snake, kebab, title, sponge
void register_escaping_actions(ActionTable& table);     // rot13, slashes, url.*, security.*
void register_encoding_actions(ActionTable& table);     // encoding.*
void register_digest_actions(ActionTable& table);       // hash.*, checksum.crc32
void register_time_actions(ActionTable& table);         // time.*
void register_generate_actions(ActionTable& table);     // generate.uuid-*
void register_number_actions(ActionTable& table);       // convert.* (hex, number bases)
void register_stats_actions(ActionTable& table);        // stats.*

}  // namespace vornalith::transform
