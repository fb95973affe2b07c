// What a scene file may say beyond the kind of each value: ranges of the engine's
// components and of an object's placement, asset names, one-per-scene components,
// the cap on objects, and the warnings for odd but loadable files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "LoaderComponents.h"
#include "engine/loader/SceneLoader.h"
#include "engine/physics/CapsuleCollider.h"

namespace {

namespace fs = std::filesystem;

// One scene that must be refused. The object becomes the only entry of "objects", so each pointer
// starts with /objects/0.
struct RangeCase {
    const char* what;
    std::string object;  // one top-level object, as JSON
    std::string pointer;
    std::string message;  // the start of the message
};
// GoogleTest finds this overload through the argument's namespace and prints the case's name;
// without it a failure would show the struct as raw bytes.
void PrintTo(const RangeCase& c, std::ostream* os) {
    *os << c.what;
}

// The component is the only one on the only object, which is why kC can serve as the pointer
// prefix for every case built with this.
std::string withComponent(const std::string& component) {
    return R"({"name": "A", "components": [)" + component + "]}";
}

// Each call gives a fresh registry, but the type descriptions behind it are static and shared, so
// a change to one of those reaches other tests too.
eng::ComponentRegistry engineTypes() {
    eng::ComponentRegistry r;
    eng::registerEngineTypes(r);
    r.add<loadertest::Probe>();
    r.add<loadertest::Marker>();
    return r;
}

class LoaderRanges : public testing::TestWithParam<RangeCase> {};

TEST_P(LoaderRanges, ValuesOutsideTheirRangeNameThePointer) {
    const RangeCase& c = GetParam();
    eng::Engine engine;
    eng::ComponentRegistry registry = engineTypes();
    const std::string text = R"({"objects": [)" + c.object + "]}";
    try {
        eng::loadSceneText(engine, registry, text, "level.json", loadertest::kFixtures, 1);
        FAIL() << "no error for: " << c.what;
    } catch (const eng::AssetError& e) {
        EXPECT_EQ(e.file(), "level.json");
        EXPECT_EQ(e.pointer(), c.pointer);
        // Compares only as many characters as the case gives, so a case may leave out the end,
        // such as the "got ..." part. A message shorter than expected still fails, since substr
        // then returns all of it.
        EXPECT_EQ(e.message().substr(0, c.message.size()), c.message);
    }
}

// Pointer to the first component of the first object. The table wraps it in std::string because
// two C strings cannot be joined with +.
const char* const kC = "/objects/0/components/0/";

// A fault in a list points at the entry and not at the field: scale [1, 0, 1] fails at /scale/1.
// Zero is refused for mass, radius and box size, whose range is "above 0", but is the lowest
// allowed value for drag and animator speed.
INSTANTIATE_TEST_SUITE_P(
    Table, LoaderRanges,
    testing::Values(
        // Placement.
        RangeCase{"zero scale", R"({"name": "A", "scale": [1, 0, 1]})", "/objects/0/scale/1",
                  "expected a number from 0.0001 to 10000, got 0"},
        RangeCase{"huge scale", R"({"name": "A", "scale": [1e30, 1, 1]})", "/objects/0/scale/0",
                  "expected a number from 0.0001 to 10000"},
        RangeCase{"mirroring scale", R"({"name": "A", "scale": [1, 1, -1]})", "/objects/0/scale/2",
                  "expected a number from 0.0001 to 10000, got -1"},
        RangeCase{"far position", R"({"name": "A", "position": [0, 1e30, 0]})",
                  "/objects/0/position/1", "expected a number from -100000 to 100000"},
        // Drawing.
        RangeCase{"colour channel above 1",
                  withComponent(R"({"type": "MeshRenderer", "color": [1, 2, 1, 1]})"),
                  std::string(kC) + "color/1", "expected a number from 0 to 1, got 2"},
        RangeCase{"too few segments", withComponent(R"({"type": "MeshRenderer", "segments": 2})"),
                  std::string(kC) + "segments", "expected a whole number from 3 to 64, got 2"},
        RangeCase{"too many segments",
                  withComponent(R"({"type": "MeshRenderer", "segments": 100})"),
                  std::string(kC) + "segments", "expected a whole number from 3 to 64, got 100"},
        // Physics.
        RangeCase{"mass 0", withComponent(R"({"type": "Rigidbody", "mass": 0})"),
                  std::string(kC) + "mass", "expected a number above 0 (at most 1000000), got 0"},
        RangeCase{"negative mass", withComponent(R"({"type": "Rigidbody", "mass": -2})"),
                  std::string(kC) + "mass", "expected a number above 0"},
        RangeCase{"negative drag", withComponent(R"({"type": "Rigidbody", "drag": -1})"),
                  std::string(kC) + "drag", "expected a number from 0 to 1000000, got -1"},
        RangeCase{"sphere radius 0", withComponent(R"({"type": "SphereCollider", "radius": 0})"),
                  std::string(kC) + "radius", "expected a number above 0"},
        RangeCase{"negative box size",
                  withComponent(R"({"type": "BoxCollider", "size": [1, -1, 1]})"),
                  std::string(kC) + "size/1", "expected a number above 0"},
        // Animators.
        RangeCase{"animator speed", withComponent(R"({"type": "Animator", "speed": -1e30})"),
                  std::string(kC) + "speed", "expected a number from 0 to 100"},
        RangeCase{"controller out of the folder",
                  withComponent(R"({"type": "Animator", "controller": "../../../../etc/passwd"})"),
                  std::string(kC) + "controller", "bad asset name (letters, digits"},
        RangeCase{"controller in a subfolder",
                  withComponent(R"({"type": "Animator", "controller": "a/b"})"),
                  std::string(kC) + "controller", "bad asset name"}),
    [](const testing::TestParamInfo<RangeCase>& info) {
        // GoogleTest allows only letters, digits and underscores in a parameter's name, so "mass
        // 0" becomes mass_0. Names must also be unique, so two cases may not differ in punctuation
        // alone. The cast to unsigned char is needed because isalnum is undefined for negative
        // values.
        std::string n;
        for (char ch : std::string(info.param.what))
            n += std::isalnum((unsigned char)ch) ? ch : '_';
        return n;
    });

// The other side of the table: limits that belong to the range must load, such as scale 0.0001 and
// 10000, 3 segments and colour channels 0 and 1. Mass uses 0.001 because 0 itself is outside. The
// two capsules also show that an axis may be written in lower or upper case.
TEST(LoaderRanges, ValuesAtTheEdgesLoad) {
    eng::Engine engine;
    eng::ComponentRegistry registry = engineTypes();
    const std::string text = R"({"objects": [
        {"name": "A", "scale": [0.0001, 10000, 1], "position": [-100000, 0, 100000],
         "components": [
           {"type": "MeshRenderer", "segments": 3, "color": [0, 1, 0, 1]},
           {"type": "Rigidbody", "mass": 0.001, "drag": 0},
           {"type": "Animator", "speed": 0},
           {"type": "CapsuleCollider", "direction": "x"},
           {"type": "CapsuleCollider", "direction": "Z"}]}]})";
    auto scene = eng::loadSceneText(engine, registry, text, "level.json", "", 1);
    auto capsules = scene->find("A")->getAll<eng::CapsuleCollider>();
    // ASSERT and not EXPECT, because the next lines index the list.
    ASSERT_EQ(capsules.size(), 2u);
    EXPECT_EQ(capsules[0]->direction, eng::ShapeAxis::X);
    EXPECT_EQ(capsules[1]->direction, eng::ShapeAxis::Z);
}

// A folder of templates written by the test: T0 holds ten copies of T1, which
// holds ten copies of T2, and so on down to T5.
struct MultiplyingTemplates {
    // The process id keeps test programs that run at the same time out of each other's folder.
    fs::path dir = fs::path(testing::TempDir()) / ("multiply-" + std::to_string(getpid()));
    MultiplyingTemplates() {
        fs::create_directories(dir / "templates");
        for (int level = 0; level <= 5; ++level) {
            std::string children;
            // The level < 5 test gives T5 no children, which ends the chain. Counted from there,
            // T5 makes 1 object, T4 makes 1 + 10 = 11, then 111, 1111, T1 11111 and T0 111111.
            for (int k = 0; level < 5 && k < 10; ++k)
                children += std::string(k ? "," : "") + R"({"name": "c", "template": "T)" +
                            std::to_string(level + 1) + "\"}";
            // The stream is a temporary, closed at the end of the statement, so the file is
            // complete before a test loads it.
            std::ofstream(dir / "templates" / ("T" + std::to_string(level) + ".json"))
                << R"({"children": [)" << children << "]}";
        }
    }
    // Runs as well when a test returns early through FAIL().
    ~MultiplyingTemplates() { fs::remove_all(dir); }
};

// T0 would make 111111 objects, above the cap of 100000, although each file holds only ten short
// entries. The count therefore has to cover what templates expand to, and not just what is written
// in the scene file.
TEST(SceneLoader, TemplatesCannotMultiplyObjectsWithoutLimit) {
    MultiplyingTemplates t;
    eng::Engine engine;
    eng::ComponentRegistry registry = engineTypes();
    try {
        eng::loadSceneText(engine, registry, R"({"objects": [{"template": "T0"}]})", "level.json",
                           t.dir.string(), 1);
        FAIL() << "no error";
    } catch (const eng::AssetError& e) {
        EXPECT_EQ(e.file(), (t.dir / "templates" / "T0.json").string());
        // The pointer has the form /children/N/template. The first 10 and last 9 characters are
        // checked, which leaves open at which copy of T1 the loader stops.
        EXPECT_EQ(e.pointer().substr(0, 10), "/children/");
        EXPECT_EQ(e.pointer().substr(e.pointer().size() - 9), "/template");
        EXPECT_EQ(e.message(),
                  "template 'T1' makes 11111 objects: a scene may create at most 100000 "
                  "(templates included)");
    }
    // One level less is 11,112 objects and loads.
    auto scene = eng::loadSceneText(engine, registry, R"({"objects": [{"template": "T1"}]})",
                                    "level.json", t.dir.string(), 1);
    // The object has no name of its own and so is called T1 after its template. The four steps
    // below it lead through T2, T3 and T4 to a T5.
    EXPECT_NE(scene->find("T1/c/c/c/c"), nullptr);
}

// The second Marker sits on a grandchild-level entry of another top-level object, so this also
// checks that the limit holds for the scene as a whole and not per object or per tree.
TEST(SceneLoader, ASecondOnePerSceneComponentIsRefused) {
    eng::Engine engine;
    eng::ComponentRegistry registry = engineTypes();
    // Marker made one-per-scene for this test.
    const_cast<eng::TypeInfo&>(loadertest::Marker::staticType()).onePerScene = true;
    const std::string text = R"({"objects": [
        {"name": "A", "components": [{"type": "Marker"}]},
        {"name": "B", "children": [{"name": "C", "components": [{"type": "Marker"}]}]}]})";
    try {
        eng::loadSceneText(engine, registry, text, "level.json", "", 1);
        // FAIL() would return here and skip the reset at the end of the test, leaving the shared
        // type changed for later tests.
        ADD_FAILURE() << "no error";
    } catch (const eng::AssetError& e) {
        EXPECT_EQ(e.pointer(), "/objects/1/children/0/components/0");
        EXPECT_EQ(e.message(),
                  "a second Marker component (the first is on 'A'): a scene holds at most one");
    }
    // The flag lives in the static type description, not in this test's registry. Left on, it
    // would make later scenes with two Markers fail to load.
    const_cast<eng::TypeInfo&>(loadertest::Marker::staticType()).onePerScene = false;
}

// Head matches a child of the template and is merged. Haed matches none and brings no components,
// which looks like a misspelling and gives the warning. Extra matches none either, but its Marker
// makes it a real addition, so exactly one warning is expected.
TEST(SceneLoader, AnEmptyChildNamedLikeNoChildOfTheTemplateIsWarnedAbout) {
    eng::Engine engine;
    eng::ComponentRegistry registry = engineTypes();
    const std::string text = R"({"objects": [{"name": "Ground"},
        {"name": "P", "template": "Spider", "children": [
        {"name": "Head", "position": [0, 1, 0]},
        {"name": "Haed", "position": [0, 2, 0]},
        {"name": "Extra", "components": [{"type": "Marker"}]}]}]})";
    auto scene = eng::loadSceneText(engine, registry, text, "level.json", loadertest::kFixtures, 1);
    ASSERT_EQ(scene->loadWarnings().size(), 1u);
    EXPECT_EQ(scene->loadWarnings()[0],
              "level.json: /objects/1/children/1: child 'Haed' matches no child of the template "
              "(Head, Legs) and is added as a new empty object");
    EXPECT_NE(scene->find("P/Haed"), nullptr);  // still added, as the format says
}

}  // namespace
