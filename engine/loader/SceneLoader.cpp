/*
 * Builds a Scene from JSON in stages. Parsing first turns the scene file, and the templates it
 * copies, into ObjectSpec trees that point back into the JSON. Building then creates dormant
 * objects and components from those trees and reads each field, which may queue an object path or
 * build a further template. Queued paths are resolved once all objects exist, and only then are
 * the top-level objects awakened. A fault throws AssetError with the file and JSON pointer of the
 * value, so the parser carries both along with everything it reads.
 */
#include "engine/loader/SceneLoader.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>

#include "engine/physics/PhysicsLayers.h"

namespace eng {

namespace {

// ---- JSON pointers and names ----

std::string at(const std::string& base, std::string_view key) {
    return jsonPointer(base, key);
}
std::string at(const std::string& base, size_t index) {
    return jsonPointer(base, index);
}

// Keys starting with "//" are comments, anywhere in a file.
bool isComment(const std::string& key) {
    return key.rfind("//", 0) == 0;
}

// A name from the file, quoted for a message.
std::string inQuotes(const std::string& s) {
    return "'" + excerpt(s, 80) + "'";
}

// Levenshtein distance without regard to case, kept in a single row of the table: "positon" to
// "position" is 1, "Layer" to "layer" is 0.
size_t editDistance(std::string_view a, std::string_view b) {
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        // `diag` holds the previous row's value at j - 1, which the single row has already
        // overwritten by the time it is needed.
        size_t diag = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            size_t up = row[j];
            // tolower is undefined for negative values, hence the casts: bytes of non-ASCII names
            // can be negative as char.
            bool same = std::tolower(static_cast<unsigned char>(a[i - 1])) ==
                        std::tolower(static_cast<unsigned char>(b[j - 1]));
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diag + (same ? 0 : 1)});
            diag = up;
        }
    }
    return row[b.size()];
}

// " (did you mean X?)" for the candidates close to `word`, or "".
std::string suggestion(const std::string& word, const std::vector<std::string>& candidates) {
    std::vector<std::pair<size_t, std::string>> close;
    // Longer words may differ more: 5 letters allow 2 edits, 12 letters allow 4.
    const size_t limit = std::max<size_t>(2, word.size() / 3);
    for (auto& c : candidates) {
        size_t d = editDistance(word, c);
        if (d <= limit) close.emplace_back(d, c);
    }
    if (close.empty()) return "";
    // Nearest first; candidates at equal distance keep the order they were passed in. At most
    // three are shown.
    std::stable_sort(close.begin(), close.end(),
                     [](auto& a, auto& b) { return a.first < b.first; });
    std::string out = " (did you mean ";
    for (size_t i = 0; i < close.size() && i < 3; ++i) out += (i ? " or " : "") + close[i].second;
    return out + "?)";
}

// Placement values a file may give: far beyond any level, short of what breaks
// the physics and the drawing (a zero or huge scale, a position at 1e30).
constexpr double kMaxCoordinate = 100000;
constexpr double kMaxRotation = 100000;
// The minimum is above zero, so readVec3 refuses both flat and mirrored objects.
constexpr double kMinScale = 0.0001, kMaxScale = 10000;

// ---- what a file says, before anything is built ----

// One designer value and where it was written.
struct FieldSpec {
    std::string name;
    // Points into the parsed JSON, which must therefore stay alive and unmoved until the build has
    // read it.
    const Json* value;
    const std::string* file;
    std::string pointer;
    // How deep the component's object sits in the tree of `file` (0 for a
    // top-level object or a template's root): how far "../" may climb.
    int depth;
};

struct ComponentSpec {
    const TypeInfo* type = nullptr;
    // Stays with the first entry even when another file overrides fields; each FieldSpec names its
    // own file.
    const std::string* file = nullptr;  // where the entry was first written
    std::string pointer;
    // Unset when no entry gives the key, in which case the component keeps its own default.
    std::optional<bool> enabled;
    std::vector<FieldSpec> fields;  // at most one per field name
};

struct ObjectSpec {
    std::string name;
    std::string tag = "Untagged";
    int layer = 0;
    bool active = true;
    Vec3 position{0.0f};
    Vec3 rotation{0.0f};  // euler degrees
    Vec3 scale{1.0f};
    std::vector<ComponentSpec> components;
    std::vector<ObjectSpec> children;
    // Kept up to date while children are added, so that the cost of copying a template is known
    // without walking its tree.
    size_t count = 1;  // objects in this tree, itself included
};

// The JSON is kept after parsing because the field specs in `desc`, and in each copy of it, point
// into it.
struct TemplateFile {
    std::string path;
    Json json;
    std::optional<ObjectSpec> desc;  // parsed on first use
};

// Children of a template that an entry may have meant: their names, for a message.
std::string childNames(const ObjectSpec& s, size_t upTo) {
    std::string out;
    for (size_t i = 0; i < upTo && i < s.children.size(); ++i)
        out += (out.empty() ? "" : ", ") + s.children[i].name;
    return out;
}

// Used for the suggestions on an unknown key; a key newly handled in applyObject belongs here too.
const char* const kObjectKeys[] = {"name",     "tag",   "layer",    "active",   "position",
                                   "rotation", "scale", "template", "children", "components"};

// One instance serves one load: the object count, the roots and the one-per-scene table are not
// reset. As the FieldReader it is also what fields call back while they are read.
class Loader final : public FieldReader {
public:
    Loader(Engine& engine, const ComponentRegistry& registry, std::string assetsDir)
        : engine_(engine), registry_(registry), assetsDir_(std::move(assetsDir)) {}

    std::unique_ptr<Scene> load(const Json& json, const std::string& fileName, int buildIndex) {
        sceneFile_ = fileName;
        const std::string& file = sceneFile_;
        if (!json.is_object()) failAt(file, "", "expected a JSON object holding \"objects\"");
        // The fallback name, such as "scene2" for build index 2, when the file gives none.
        std::string name = "scene" + std::to_string(buildIndex);
        const Json* objects = nullptr;
        for (auto& [key, value] : json.items()) {
            if (isComment(key)) continue;
            if (key == "name") {
                if (!value.is_string()) failAt(file, "/name", "expected a string");
                name = value.get<std::string>();
            } else if (key == "objects") {
                if (!value.is_array()) failAt(file, "/objects", "expected an array of objects");
                objects = &value;
            } else {
                failAt(file, at("", key),
                       "unknown top-level key " + inQuotes(key) + " (expected name or objects)");
            }
        }
        if (!objects) failAt(file, "", "missing key 'objects'");

        // All objects are parsed before the Scene is made, so a fault in the scene file's
        // structure ends the load early.
        std::vector<ObjectSpec> descs;
        for (size_t i = 0; i < objects->size(); ++i) {
            // Each top-level object starts with an empty chain, as the chain lists just the
            // templates being parsed around it.
            std::vector<std::string> chain;
            descs.push_back(parseObject((*objects)[i], file, at("/objects", i), 0, chain, ""));
        }

        // The project's physics layers, read before anything can make the scene's world.
        engine_.service<PhysicsSettings>().layers = loadPhysicsLayers(assetsDir_);
        scene_ = std::make_unique<Scene>(engine_, buildIndex, name);
        scene_->loadWarnings() = std::move(warnings_);
        for (auto& s : descs) roots_.push_back(&build(s, nullptr, nullptr, false));
        // Waits until every root is built, so that a path may name an object written later in the
        // file.
        resolveAll();
        // Only now that every field is set does anything run.
        for (Object* root : roots_) scene_->awaken(*root);
        return std::move(scene_);
    }

    // ---- FieldReader ----

    [[noreturn]] void fail(const std::string& pointer, const std::string& msg) override {
        // `file_` must be set by then: build() sets it before each field is read, and resolveAll()
        // before each path.
        throw AssetError(*file_, pointer, msg);
    }

    void resolveObject(const std::string& pointer, const std::string& path,
                       std::function<void(Object&)> assign) override {
        // The object may not exist yet, so the request is queued with the file, carrier and depth
        // of the current field, which the next field will overwrite.
        pending_.push_back({path, file_, pointer, carrier_, depth_, std::move(assign)});
    }

    // Each template is built once as a dormant tree, and later references by the same name share
    // it. The first reference parses the file if needed and builds the tree at once, in the middle
    // of reading the field that asked.
    TemplateRef loadTemplate(const std::string& pointer, const std::string& name) override {
        if (auto it = built_.find(name); it != built_.end())
            return TemplateRef{Ref<Object>(it->second), name};
        // A new chain: naming a template in a field is not nesting, so two templates may refer to
        // each other this way.
        std::vector<std::string> chain;
        const ObjectSpec& desc = templateSpec(name, *file_, pointer, chain);
        const std::string* file = file_;
        Object* carrier = carrier_;
        int depth = depth_;
        // Registered before its fields are read, so a template may name itself
        // (or a template that names it back).
        Object& root = scene_->createDormant(desc.name);
        built_[name] = &root;
        scene_->addTemplate(name, root);
        build(desc, nullptr, &root, true);
        // The nested build has moved these on to its own fields. The caller may still have more of
        // its field to read, and its errors and paths must refer to the right place.
        file_ = file;
        carrier_ = carrier;
        depth_ = depth;
        return TemplateRef{Ref<Object>(&root), name};
    }

    std::string assetsDir() const override { return assetsDir_; }

private:
    struct Pending {
        std::string path;
        const std::string* file;
        std::string pointer;
        Object* carrier;
        int depth;
        std::function<void(Object&)> assign;
    };

    [[noreturn]] static void failAt(const std::string& file, const std::string& pointer,
                                    const std::string& msg) {
        throw AssetError(file, pointer, msg);
    }

    // ---- parsing ----

    ObjectSpec parseObject(const Json& j, const std::string& file, const std::string& ptr,
                           int depth, std::vector<std::string>& chain,
                           const std::string& defaultName) {
        if (!j.is_object()) failAt(file, ptr, "expected an object");
        ObjectSpec desc;
        bool fromTemplate = false;
        // Looked up before the other keys are applied, so overrides land on top of the template
        // wherever "template" stands in the entry.
        if (auto it = j.find("template"); it != j.end()) {
            if (!it->is_string()) failAt(file, at(ptr, "template"), "expected a template name");
            const std::string name = it->get<std::string>();
            const ObjectSpec& t = templateSpec(name, file, at(ptr, "template"), chain);
            // Templates nesting templates multiply: the copy is refused before it is
            // made, so no file (or set of them) can fill the memory.
            if (t.count > kMaxSceneObjects - objects_)
                failAt(file, at(ptr, "template"),
                       "template " + inQuotes(name) + " makes " + std::to_string(t.count) +
                           " objects: a scene may create at most " +
                           std::to_string(kMaxSceneObjects) + " (templates included)");
            // `objects_` never exceeds kMaxSceneObjects, so the subtraction in the check above
            // cannot wrap around.
            objects_ += t.count;
            // Copies the whole tree; overrides change this copy and leave the cached template as
            // it was.
            desc = t;
            fromTemplate = true;
        } else if (!j.contains("name") && defaultName.empty()) {
            failAt(file, ptr, "missing key 'name'");
        } else {
            // A template copy has its root counted in `t.count`; an object written out in full is
            // counted here, one at a time.
            if (objects_ >= kMaxSceneObjects)
                failAt(file, ptr,
                       "a scene may create at most " + std::to_string(kMaxSceneObjects) +
                           " objects (templates included)");
            ++objects_;
        }
        // The default name is set just for the root of a template file, which may leave out "name"
        // and is then called after the template.
        if (!defaultName.empty() && !j.contains("name")) desc.name = defaultName;
        applyObject(desc, j, file, ptr, depth, chain, fromTemplate);
        return desc;
    }

    // Applies the keys of `j` to `desc`. When `desc` came from a template the
    // file overrides it: a component entry changes the template's component of
    // the same type (the k-th entry of a type the k-th such component) and a
    // child entry with a known name changes that child; others are added.
    void applyObject(ObjectSpec& desc, const Json& j, const std::string& file,
                     const std::string& ptr, int depth, std::vector<std::string>& chain,
                     bool fromTemplate) {
        // Reading and building recurse once per level; templates inside templates
        // count too, so no file (or chain of them) can exhaust the stack.
        struct Level {
            int& n;
            explicit Level(int& n) : n(++n) {}
            // The destructor lowers the count on every way out, exceptions included.
            ~Level() { --n; }
        } level(nesting_);
        if (nesting_ > kMaxObjectDepth)
            failAt(file, ptr,
                   "objects nested deeper than " + std::to_string(kMaxObjectDepth) +
                       " levels (templates included)");
        // Taken before any entry is applied. Additions go to the end, so indices below these sizes
        // are the template's own and the only ones an entry can override.
        const size_t inheritedComponents = desc.components.size();
        const size_t inheritedChildren = desc.children.size();
        for (auto& [key, v] : j.items()) {
            if (isComment(key) || key == "template") continue;
            const std::string p = at(ptr, key);
            if (key == "name") {
                desc.name = readName(v, file, p);
            } else if (key == "tag") {
                if (!v.is_string()) failAt(file, p, "expected a string");
                desc.tag = v.get<std::string>();
            } else if (key == "layer") {
                if (!v.is_number_integer() || v.get<int64_t>() < 0 || v.get<int64_t>() > 31)
                    failAt(file, p, "expected a whole number from 0 to 31");
                desc.layer = v.get<int>();
            } else if (key == "active") {
                if (!v.is_boolean()) failAt(file, p, "expected true or false");
                desc.active = v.get<bool>();
            } else if (key == "position") {
                desc.position = readVec3(v, file, p, -kMaxCoordinate, kMaxCoordinate);
            } else if (key == "rotation") {
                desc.rotation = readVec3(v, file, p, -kMaxRotation, kMaxRotation);
            } else if (key == "scale") {
                desc.scale = readVec3(v, file, p, kMinScale, kMaxScale);
            } else if (key == "components") {
                if (!v.is_array()) failAt(file, p, "expected an array of components");
                // How many entries of each type this list has held so far. With two components of
                // a type in the template, the first two entries of that type change them in turn
                // and a third is added.
                std::map<const TypeInfo*, size_t> seen;
                for (size_t i = 0; i < v.size(); ++i) {
                    const std::string cp = at(p, i);
                    const TypeInfo* type = componentType(v[i], file, cp);
                    ComponentSpec* target = nullptr;
                    if (fromTemplate) {
                        size_t wanted = seen[type]++;
                        // `wanted` counts down over components of this type: starting at 1, it
                        // passes over the first match and stops at the second.
                        for (size_t k = 0; k < inheritedComponents && !target; ++k)
                            if (desc.components[k].type == type && wanted-- == 0)
                                target = &desc.components[k];
                    }
                    if (!target) {
                        // The entry starts with no fields; applyComponent fills them in just
                        // below, the same way as for an override.
                        desc.components.push_back(ComponentSpec{type, &file, cp, {}, {}});
                        target = &desc.components.back();
                    }
                    applyComponent(*target, v[i], file, cp, depth);
                }
            } else if (key == "children") {
                if (!v.is_array()) failAt(file, p, "expected an array of objects");
                for (size_t i = 0; i < v.size(); ++i) {
                    const Json& cj = v[i];
                    const std::string cp = at(p, i);
                    ObjectSpec* target = nullptr;
                    // An entry with its own "template" is a new child even if its name matches one
                    // that was inherited.
                    if (fromTemplate && cj.is_object() && !cj.contains("template")) {
                        auto n = cj.find("name");
                        for (size_t k = 0; n != cj.end() && n->is_string() && k < inheritedChildren;
                             ++k)
                            if (desc.children[k].name == n->get<std::string>()) {
                                // The first child of that name wins, and a second entry with the
                                // same name changes the same child again.
                                target = &desc.children[k];
                                break;
                            }
                    }
                    if (target) {
                        // The override may add grandchildren, so just the growth is passed up. A
                        // child going from 3 objects to 5 adds 2 here.
                        const size_t before = target->count;
                        applyObject(*target, cj, file, cp, depth + 1, chain, true);
                        desc.count += target->count - before;
                    } else {
                        // Parsed as an ordinary object, so it must have a name or a template.
                        desc.children.push_back(parseObject(cj, file, cp, depth + 1, chain, ""));
                        const ObjectSpec& added = desc.children.back();
                        desc.count += added.count;
                        // Most often a misspelt name of the template's child: say so.
                        if (fromTemplate && inheritedChildren > 0 && cj.is_object() &&
                            !cj.contains("template") && added.components.empty() &&
                            added.children.empty())
                            warnings_.push_back(
                                AssetError(file, cp,
                                           "child " + inQuotes(added.name) +
                                               " matches no child of the template (" +
                                               childNames(desc, inheritedChildren) +
                                               ") and is added as a new empty object")
                                    .what());
                    }
                }
            } else {
                std::vector<std::string> keys(std::begin(kObjectKeys), std::end(kObjectKeys));
                failAt(file, p, "unknown object key " + inQuotes(key) + suggestion(key, keys));
            }
        }
    }

    // Checks the "type" key and returns a type that can be created; build() relies on `create`
    // being set.
    const TypeInfo* componentType(const Json& c, const std::string& file, const std::string& ptr) {
        if (!c.is_object()) failAt(file, ptr, "expected a component object");
        auto t = c.find("type");
        if (t == c.end()) failAt(file, ptr, "missing key 'type'");
        if (!t->is_string()) failAt(file, at(ptr, "type"), "expected a component type name");
        const std::string name = t->get<std::string>();
        const TypeInfo* type = registry_.find(name);
        if (!type) {
            std::vector<std::string> names;
            for (const TypeInfo* ti : registry_.all()) names.push_back(ti->name);
            failAt(file, at(ptr, "type"),
                   "unknown component type " + inQuotes(name) + suggestion(name, names));
        }
        if (!type->create)
            failAt(file, at(ptr, "type"), "component type " + inQuotes(name) + " is abstract");
        return type;
    }

    // Notes which fields are given and where, without reading their values; that happens in
    // build(), once there is a component to read into.
    void applyComponent(ComponentSpec& desc, const Json& c, const std::string& file,
                        const std::string& ptr, int depth) {
        for (auto& [key, v] : c.items()) {
            if (key == "type" || isComment(key)) continue;
            const std::string p = at(ptr, key);
            if (key == "enabled") {
                if (!v.is_boolean()) failAt(file, p, "expected true or false");
                desc.enabled = v.get<bool>();
                continue;
            }
            // A designer field named like a reserved key ("type", "enabled") is
            // written with a leading '@': "@type": "ladybug".
            const bool escaped = key.size() > 1 && key[0] == '@';
            const std::string name = escaped ? key.substr(1) : key;
            // Checked while parsing, so a misspelt field is reported with the nearest names.
            if (!desc.type->field(name)) {
                std::vector<std::string> names;
                for (auto& f : desc.type->fields) names.push_back(f.name);
                failAt(file, p,
                       "unknown field " + inQuotes(key) + " of " + desc.type->name +
                           suggestion(name, names));
            }
            FieldSpec f{name, &v, &file, p, depth};
            // A later value replaces the earlier one whole, along with its file, pointer and
            // depth. Arrays and objects are not merged, so an override must give the complete
            // value.
            auto same = std::find_if(desc.fields.begin(), desc.fields.end(),
                                     [&](const FieldSpec& x) { return x.name == name; });
            if (same != desc.fields.end())
                *same = f;
            else
                desc.fields.push_back(f);
        }
    }

    // The refused names are those findPath could not address: '/' separates the parts of a path,
    // and "." and ".." are steps in it.
    static std::string readName(const Json& v, const std::string& file, const std::string& p) {
        if (!v.is_string()) failAt(file, p, "expected a string");
        std::string n = v.get<std::string>();
        if (n.empty()) failAt(file, p, "an object name cannot be empty");
        if (n.find('/') != std::string::npos) failAt(file, p, "an object name cannot contain '/'");
        if (n == "." || n == "..") failAt(file, p, "an object cannot be named '.' or '..'");
        return n;
    }

    // Three numbers, each within [lo, hi]; with lo > 0 the range is of the size
    // (a negative number, a mirror, is refused too).
    static Vec3 readVec3(const Json& v, const std::string& file, const std::string& p, double lo,
                         double hi) {
        if (!v.is_array() || v.size() != 3) failAt(file, p, "expected an array of 3 numbers");
        Vec3 out;
        for (size_t i = 0; i < 3; ++i) {
            if (!v[i].is_number()) failAt(file, at(p, i), "expected a number");
            // Compared as a double, before the conversion to float can round the value or
            // overflow.
            double d = v[i].get<double>();
            if (d < lo || d > hi)
                failAt(file, at(p, i),
                       "expected a number from " + ruleNumber(lo) + " to " + ruleNumber(hi) +
                           ", got " + ruleNumber(d));
            out[int(i)] = float(d);
        }
        return out;
    }

    TemplateFile& templateFile(const std::string& name, const std::string& refFile,
                               const std::string& refPtr) {
        if (auto it = templates_.find(name); it != templates_.end()) return it->second;
        // Tested before the name becomes part of a path, so a bad name does not reach the file
        // system.
        if (!isAssetName(name))
            failAt(refFile, refPtr,
                   "bad template name " + inQuotes(name) + " (" + kAssetNameRule + ")");
        std::string path = templateFilePath(assetsDir_, name);
        std::error_code ec;
        // The error code keeps exists() from throwing; a path that cannot be examined is reported
        // as not found as well.
        if (!std::filesystem::exists(path, ec))
            failAt(refFile, refPtr,
                   "no template named " + inQuotes(name) + " (" + path + " not found)");
        Json json = readJsonFile(path);
        // Stored before it is parsed, because the specs made from it keep pointers to this path
        // and this JSON.
        auto [it, inserted] = templates_.emplace(name, TemplateFile{path, std::move(json), {}});
        return it->second;
    }

    // The parsed template, checked for templates that contain themselves.
    const ObjectSpec& templateSpec(const std::string& name, const std::string& refFile,
                                   const std::string& refPtr, std::vector<std::string>& chain) {
        TemplateFile& tf = templateFile(name, refFile, refPtr);
        // Filled in only once parsing is complete. A template still being parsed has none, so
        // naming it again falls through to the cycle check.
        if (tf.desc) return *tf.desc;
        if (std::find(chain.begin(), chain.end(), name) != chain.end()) {
            // The report starts at the repeated name: with a chain of X, A, B and a new mention of
            // A it reads "A -> B -> A".
            std::string cycle;
            auto from = std::find(chain.begin(), chain.end(), name);
            for (auto it = from; it != chain.end(); ++it) cycle += *it + " -> ";
            failAt(refFile, refPtr, "template cycle: " + cycle + name);
        }
        chain.push_back(name);
        // Other templates may join the map during this call; `tf` stays valid because std::map
        // does not move its nodes.
        ObjectSpec desc = parseObject(tf.json, tf.path, "", 0, chain, name);
        chain.pop_back();
        tf.desc = std::move(desc);
        return *tf.desc;
    }

    // ---- building ----

    // `inTemplate`: a tree kept aside for copies, not part of the scene itself.
    Object& build(const ObjectSpec& s, Object* parent, Object* made, bool inTemplate) {
        // loadTemplate passes `made`, since it has to register the root before the fields are
        // read. Otherwise the object is created here under its parent.
        Object& o = made ? *made : scene_->createDormant(s.name, parent);
        o.tag = s.tag;
        o.layer = s.layer;
        o.setActive(s.active);
        o.setLocalPosition(s.position);
        o.setLocalRotation(eulerDegrees(s.rotation));
        o.setLocalScale(s.scale);
        for (auto& cs : s.components) {
            // Template trees are exempt, as they are not part of the scene itself.
            if (cs.type->onePerScene && !inTemplate) {
                // emplace leaves an existing entry alone, so `first` is the earlier holder, which
                // the message names.
                auto [first, fresh] = onePerScene_.emplace(cs.type, &o);
                if (!fresh)
                    failAt(*cs.file, cs.pointer,
                           "a second " + cs.type->name + " component (the first is on " +
                               inQuotes(objectPath(*first->second)) +
                               "): a scene holds at most one");
            }
            Component& c = o.addComponent(cs.type->create(), false);
            if (cs.enabled) c.setEnabled(*cs.enabled);
            for (auto& f : cs.fields) {
                // Set again for each field, as one component can mix values from a template and
                // from the file that overrides it.
                file_ = f.file;
                carrier_ = &o;
                depth_ = f.depth;
                // May call back into resolveObject, loadTemplate or fail, which use the three
                // members set above. The lookup finds a field because applyComponent has checked
                // the name.
                cs.type->field(f.name)->read(c, *f.value, *this, f.pointer);
            }
        }
        // Children follow the parent's components, so one-per-scene conflicts are found in
        // depth-first order.
        for (auto& ch : s.children) build(ch, &o, nullptr, inTemplate);
        return o;
    }

    void resolveAll() {
        for (Pending& p : pending_) {
            // Errors from findPath go through fail(), which reports this file.
            file_ = p.file;
            p.assign(findPath(p));
        }
        pending_.clear();
    }

    // Paths from a top-level object ("Canvas/Joystick/Base"), or relative to the
    // object holding the field ("." itself, "./Head" a child, "../Body" a sibling).
    Object& findPath(const Pending& p) {
        const std::string& path = p.path;
        if (path.empty()) fail(p.pointer, "empty object path (use null for no object)");
        std::vector<std::string> parts;
        std::stringstream ss(path);
        for (std::string part; std::getline(ss, part, '/');) parts.push_back(part);
        // getline yields no empty part after a final '/', so one is added here; "A/B/" is then
        // refused below instead of passing as "A/B".
        if (path.back() == '/') parts.push_back("");
        Object* o = nullptr;
        size_t k = 0;
        if (parts[0] == "." || parts[0] == "..") {
            o = p.carrier;
            // Counts the ".." steps. At depth 1, "../Body" climbs once and passes, while
            // "../../Body" reaches 2 and fails.
            int up = 0;
            for (; k < parts.size() && (parts[k] == "." || parts[k] == ".."); ++k) {
                if (parts[k] == ".") continue;
                // The depth limit applies even when the object has a parent. A path written in a
                // template thus cannot leave that template's tree, and means the same wherever the
                // template is placed.
                if (++up > p.depth || !o->parent())
                    fail(p.pointer,
                         "path " + inQuotes(path) + " climbs above the top object of this file");
                o = o->parent();
            }
        } else {
            // Searches the scene's own top-level objects in file order, and the first of that name
            // wins. Template trees are not among them.
            for (Object* r : roots_)
                if (r->name == parts[0]) {
                    o = r;
                    break;
                }
            if (!o)
                fail(p.pointer, "no object at " + inQuotes(path) + ": no top-level object named " +
                                    inQuotes(parts[0]));
            k = 1;
        }
        for (; k < parts.size(); ++k) {
            // Dots are accepted just at the start of a path, so "./Head/../Body" is refused, as is
            // a doubled '/'.
            if (parts[k].empty() || parts[k] == "." || parts[k] == "..")
                fail(p.pointer, "malformed object path " + inQuotes(path));
            Object* c = o->child(parts[k]);
            if (!c)
                fail(p.pointer, "no object at " + inQuotes(path) + ": " + inQuotes(o->name) +
                                    " has no child " + inQuotes(parts[k]));
            o = c;
        }
        return *o;
    }

    // Bounds the recursion of applyObject and, as the trees come from there, that of build() over
    // children.
    static constexpr int kMaxObjectDepth = 200;

    Engine& engine_;
    const ComponentRegistry& registry_;
    std::string assetsDir_;
    std::string sceneFile_;
    std::unique_ptr<Scene> scene_;
    std::map<std::string, TemplateFile> templates_;  // by name; nodes never move
    std::map<std::string, Object*> built_;           // dormant template trees
    std::vector<Object*> roots_;                     // top-level objects, file order
    std::vector<Pending> pending_;
    // Where the field being read was written.
    const std::string* file_ = nullptr;
    Object* carrier_ = nullptr;
    int depth_ = 0;
    int nesting_ = 0;     // objects being read, one inside the other
    size_t objects_ = 0;  // objects read so far, template copies included
    // Each one-per-scene type with the first object found to hold it.
    std::map<const TypeInfo*, Object*> onePerScene_;
    std::vector<std::string> warnings_;
};

// An empty directory gives a path relative to the working directory, and no second '/' is added
// after one already there.
std::string joinPath(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    return dir.back() == '/' ? dir + name : dir + "/" + name;
}

}  // namespace

// "assets" and 2 give "assets/scene2.json".
std::string sceneFilePath(const std::string& assetsDir, int buildIndex) {
    return joinPath(assetsDir, "scene" + std::to_string(buildIndex) + ".json");
}

// Puts the name into the path as it is; templateFile checks it with isAssetName first.
std::string templateFilePath(const std::string& assetsDir, const std::string& name) {
    return joinPath(assetsDir, "templates/" + name + ".json");
}

std::unique_ptr<Scene> loadSceneJson(Engine& engine, const ComponentRegistry& registry,
                                     const Json& json, const std::string& fileName,
                                     const std::string& assetsDir, int buildIndex) {
    // A new Loader for each scene. `json` has to outlive the load call, as the specs point into
    // it, but is not needed afterwards.
    Loader loader(engine, registry, assetsDir);
    return loader.load(json, fileName, buildIndex);
}

std::unique_ptr<Scene> loadSceneText(Engine& engine, const ComponentRegistry& registry,
                                     const std::string& text, const std::string& fileName,
                                     const std::string& assetsDir, int buildIndex) {
    // The parsed JSON is a temporary that lives until the whole call has returned, which is long
    // enough for those pointers.
    return loadSceneJson(engine, registry, parseJsonText(text, fileName), fileName, assetsDir,
                         buildIndex);
}

std::unique_ptr<Scene> loadSceneFile(Engine& engine, const ComponentRegistry& registry,
                                     const std::string& assetsDir, int buildIndex) {
    const std::string path = sceneFilePath(assetsDir, buildIndex);
    // The path doubles as the file name in error messages.
    return loadSceneJson(engine, registry, readJsonFile(path), path, assetsDir, buildIndex);
}

Engine::SceneFactory sceneFileFactory(const ComponentRegistry& registry, std::string assetsDir) {
    // The registry is captured by reference and must outlive the returned factory; the directory
    // is moved into it.
    return [&registry, dir = std::move(assetsDir)](Engine& engine, int buildIndex) {
        return loadSceneFile(engine, registry, dir, buildIndex);
    };
}

}  // namespace eng
