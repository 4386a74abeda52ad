// UTF-8 validation of whole documents (up to 200 MB), vectorised where the processor allows.
#pragma once

#include <cstddef>
#include <string_view>

namespace vornalith {

// Validates a text given in pieces cut anywhere (even inside a character), so that a reader can
// check each chunk while it is still in the cache instead of passing over the whole text again.
class Utf8Validator {
public:
    void feed(std::string_view bytes);
    // Whether everything fed is valid UTF-8 and ends on a whole character.
    bool finish();

private:
    // The vectorised checker's three registers; bytes of an unfinished 32-byte block.
    alignas(32) unsigned char state_[96] = {};
    alignas(32) unsigned char pending_[32] = {};
    std::size_t pending_size_ = 0;
    // The plain checker: continuation bytes still owed and the range the next one must fall in.
    unsigned owed_ = 0;
    unsigned char low_ = 0x80;
    unsigned char high_ = 0xBF;
    bool failed_ = false;
};

bool is_valid_utf8_document(std::string_view bytes);

}  // namespace vornalith
