// Percent-decoding and the application/x-www-form-urlencoded parser and serializer of the URL actions.
#pragma once

#include <string>
#include <string_view>

namespace vornalith::transform::actions {

// Every "%" with two hexadecimal digits becomes its byte; any other "%" stays as it stands, and "+"
// stays "+". The bytes may not be UTF-8.
std::string percent_decode(std::string_view text);

// A form-urlencoded name or value: "+" is a space, then percent-decoding; bytes that are not UTF-8
// become U+FFFD.
std::string form_urlencoded_decode(std::string_view text);

// Appends `text` form-urlencoded: ASCII letters, digits, "*", "-", ".", "_" as they are, the space as
// "+", every other byte as "%" and two upper-case hexadecimal digits.
void append_form_urlencoded(std::string& out, std::string_view text);

}  // namespace vornalith::transform::actions
