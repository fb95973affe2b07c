// Physics settings files (layer names and the pairs that do not collide); a table
// that loads is read back across every pair of layers.
#include "FuzzCommon.h"
#include "engine/physics/PhysicsLayers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input = fuzz::text(data, size);
    fuzz::expectRefusalOrSuccess("fuzz.json", [&] {
        const eng::PhysicsLayers t = eng::parsePhysicsLayers(input, "fuzz.json");
        volatile int sink = 0;
        for (int a = 0; a < eng::kLayerCount; ++a) {
            sink = sink + t.find(t.names[a]);
            for (int b = 0; b < eng::kLayerCount; ++b)
                if (t.collide(a, b) != t.collide(b, a)) __builtin_trap();  // must stay symmetric
        }
    });
    return 0;
}
