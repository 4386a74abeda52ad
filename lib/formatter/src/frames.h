// The messages between the core and the formatter helper. A message is a fixed number of fields,
// each an unsigned 64-bit little-endian length followed by that many bytes.
//
//   request (core to helper): kind, options JSON, text
//   answer (helper to core):  status (one byte, below), text (formatted text or the message)
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vornalith::formatter {

enum class AnswerStatus : char {
    formatted = 'f',
    failed = 'e',       // the formatter's own message about the text
    too_long = 'm',     // the engine refused a string or list past its length limit ("Out of memory");
                        // the helper's heap should be let go
    unavailable = 'u',  // the script could not be loaded; the message says why
};

// The helper's exit status when its resident memory passed the ceiling it was given.
inline constexpr int kMemoryCeilingExit = 86;

inline constexpr std::size_t kRequestFields = 3;
inline constexpr std::size_t kAnswerFields = 2;

// The 8-byte length prefix of a field of `size` bytes.
std::string field_header(std::uint64_t size);

// Reads one message from bytes arriving in pieces, refusing fields above a size limit.
class MessageReader {
public:
    enum class State { partial, complete, malformed };

    MessageReader(std::size_t fields, std::uint64_t max_field_size);

    // Takes the next bytes; bytes past the end of the message make it malformed.
    State feed(std::string_view bytes);
    State state() const { return state_; }
    std::vector<std::string>& fields() { return fields_; }

private:
    std::size_t expected_;
    std::uint64_t max_field_size_;
    std::vector<std::string> fields_;
    std::string header_;  // the length prefix being read
    std::uint64_t remaining_ = 0;
    bool in_body_ = false;
    State state_ = State::partial;
};

}  // namespace vornalith::formatter
