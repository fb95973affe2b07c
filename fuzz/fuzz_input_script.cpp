// Input scripts (--script).
#include "FuzzCommon.h"
#include "engine/input/InputScript.h"

// Parses the input as a script, then calls pixels on each event of an accepted one, so that the
// conversion is exercised too.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input = fuzz::text(data, size);
    fuzz::expectRefusalOrSuccess("fuzz.txt", [&] {
        const eng::InputScript s = eng::InputScript::parse(input, "fuzz.txt");
        for (const eng::ScriptEvent& e : s.events()) (void)e.pixels(eng::Vec2(390.0f, 844.0f));
    });
    return 0;
}
