/*
 * Loads scenes from text, from files and from JSON built in code, then checks the objects that
 * result or the error that is thrown. Several tests share the scene text kLevel, which Loaded
 * turns into a live scene; they look objects up by path and compare fields, references and the log
 * of hooks. Tests of bad input compare the file, JSON pointer and message of the AssetError, many
 * as rows of one table. Templates come from fixture files found relative to the working directory,
 * so expected values such as speed 4 are set there and not here.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "LoaderComponents.h"
#include "engine/loader/SceneLoader.h"

using loadertest::HookLog;
using loadertest::kFixtures;
using loadertest::Marker;
using loadertest::Probe;

namespace {

// Player copies the template Spider and overrides parts of it: its Probe and Head are merged with
// the template's, while Marker and Tail are new. Its peer names an object further down the text,
// so the reference can be resolved only once later objects exist. Tail is an inactive object and
// Base an active object with a disabled component, two states the tests keep apart.
const char* const kLevel = R"({
  "name": "Test Level",
  "objects": [
    { "name": "Ground", "components": [{ "type": "Marker", "value": 9 }] },
    { "name": "Player", "template": "Spider", "position": [1, 0, 0], "rotation": [0, 90, 0],
      "scale": [2, 2, 2],
      "components": [
        { "type": "Probe", "label": "player", "peer": "Canvas/Joystick/Base" },
        { "type": "Marker", "value": 5 }
      ],
      "children": [
        { "name": "Head", "components": [{ "type": "Probe", "label": "big head" }] },
        { "name": "Tail", "active": false, "components": [{ "type": "Probe" }] }
      ] },
    { "name": "Canvas", "children": [
        { "name": "Joystick", "children": [
            { "name": "Base", "components": [{ "type": "Probe", "enabled": false }] } ] } ] },
    { "name": "Spawner", "tag": "Respawn",
      "//": "comments are keys starting with two slashes",
      "components": [{ "type": "Probe", "spawn": "Spider", "count": 7, "flag": true,
                       "tint": [1, 0, 0, 0.5], "kind": "cricket", "prices": [3, 6, 10],
                       "offset": [0, 0, 1], "target": null, "points": ["Ground", "."] }] }
  ]
})";

// Loads a scene and makes it the engine's current one. The work is done in the constructor, so a
// text with a fault throws from there. The scene pointer is taken from what setScene returns and
// stays usable only while that scene is the engine's.
struct Loaded {
    eng::Engine engine;
    eng::ComponentRegistry registry = loadertest::registry();
    eng::Scene* scene = nullptr;

    explicit Loaded(const std::string& text, const std::string& file = "level.json") {
        scene = &engine.setScene(eng::loadSceneText(engine, registry, text, file, kFixtures, 1));
    }
    // Throws on a wrong path, so the test fails with the path in the message and does not go on
    // with a null pointer.
    eng::Object& at(const std::string& path) {
        eng::Object* o = scene->find(path);
        if (!o) throw std::runtime_error("no object " + path);
        return *o;
    }
    // Returned by reference so that a test can clear the log between two steps.
    std::vector<std::string>& hooks() { return scene->system<HookLog>().entries; }
};

std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// Positions and directions pass through rotation and scale in floating point, so an exact
// comparison could fail on rounding.
bool near(eng::Vec3 a, eng::Vec3 b) {
    return glm::distance(a, b) < 1e-5f;
}

}  // namespace

// Values can come from three places, the later winning: the initialiser in the class, the
// template, and the scene file. Player's Probe shows all three, with count 3, speed 4 and label
// "player".
TEST(SceneLoader, SetsDesignerFieldsHierarchyAndFlags) {
    Loaded w(kLevel);
    EXPECT_EQ(w.scene->name(), "Test Level");
    EXPECT_EQ(w.scene->buildIndex(), 1);
    EXPECT_EQ(w.scene->roots().size(), 4u);  // templates are not among them

    eng::Object& player = w.at("Player");
    EXPECT_EQ(player.tag, "Player");  // from the template
    EXPECT_EQ(player.layer, 3);
    EXPECT_TRUE(near(player.position(), {1, 0, 0}));
    // Forward is +z before the turn, and 90 degrees about y bring it to +x.
    EXPECT_TRUE(near(player.forward(), {1, 0, 0}));  // 90 degrees about y
    EXPECT_TRUE(near(player.localScale(), {2, 2, 2}));
    // The turn about y does not move an offset that lies along y, so the sum is (1, 0, 0) + 2 *
    // (0, 1, 0).
    EXPECT_TRUE(near(w.at("Player/Head").position(), {1, 2, 0}));  // head 1 up, scaled by 2

    auto* probe = player.get<Probe>();
    ASSERT_NE(probe, nullptr);
    EXPECT_FLOAT_EQ(probe->speed, 4);   // template value
    EXPECT_EQ(probe->label, "player");  // overridden
    EXPECT_EQ(probe->count, 3);         // class default
    // The scene's Probe entry changed the template's Probe and did not add a second one. Marker
    // has no counterpart in the template and is therefore added.
    EXPECT_EQ(player.getAll<Probe>().size(), 1u);
    ASSERT_NE(player.get<Marker>(), nullptr);  // added by the scene file
    EXPECT_EQ(player.get<Marker>()->value, 5);

    auto* spawner = w.at("Spawner").get<Probe>();
    ASSERT_NE(spawner, nullptr);
    EXPECT_EQ(w.at("Spawner").tag, "Respawn");
    EXPECT_EQ(spawner->count, 7);
    EXPECT_TRUE(spawner->flag);
    EXPECT_EQ(spawner->tint, eng::Color(1, 0, 0, 0.5f));
    EXPECT_EQ(spawner->kind, loadertest::Kind::cricket);
    EXPECT_EQ(spawner->prices, (std::vector<int>{3, 6, 10}));
    EXPECT_TRUE(near(spawner->offset, {0, 0, 1}));
    // Spawner uses no template, so fields its entry leaves out keep the values the class gives
    // them.
    EXPECT_FLOAT_EQ(spawner->speed, 2.5f);
    EXPECT_EQ(spawner->label, "none");

    // Active flags: Tail hidden, Base's component disabled.
    EXPECT_FALSE(w.at("Player/Tail").activeSelf());
    EXPECT_FALSE(w.at("Canvas/Joystick/Base").get<Probe>()->enabled());
    // Disabling a component leaves its object active; only "active" on the object or on one of its
    // parents changes that.
    EXPECT_TRUE(w.at("Canvas/Joystick/Base").activeInHierarchy());
}

TEST(SceneLoader, ResolvesObjectPathsAbsoluteAndRelative) {
    Loaded w(kLevel);
    eng::Object& player = w.at("Player");
    auto* probe = player.get<Probe>();
    // A relative path written in the template has to lead to the Head of this copy, not to the one
    // in the dormant template.
    EXPECT_EQ(probe->target.get(), &w.at("Player/Head"));  // "./Head" in the template
    // The list comes from the template. Its size is asserted first because the next lines index
    // it.
    ASSERT_EQ(probe->points.size(), 3u);
    EXPECT_EQ(probe->points[1].get(), &w.at("Player/Legs/L1"));
    EXPECT_EQ(probe->points[2].get(), &w.at("Ground"));  // template path into the scene
    // The file gives the path of an object, but peer refers to a component, so the loader looks up
    // the Probe on that object. An object without one is an error, as the table below shows.
    EXPECT_EQ(probe->peer.get(), w.at("Canvas/Joystick/Base").get<Probe>());

    auto* head = w.at("Player/Head").get<Probe>();
    EXPECT_EQ(head->label, "big head");      // child merged with the template's
    EXPECT_EQ(head->target.get(), &player);  // ".."
    auto* spawner = w.at("Spawner").get<Probe>();
    // An explicit null is a valid way to leave a reference empty, unlike an empty path, which is
    // refused.
    EXPECT_FALSE(spawner->target);
    EXPECT_EQ(spawner->points[0].get(), &w.at("Ground"));
    EXPECT_EQ(spawner->points[1].get(), &w.at("Spawner"));  // "."
}

// Comparing root pointers shows that each template name stands for one shared tree, however many
// fields name it. The second half then makes a copy and checks where its references lead.
TEST(SceneLoader, TemplatesLoadOnceStayDormantAndCopyWithRemappedReferences) {
    Loaded w(kLevel);
    auto* spawner = w.at("Spawner").get<Probe>();
    ASSERT_TRUE(spawner->spawn);
    eng::TemplateRef spider = w.scene->templateNamed("Spider");
    ASSERT_TRUE(spider);
    EXPECT_EQ(spawner->spawn.root.get(), spider.root.get());
    EXPECT_TRUE(spider.root->isTemplate());
    // Dormant trees are reached through templateNamed() or a TemplateRef; a search by path does
    // not see them.
    EXPECT_EQ(w.scene->find("Spider"), nullptr);

    // Spider names Web, which names Spider back: one tree each.
    auto* tmplProbe = spider.root->get<Probe>();
    // Two templates may name each other through fields, because a field only refers to a tree and
    // does not copy it. Templates built out of each other would never end and are refused as a
    // cycle.
    ASSERT_TRUE(tmplProbe->spawn);
    eng::TemplateRef web = w.scene->templateNamed("Web");
    EXPECT_EQ(tmplProbe->spawn.root.get(), web.root.get());
    EXPECT_EQ(web.root->name, "Web");  // a template's root is named after it by default
    EXPECT_EQ(web.root->get<Probe>()->spawn.root.get(), spider.root.get());

    // The scene's own copies of the template have their own Web reference too.
    EXPECT_EQ(w.at("Player").get<Probe>()->spawn.root.get(), web.root.get());

    // Taken before the copy is made, so that the check at the end counts only what the copy adds.
    const size_t probesBefore = w.scene->findAll<Probe>(true).size();
    eng::Object& copy = w.scene->instantiate(spawner->spawn, {5, 0, 0}, eng::Quat(1, 0, 0, 0));
    auto* cp = copy.get<Probe>();
    ASSERT_NE(cp, nullptr);
    EXPECT_FLOAT_EQ(cp->speed, 4);
    // References that pointed inside the template now point to the matching object inside the
    // copy. Ground, which lies outside the template, stays the same object for every copy.
    EXPECT_EQ(cp->target.get(), copy.find("Head"));
    EXPECT_EQ(cp->points[1].get(), copy.find("Legs/L1"));
    EXPECT_EQ(cp->points[2].get(), &w.at("Ground"));
    EXPECT_EQ(copy.find("Head")->get<Probe>()->target.get(), &copy);
    // The references were already remapped when the copy's creation hook ran; otherwise the hook
    // would have seen an empty target.
    EXPECT_TRUE(cp->targetSetAtCreate);
    // Two more: one Probe on the copy's root and one on its Head.
    EXPECT_EQ(w.scene->findAll<Probe>(true).size(), probesBefore + 2);
}

TEST(SceneLoader, HooksRunOnlyAfterTheWholeFileIsRead) {
    Loaded w(kLevel);
    auto* probe = w.at("Player").get<Probe>();
    // Recorded by Probe's onCreate and not read now, so it tells what the hook itself could see.
    EXPECT_TRUE(probe->targetSetAtCreate);  // paths were resolved before creation hooks
    EXPECT_FLOAT_EQ(probe->speedAtCreate, 4);
    // Per top-level object in file order: the tree's creation hooks, then its enable
    // hooks. Hidden objects and disabled components are created but not enabled;
    // templates get no hooks at all.
    EXPECT_EQ(w.hooks(), (std::vector<std::string>{"Player:create", "Head:create", "Tail:create",
                                                   "Player:enable", "Head:enable", "Base:create",
                                                   "Spawner:create", "Spawner:enable"}));
    // Emptied so that the next comparison sees only what the frame adds.
    w.hooks().clear();
    w.engine.frame(1.0f / 60);
    // The first-frame hook runs for the same three components that were enabled above; Tail and
    // Base get none.
    EXPECT_EQ(w.hooks(), (std::vector<std::string>{"Player:first", "Head:first", "Spawner:first"}));
}

TEST(SceneLoader, ReadsSceneFilesFromTheAssetsFolder) {
    eng::ComponentRegistry registry = loadertest::registry();
    // The folder is given once without and once with a closing slash, and both must find the same
    // files.
    for (std::string dir : {kFixtures, kFixtures + "/"}) {
        eng::Engine engine;
        // The factory has to be set before a scene is asked for, because the engine uses it to
        // turn the index 1 into a scene.
        engine.setSceneFactory(eng::sceneFileFactory(registry, dir));
        engine.loadSceneNow(1);
        ASSERT_NE(engine.scene(), nullptr);
        EXPECT_EQ(engine.scene()->name(), "Fixture Level");
        EXPECT_EQ(engine.activeSceneIndex(), 1);
        ASSERT_NE(engine.scene()->find("Player/Legs/L1"), nullptr);
        EXPECT_EQ(engine.scene()->find("Ground")->get<Marker>()->value, 9);
    }
    // A slash is put in only where it is needed: "assets" gets one, "assets/" does not get a
    // second, and an empty folder gets none, as "/scene0.json" would mean the root of the file
    // system.
    EXPECT_EQ(eng::sceneFilePath("assets", 2), "assets/scene2.json");
    EXPECT_EQ(eng::sceneFilePath("", 0), "scene0.json");
    EXPECT_EQ(eng::templateFilePath("assets/", "Fly"), "assets/templates/Fly.json");

    eng::Engine engine;
    try {
        // The folder exists but has no scene with this index, so the error must name the whole
        // path that was tried.
        eng::loadSceneFile(engine, registry, kFixtures, 7);
        FAIL() << "loaded a scene file that does not exist";
    } catch (const eng::AssetError& e) {
        EXPECT_EQ(e.file(), kFixtures + "/scene7.json");
        EXPECT_EQ(e.message(), "file not found");
    }
    // When the folder itself does not exist, the error still names the scene file inside it. The
    // message is left unchecked here.
    try {
        eng::loadSceneFile(engine, registry, "tests/fixtures/no such folder", 1);
        FAIL() << "loaded from a folder that does not exist";
    } catch (const eng::AssetError& e) {
        EXPECT_EQ(e.file(), "tests/fixtures/no such folder/scene1.json");
    }
}

TEST(SceneLoader, FoldersWhereFilesShouldBeAreNamed) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("ws-loader-" + std::to_string(::getpid()));
    // Creates folders whose names end in .json. A folder can be found like a file but not read
    // like one, so it needs an error other than "file not found".
    std::filesystem::create_directories(dir / "scene1.json");
    std::filesystem::create_directories(dir / "templates" / "Ghost.json");
    // A proper file, so that scene 2 loads as far as its template and only there meets a folder.
    std::ofstream(dir / "scene2.json") << R"({"objects": [{"template": "Ghost"}]})";
    eng::ComponentRegistry registry = loadertest::registry();
    eng::Engine engine;
    // Scene 1 meets the folder as the scene file itself, scene 2 as a template, and the error has
    // to name the path at fault in each.
    for (int level : {1, 2}) {
        try {
            eng::loadSceneFile(engine, registry, dir.string(), level);
            // Not FAIL(), which would return before the second scene is tried and before the
            // folder is removed.
            ADD_FAILURE() << "loaded scene " << level;
        } catch (const eng::AssetError& e) {
            EXPECT_EQ(e.file(),
                      (dir / (level == 1 ? "scene1.json" : "templates/Ghost.json")).string());
            EXPECT_EQ(e.message(), "cannot read file: it is a folder");
        }
    }
    std::filesystem::remove_all(dir);
}

// Editors may start a UTF-8 file with a byte-order mark.
TEST(SceneLoader, AByteOrderMarkIsSkipped) {
    // The three escaped bytes are the UTF-8 byte-order mark. A hex escape takes in every hex digit
    // that follows it, so the text can go on in the same literal only because "{" is not one.
    Loaded l("\xef\xbb\xbf{\"objects\": [{\"name\": \"A\"}]}");
    EXPECT_NE(l.scene->find("A"), nullptr);
}

TEST(SceneLoader, ObjectsNestedTooDeepAreRefused) {
    // Built in code, so the JSON reader's own depth limit does not apply.
    eng::Json root = {{"name", "a"}};
    eng::Json* at = &root;
    // Hangs each new object under the last one, which makes a chain of 251 with the root. The
    // pointer moves down to the new child, and later steps change only what lies below it, so it
    // stays valid.
    for (int i = 0; i < 250; ++i) {
        (*at)["children"] = eng::Json::array({{{"name", "a"}}});
        at = &(*at)["children"][0];
    }
    eng::Json scene = {{"objects", eng::Json::array({root})}};
    eng::ComponentRegistry registry = loadertest::registry();
    eng::Engine engine;
    try {
        eng::loadSceneJson(engine, registry, scene, "level.json", kFixtures, 1);
        FAIL() << "no error";
    } catch (const eng::AssetError& e) {
        EXPECT_EQ(e.message(), "objects nested deeper than 200 levels (templates included)");
        // The top object is level 1, so 200 steps down lead to level 201, the first one refused.
        EXPECT_EQ(e.pointer(), "/objects/0" + repeat("/children/0", 200));
    }
}

// ---- errors ----

struct ErrorCase {
    const char* what;
    std::string text;  // the scene file, "level.json"
    // Differs from "level.json" when the fault lies inside a template: then the template's own
    // file is named.
    std::string file;
    // Empty when the fault concerns the document as a whole; the full error line then shows "/".
    std::string pointer;
    std::string message;  // the start of the message
};
void PrintTo(const ErrorCase& c, std::ostream* os) {
    *os << c.what;
}

// One top-level object holding one Probe with these extra fields.
std::string probeWith(const std::string& fields) {
    // Gives A a child B, so that paths such as A/B have something to find. The fields must not be
    // empty, as a comma already stands before them. The text in front of them is 98 characters
    // long, which is why the "number too large" row expects column 99; a change here moves that
    // column.
    return R"({"objects": [{"name": "A", "children": [{"name": "B"}], "components": [{"type": "Probe", )" +
           fields + "}]}]}";
}

// `levels` objects, each the only child of the one before.
std::string nestedObjects(int levels) {
    // Each object adds two JSON levels, itself and its children array. The scene, the objects
    // array and the first object are levels 1 to 3, so the object after 127 "/children/0" steps is
    // level 3 + 2 * 127 = 257, the first beyond the limit of 256. The table expects that pointer.
    std::string text = R"({"objects": [)";
    for (int i = 0; i < levels; ++i) text += R"({"name": "a", "children": [)";
    for (int i = 0; i < levels; ++i) text += "]}";
    return text + "]}";
}

class LoaderErrors : public testing::TestWithParam<ErrorCase> {};

TEST_P(LoaderErrors, NameTheFileThePointerAndTheFault) {
    const ErrorCase& c = GetParam();
    eng::Engine engine;
    eng::ComponentRegistry registry = loadertest::registry();
    try {
        eng::loadSceneText(engine, registry, c.text, "level.json", kFixtures, 1);
        FAIL() << "no error for: " << c.what;
    } catch (const eng::AssetError& e) {
        EXPECT_EQ(e.file(), c.file) << c.what;
        EXPECT_EQ(e.pointer(), c.pointer) << c.what;
        // Rows give only as much of the message as they care to fix, since the rest of the text is
        // not compared.
        EXPECT_EQ(e.message().substr(0, c.message.size()), c.message) << c.what;
        // The line shows the pointer escaped (a control byte as \x01).
        EXPECT_EQ(std::string(e.what()),
                  c.file + ": " + (c.pointer.empty() ? "/" : eng::excerpt(c.pointer, 300)) + ": " +
                      e.message());
    }
    // The load was given the engine but threw, and it must not have left a scene behind in it.
    EXPECT_EQ(engine.scene(), nullptr);
}

// For rows whose fault is reported in a template's own file, or whose message quotes its path.
const std::string kTpl = kFixtures + "/templates/";

INSTANTIATE_TEST_SUITE_P(
    Table, LoaderErrors,
    testing::Values(
        // The file itself.
        ErrorCase{"syntax", "{\"objects\": [\n  {\"name\": \"A\",}\n]}", "level.json", "",
                  "invalid JSON at line 2, column 16"},
        ErrorCase{"empty file", "", "level.json", "", "invalid JSON at line 1"},
        ErrorCase{"key twice",
                  R"({"objects": [{"name": "A"}, {"name": "B", "tag": "x", "tag": "y"}]})",
                  "level.json", "/objects/1/tag", "key 'tag' given twice"},
        ErrorCase{"not an object", "[]", "level.json", "", "expected a JSON object"},
        ErrorCase{"nested too deep", nestedObjects(10000), "level.json",
                  "/objects/0" + repeat("/children/0", 127), "nested deeper than 256 levels"},
        ErrorCase{"number too large for a double", probeWith(R"("speed": -1e400)"), "level.json",
                  "/objects/0/components/0/speed", "number out of range at line 1, column 99"},
        ErrorCase{"control bytes quoted", "{\"objects\": [], \"\\u0001\\u00e4\": 1}", "level.json",
                  "/\x01\xc3\xa4", "unknown top-level key '\\x01\xc3\xa4'"},
        ErrorCase{"unknown top-level key", R"({"objects": [], "lights": 2})", "level.json",
                  "/lights", "unknown top-level key 'lights' (expected name or objects)"},
        ErrorCase{"no objects", R"({"name": "x"})", "level.json", "", "missing key 'objects'"},
        ErrorCase{"objects not a list", R"({"objects": {}})", "level.json", "/objects",
                  "expected an array of objects"},
        // Objects.
        ErrorCase{"object not an object", R"({"objects": [3]})", "level.json", "/objects/0",
                  "expected an object"},
        ErrorCase{"no name", R"({"objects": [{"tag": "x"}]})", "level.json", "/objects/0",
                  "missing key 'name'"},
        ErrorCase{"name with a slash", R"({"objects": [{"name": "a/b"}]})", "level.json",
                  "/objects/0/name", "an object name cannot contain '/'"},
        ErrorCase{"unknown object key", R"({"objects": [{"name": "A", "positon": [0, 0, 0]}]})",
                  "level.json", "/objects/0/positon",
                  "unknown object key 'positon' (did you mean position?)"},
        ErrorCase{"layer out of range", R"({"objects": [{"name": "A", "layer": 32}]})",
                  "level.json", "/objects/0/layer", "expected a whole number from 0 to 31"},
        ErrorCase{"short position", R"({"objects": [{"name": "A", "position": [1, 2]}]})",
                  "level.json", "/objects/0/position", "expected an array of 3 numbers"},
        ErrorCase{"rotation not numbers",
                  R"({"objects": [{"name": "A", "rotation": [0, "y", 0]}]})", "level.json",
                  "/objects/0/rotation/1", "expected a number"},
        ErrorCase{"active not a flag", R"({"objects": [{"name": "A", "active": 1}]})", "level.json",
                  "/objects/0/active", "expected true or false"},
        ErrorCase{"bad child", R"({"objects": [{"name": "A", "children": [{"name": "B"}, {}]}]})",
                  "level.json", "/objects/0/children/1", "missing key 'name'"},
        // Components and fields.
        ErrorCase{"unknown component type",
                  R"({"objects": [{"name": "A", "components": [{"type": "Prob"}]}]})", "level.json",
                  "/objects/0/components/0/type",
                  "unknown component type 'Prob' (did you mean Probe?)"},
        ErrorCase{"component without type",
                  R"({"objects": [{"name": "A", "components": [{"speed": 1}]}]})", "level.json",
                  "/objects/0/components/0", "missing key 'type'"},
        ErrorCase{"unknown field", probeWith(R"("sped": 3)"), "level.json",
                  "/objects/0/components/0/sped",
                  "unknown field 'sped' of Probe (did you mean speed?)"},
        ErrorCase{"escaped unknown field", probeWith(R"("@sped": 3)"), "level.json",
                  "/objects/0/components/0/@sped",
                  "unknown field '@sped' of Probe (did you mean speed?)"},
        ErrorCase{"escaped field, bad value", probeWith(R"("@speed": "fast")"), "level.json",
                  "/objects/0/components/0/@speed", "expected a number"},
        ErrorCase{"number expected", probeWith(R"("speed": "fast")"), "level.json",
                  "/objects/0/components/0/speed", "expected a number"},
        ErrorCase{"whole number expected", probeWith(R"("count": 1.5)"), "level.json",
                  "/objects/0/components/0/count", "expected a whole number"},
        ErrorCase{"number too big", probeWith(R"("count": 3000000000)"), "level.json",
                  "/objects/0/components/0/count",
                  "expected a whole number from -2147483648 to 2147483647"},
        ErrorCase{"flag expected", probeWith(R"("flag": "yes")"), "level.json",
                  "/objects/0/components/0/flag", "expected true or false"},
        ErrorCase{"string expected", probeWith(R"("label": 4)"), "level.json",
                  "/objects/0/components/0/label", "expected a string"},
        ErrorCase{"colour needs four", probeWith(R"("tint": [1, 1, 1])"), "level.json",
                  "/objects/0/components/0/tint", "expected an array of 4 numbers"},
        ErrorCase{"list entry", probeWith(R"("prices": [1, "x"])"), "level.json",
                  "/objects/0/components/0/prices/1", "expected a number"},
        ErrorCase{"enum name", probeWith(R"("kind": "bee")"), "level.json",
                  "/objects/0/components/0/kind", "expected one of: fly, ladybug, cricket"},
        ErrorCase{"enabled not a flag", probeWith(R"("enabled": "no")"), "level.json",
                  "/objects/0/components/0/enabled", "expected true or false"},
        // Object paths.
        ErrorCase{"path not a string", probeWith(R"("target": 5)"), "level.json",
                  "/objects/0/components/0/target", "expected an object path or null"},
        ErrorCase{"no such root", probeWith(R"("target": "Nope/B")"), "level.json",
                  "/objects/0/components/0/target",
                  "no object at 'Nope/B': no top-level object named 'Nope'"},
        ErrorCase{"no such child", probeWith(R"("points": ["A/B", "A/C"])"), "level.json",
                  "/objects/0/components/0/points/1", "no object at 'A/C': 'A' has no child 'C'"},
        ErrorCase{"relative no such child", probeWith(R"("target": "./C")"), "level.json",
                  "/objects/0/components/0/target", "no object at './C': 'A' has no child 'C'"},
        ErrorCase{"climbs out", probeWith(R"("target": "../A")"), "level.json",
                  "/objects/0/components/0/target",
                  "path '../A' climbs above the top object of this file"},
        ErrorCase{"malformed path", probeWith(R"("target": "A//B")"), "level.json",
                  "/objects/0/components/0/target", "malformed object path 'A//B'"},
        ErrorCase{"empty path", probeWith(R"("target": "")"), "level.json",
                  "/objects/0/components/0/target", "empty object path"},
        ErrorCase{"component missing on target", probeWith(R"("peer": "A/B")"), "level.json",
                  "/objects/0/components/0/peer", "object has no Probe"},
        // Templates.
        ErrorCase{"missing template field", probeWith(R"("spawn": "Ghost")"), "level.json",
                  "/objects/0/components/0/spawn",
                  "no template named 'Ghost' (" + kTpl + "Ghost.json not found)"},
        ErrorCase{"missing template object", R"({"objects": [{"template": "Ghost"}]})",
                  "level.json", "/objects/0/template", "no template named 'Ghost'"},
        ErrorCase{"bad template name", probeWith(R"("spawn": "../scene1")"), "level.json",
                  "/objects/0/components/0/spawn", "bad template name '../scene1'"},
        ErrorCase{"template cycle", R"({"objects": [{"template": "CycleA"}]})",
                  kTpl + "CycleB.json", "/template", "template cycle: CycleA -> CycleB -> CycleA"},
        ErrorCase{"bad field in a template", probeWith(R"("spawn": "BadField")"),
                  kTpl + "BadField.json", "/components/0/speed", "expected a number"},
        ErrorCase{"broken template file", R"({"objects": [{"template": "Broken"}]})",
                  kTpl + "Broken.json", "", "invalid JSON at line"},
        ErrorCase{"override of an unknown field", R"({"objects": [{"template": "Spider",
                  "children": [{"name": "Head", "components": [{"type": "Probe", "sped": 1}]}]}]})",
                  "level.json", "/objects/0/children/0/components/0/sped",
                  "unknown field 'sped' of Probe"}),
    [](const testing::TestParamInfo<ErrorCase>& info) {
        // Turns "key twice" into key_twice, as GoogleTest accepts no spaces or punctuation in the
        // name. "escaped field, bad value" gets two underscores in a row, one for the comma and
        // one for the space. A new row needs a name that is still unique after this.
        std::string n;
        for (char ch : std::string(info.param.what))
            n += std::isalnum((unsigned char)ch) ? ch : '_';
        return n;
    });
