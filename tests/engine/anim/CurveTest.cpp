// Float curves: Hermite keys, clamping, the named shapes, and curves read from
// scene files and curve files with the loader's errors.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/anim/Curve.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/TypeInfo.h"
#include "engine/loader/SceneLoader.h"

namespace {

using eng::Curve;
using eng::Keyframe;

// Checks eng::Curve from the inside out: first evaluation from keys given in code, then the
// built-in shapes, then curves that arrive through the scene loader. For the loader tests a small
// scene is assembled around one piece of curve JSON, loaded, and either the resulting curve is
// evaluated or the error text is compared. Curve files named in those tests, such as rise and
// broken, are read from the curves folder below this path.
const std::string kAssets = WS_SOURCE_DIR "/tests/engine/anim/assets";

TEST(Curve, HermiteBetweenKeysAndClampedOutside) {
    // One segment from (0, 0) to (2, 1), leaving with slope 1 and arriving flat.
    const Curve c({{0, 0, 0, 1}, {2, 1, 0, 0}});
    struct Case {
        float t, want;
    };
    // h10·dt·m0 + h01·v1 at s = t / 2.
    for (Case k : {Case{-5, 0}, Case{0, 0}, Case{0.5f, 0.4375f}, Case{1, 0.75f},
                   Case{1.5f, 0.9375f}, Case{2, 1}, Case{9, 1}}) {
        SCOPED_TRACE(k.t);
        // At t = 0.5, s is 0.25: h10 = 0.140625 times dt 2 and slope 1 gives 0.28125, h01 =
        // 0.15625 times 1 is added, making 0.4375. Slopes are per unit of time, hence the factor
        // dt.
        EXPECT_NEAR(c.evaluate(k.t), k.want, 1e-6f);
    }
    EXPECT_EQ(c.evaluate(NAN), 0.0f);  // stays on the first key, never NaN
    EXPECT_EQ(Curve().evaluate(0.5f), 0.0f);
    // Two keys at one time make a jump: the later one holds from there on.
    const Curve step({{0, 0, 0, 0}, {0.5f, 0, 0, 0}, {0.5f, 1, 0, 0}, {1, 1, 0, 0}});
    EXPECT_EQ(step.evaluate(0.49f), 0.0f);
    // The two keys at 0.5 enclose a segment of zero length, so evaluation has to step over it
    // instead of dividing by its length.
    EXPECT_EQ(step.evaluate(0.5f), 1.0f);
}

TEST(Curve, NamedShapes) {
    const Curve& linear = *Curve::named("linear");
    const Curve& ease = *Curve::named("easeInOut");
    const Curve& over = *Curve::named("overshoot");
    const Curve& arch = *Curve::named("arch");
    // Steps of 0.125 are exact in binary, so t and 1 - t are exact mirror points and t = 1 is
    // sampled too.
    for (float t = 0; t <= 1.0001f; t += 0.125f) {
        EXPECT_NEAR(linear.evaluate(t), t, 1e-6f);
        EXPECT_NEAR(ease.evaluate(t) + ease.evaluate(1 - t), 1.0f, 1e-5f);  // symmetric
    }
    EXPECT_LT(ease.evaluate(0.1f), 0.1f);  // slow start
    float peak = 0;
    for (float t = 0; t <= 1; t += 0.01f) peak = std::max(peak, over.evaluate(t));
    EXPECT_GT(peak, 1.02f);
    // The curve must rise visibly above 1 but by less than 15 percent, and still end on exactly 1.
    EXPECT_LT(peak, 1.15f);
    EXPECT_EQ(over.evaluate(0), 0.0f);
    EXPECT_EQ(over.evaluate(1), 1.0f);
    EXPECT_EQ(arch.evaluate(0), 0.0f);
    EXPECT_EQ(arch.evaluate(0.5f), 1.0f);
    EXPECT_EQ(arch.evaluate(1), 0.0f);
    // An unknown name gives a null pointer, so a caller with an unchecked name has to test the
    // result.
    EXPECT_EQ(Curve::named("wobble"), nullptr);
}

// A component with one curve field, to read curves the way scene files hold them.
struct CurveHolder : eng::Component {
    WS_COMPONENT(CurveHolder)
public:
    eng::Curve curve;
};
void CurveHolder::describe(eng::TypeBuilder<CurveHolder>& b) {
    // This is the key that Loaded writes into its scene text, so the two names must match.
    b.field("curve", &CurveHolder::curve);
}
WS_COMPONENT_IMPL(CurveHolder)

struct Loaded {
    // Members are destroyed in reverse order, so the scene goes before the engine and registry it
    // was loaded with.
    eng::ComponentRegistry registry;
    eng::Engine engine;
    std::unique_ptr<eng::Scene> scene;
    std::string error;
    // The text is pasted in as it is, so it must be a complete JSON value; a curve name needs its
    // own quotes.
    explicit Loaded(const std::string& curveJson) {
        // Registered before the load, or the loader would not know the type named in the scene
        // text.
        registry.add<CurveHolder>();
        const std::string text =
            R"({"objects": [{"name": "A", "components": [{"type": "CurveHolder", "curve": )" +
            curveJson + "}]}]}";
        try {
            scene = eng::loadSceneText(engine, registry, text, "s.json", kAssets, 1);
        } catch (const eng::AssetError& e) {
            // The scene stays null in this case, so curve() must not be called once error is set.
            error = e.what();
        }
    }
    const Curve& curve() const { return scene->find("A")->get<CurveHolder>()->curve; }
};

TEST(CurveFiles, EveryFormReads) {
    struct Case {
        const char* json;
        float at, want;
    };
    // Keys of two numbers get flat tangents. Slopes of 1 at both ends of a unit segment give a
    // straight line, so 0.25 maps to 0.25. A single key holds its value at every time, here 3 at t
    // = 7.
    for (Case k : {Case{R"("easeInOut")", 0.5f, 0.5f},
                   Case{R"("rise")", 0.5f, 1.0f},  // assets/curves/rise.json
                   Case{R"([[0, 0], [1, 2]])", 1.0f, 2.0f},
                   Case{R"([[0, 0, 1, 1], [1, 1, 1, 1]])", 0.25f, 0.25f},
                   Case{R"({"keys": [{"time": 0, "value": 3}]})", 7.0f, 3.0f}}) {
        SCOPED_TRACE(k.json);
        Loaded l(k.json);
        // Has to stop the test on a failed load, because curve() would follow a null scene.
        ASSERT_EQ(l.error, "");
        EXPECT_NEAR(l.curve().evaluate(k.at), k.want, 1e-6f);
    }
    // Named curves are written back by name, keys in place as keys.
    Loaded named(R"("rise")");
    EXPECT_EQ(eng::FieldCodec<Curve>::write(named.curve()), eng::Json("rise"));
    Loaded inPlace(R"([[0, 0], [1, 2]])");
    // The short keys come back in the full four-number form, with their zero tangents written out.
    EXPECT_EQ(eng::FieldCodec<Curve>::write(inPlace.curve()),
              eng::Json::parse("[[0, 0, 0, 0], [1, 2, 0, 0]]"));
}

TEST(CurveFiles, FaultsNameTheFileAndTheField) {
    // Errors in the scene text start with the scene's file name and the pointer to the field;
    // faults inside the curve extend that pointer.
    const std::string field = "s.json: /objects/0/components/0/curve";
    struct Case {
        const char* json;
        std::string error;
    };
    // In the time-order row the second key is blamed, since its time 0 comes after 1. The
    // "../secret" row fails on the name's characters, before it counts as a missing file. The
    // broken row names the curve file and a pointer within it, not the scene.
    for (const Case& k : {
             Case{"5", field + ": expected a curve: a shape or file name, or a list of keys"},
             Case{"[]", field + ": a curve needs at least one key"},
             Case{"[[0, 1], [1]]",
                  field + "/1: expected [time, value] or [time, value, inTangent, outTangent]"},
             Case{"[[1, 0], [0, 1]]", field + "/1/time: keys must be in time order"},
             Case{R"([{"time": 0}])", field + "/0: missing key 'value'"},
             Case{R"([{"time": 0, "value": 1, "slope": 2}])",
                  field + "/0/slope: unknown key 'slope' of a curve key (expected time, value, "
                          "inTangent, outTangent)"},
             Case{R"({"points": []})",
                  field + "/points: unknown key 'points' of a curve (expected keys)"},
             Case{R"("../secret")", field + ": bad curve name '../secret' (letters, digits, '_', "
                                            "'-' and '.' only, not starting with '.')"},
             Case{R"("nothing")", field + ": no curve named 'nothing' (" + kAssets +
                                      "/curves/nothing.json not found; shapes: linear, easeInOut, "
                                      "overshoot, arch, constant)"},
             Case{R"("broken")", kAssets + "/curves/broken.json: /keys/1/1: expected a number"},
         }) {
        SCOPED_TRACE(k.json);
        // Compares the whole text, and a load that wrongly succeeds leaves it empty and fails too.
        EXPECT_EQ(Loaded(k.json).error, k.error);
    }
}

}  // namespace
