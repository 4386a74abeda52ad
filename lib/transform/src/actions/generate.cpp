// UUIDs inserted at the cursor, from the program's generators (generators.h).
#include <mutex>

#include "families.h"
#include "transform/generators.h"

namespace vornalith::transform {

namespace {

// Guards the generators below, which set_uuid_generators may replace on one thread while an
// insertion reads them on another.
std::mutex generators_mutex;
UuidGenerators generators;

// The member pointer `which` selects the slot to read, so both UUID versions share one path and
// differ only in slot, id and message.
TransformOutcome insert_uuid(TransformContext& context, std::string (*UuidGenerators::*which)(), std::string_view id,
                             std::string_view success_message) {
    if (auto cancelled = check_cancelled(context)) return std::move(*cancelled);
    std::string (*generate)() = nullptr;
    {
        // The lock covers only the copy of the function pointer. The generator runs after it is
        // released, so a slow one does not hold up set_uuid_generators.
        std::lock_guard lock(generators_mutex);
        generate = generators.*which;
    }
    // Calling a null pointer would be undefined, so an empty slot becomes a failure that names the
    // action.
    if (generate == nullptr) {
        return TransformOutcome::failure("Transformation " + std::string(id) + " is not available yet.");
    }
    return finish_text_transformation(context, generate(), success_message, "Generated UUID matches the source.");
}

TransformOutcome transform_generate_uuid_v4(TransformContext& context) {
    return insert_uuid(context, &UuidGenerators::v4, "generate.uuid-v4", "Inserted UUID v4.");
}

TransformOutcome transform_generate_uuid_v7(TransformContext& context) {
    return insert_uuid(context, &UuidGenerators::v7, "generate.uuid-v7", "Inserted UUID v7.");
}

}  // namespace

// An insertion that has already copied its pointer still calls the old generator.
void set_uuid_generators(UuidGenerators replacement) {
    std::lock_guard lock(generators_mutex);
    generators = replacement;
}

void register_generate_actions(ActionTable& table) {
    table.add(TransformAction::generate_uuid_v4, &transform_generate_uuid_v4);
    table.add(TransformAction::generate_uuid_v7, &transform_generate_uuid_v7);
}

}  // namespace vornalith::transform
