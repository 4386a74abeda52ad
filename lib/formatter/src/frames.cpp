/*
 * Writes length prefixes and reassembles a message from pieces cut at arbitrary points. feed()
 * alternates between collecting an 8-byte prefix and filling the field it announces, keeping its
 * place in members between calls.
 */
#include "frames.h"

#include <algorithm>

namespace vornalith::formatter {

std::string field_header(std::uint64_t size) {
    std::string out(8, '\0');
    // Lowest byte first: 300 becomes 2C 01 and six zero bytes.
    for (std::size_t i = 0; i < 8; ++i) out[i] = static_cast<char>((size >> (8 * i)) & 0xFF);
    return out;
}

MessageReader::MessageReader(std::size_t fields, std::uint64_t max_field_size)
    : expected_(fields), max_field_size_(max_field_size) {
    fields_.reserve(fields);
}

MessageReader::State MessageReader::feed(std::string_view bytes) {
    while (!bytes.empty() && state_ == State::partial) {
        if (!in_body_) {
            const std::size_t take = std::min(bytes.size(), 8 - header_.size());
            header_.append(bytes.substr(0, take));
            bytes.remove_prefix(take);
            if (header_.size() < 8) break;
            remaining_ = 0;
            for (std::size_t i = 0; i < 8; ++i) {
                // Without the unsigned cast, a byte such as 0x80 could sign-extend and set the
                // higher bits.
                remaining_ |= std::uint64_t{static_cast<unsigned char>(header_[i])} << (8 * i);
            }
            header_.clear();
            // Checked before the reserve, so an oversized length allocates nothing.
            if (remaining_ > max_field_size_) {
                state_ = State::malformed;
                break;
            }
            fields_.emplace_back().reserve(remaining_);
            in_body_ = true;
        }
        const std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(bytes.size(), remaining_));
        fields_.back().append(bytes.substr(0, take));
        bytes.remove_prefix(take);
        remaining_ -= take;
        // A zero-length field finishes in this same pass, even when its prefix used up the input.
        if (remaining_ == 0) {
            in_body_ = false;
            if (fields_.size() == expected_) state_ = State::complete;
        }
    }
    if (!bytes.empty()) state_ = State::malformed;
    return state_;
}

}  // namespace vornalith::formatter
