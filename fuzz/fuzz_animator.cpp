// Animator controller files.
#include "FuzzCommon.h"
#include "engine/anim/AnimatorController.h"

// Parses the input as an animator controller; the name given to the parser must match the one
// refusals are checked against.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input = fuzz::text(data, size);
    fuzz::expectRefusalOrSuccess("fuzz.json",
                                 [&] { eng::AnimatorController::parse(input, "fuzz.json"); });
    return 0;
}
