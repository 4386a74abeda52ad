// UUIDs inserted at the cursor: version 4 from the system's random source, version 7 from the
// program's generator (generators.h).
#include <sys/random.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <stdexcept>

#include "transform/families.h"
#include "transform/generators.h"

namespace vornalith::transform {

namespace {

// Null until set_uuid_v7_generator stores a function. It is atomic so that a store and a load on
// different threads do not race.
std::atomic<UuidV7Generator> uuid_v7_generator{nullptr};

std::string new_uuid_v4() {
    std::array<std::uint8_t, 16> bytes{};
    // Requests of up to 256 bytes are answered whole once the pool is ready; only a signal interrupts.
    while (::getrandom(bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size())) {
        // After a signal the loop asks again for all 16 bytes; any other errno throws, so the
        // zeroed buffer is not turned into an identifier.
        if (errno != EINTR) throw std::runtime_error("the system's random source failed");
    }
    // The high half of byte 6 holds the version: 0xAB becomes 0x4B, so the third group starts with
    // 4.
    bytes[6] = static_cast<std::uint8_t>(0x40 | (bytes[6] & 0x0F));
    // The top two bits of byte 8 become binary 10: 0xFF turns into 0xBF, so the fourth group
    // starts with 8, 9, a or b.
    bytes[8] = static_cast<std::uint8_t>(0x80 | (bytes[8] & 0x3F));
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(36);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Hyphens before these bytes give groups of 8, 4, 4, 4 and 12 digits, which with the
        // hyphens fill the 36 reserved characters.
        if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
        out += kHex[bytes[i] >> 4];
        out += kHex[bytes[i] & 0x0F];
    }
    return out;
}

TransformOutcome transform_generate_uuid_v4(TransformContext& context) {
    if (auto cancelled = check_cancelled(context)) return std::move(*cancelled);
    return finish_text_transformation(context, new_uuid_v4(), "Inserted UUID v4.",
                                      "Generated UUID matches the source.");
}

TransformOutcome transform_generate_uuid_v7(TransformContext& context) {
    if (auto cancelled = check_cancelled(context)) return std::move(*cancelled);
    // Loaded once into a local, so the null test and the call use the same pointer even if another
    // store comes between them.
    const UuidV7Generator generator = uuid_v7_generator.load();
    if (generator == nullptr) {
        return TransformOutcome::failure("Transformation generate.uuid-v7 is not available yet.");
    }
    return finish_text_transformation(context, generator(), "Inserted UUID v7.",
                                      "Generated UUID matches the source.");
}

}  // namespace

void set_uuid_v7_generator(UuidV7Generator generator) { uuid_v7_generator.store(generator); }

void register_generate_actions(ActionTable& table) {
    table.add(TransformAction::generate_uuid_v4, &transform_generate_uuid_v4);
    table.add(TransformAction::generate_uuid_v7, &transform_generate_uuid_v7);
}

}  // namespace vornalith::transform
