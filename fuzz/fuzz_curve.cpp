// Curve files and curves written in place; a curve that loads is evaluated
// across and beyond its keys.
#include "FuzzCommon.h"
#include "engine/anim/Curve.h"
#include "engine/core/AssetFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input = fuzz::text(data, size);
    fuzz::expectRefusalOrSuccess("fuzz.json", [&] {
        const eng::Json j = eng::parseJsonText(input, "fuzz.json");
        const eng::Curve c = eng::parseCurve(j, "fuzz.json", "");
        if (c.keys().empty()) return;
        const float t0 = c.keys().front().time, t1 = c.keys().back().time;
        volatile float sink = 0.0f;
        for (int i = -2; i <= 18; ++i) sink = sink + c.evaluate(t0 + (t1 - t0) * float(i) / 16.0f);
    });
    return 0;
}
