#pragma once
// The reflection table of component classes: designer fields (read from scene
// files, copied with templates, shown by the inspector) and operations callable
// by name (delayed calls, sequences, bindings from asset files). Reading it needs
// no JSON library; describing a class does (engine/core/TypeInfo.h).
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Json.h"
#include "engine/core/Routine.h"
#include "engine/core/TemplateRef.h"

namespace eng {

class Object;
struct RefRemap;

// What a field reader needs from the scene loader.
class FieldReader {
public:
    virtual ~FieldReader() = default;
    // Throws AssetError for the field being read.
    [[noreturn]] virtual void fail(const std::string& pointer, const std::string& msg) = 0;
    // Resolves an object path once every object of the file exists. `assign` gets
    // the object (never null; an unknown path is an error).
    virtual void resolveObject(const std::string& pointer, const std::string& path,
                               std::function<void(Object&)> assign) = 0;
    // Loads (once per scene) and returns the named template.
    virtual TemplateRef loadTemplate(const std::string& pointer, const std::string& name) = 0;
    // The assets folder the file is read from (for fields that name asset files of
    // their own, such as curves); empty when there is none.
    virtual std::string assetsDir() const { return {}; }
};

// Names of the values of an enum stored in scene files, by specialisation.
template <class E>
struct EnumNames;  // static const std::vector<std::pair<const char*, E>>& get();

template <class M, class Enable = void>
struct FieldCodec;

template <class T>
class TypeBuilder;

struct FieldInfo {
    std::string name;
    std::string typeName;
    std::string caption;  // heading the inspector shows above the field, if any
    std::function<void(Component&, const Json&, FieldReader&, const std::string& pointer)> read;
    std::function<Json(const Component&)> write;
    std::function<void(Component& dst, const Component& src)> copy;
    std::function<void(Component&, const RefRemap&)> remap;
};

// An operation callable by name: `op(component, arg)`. One without an argument
// ignores `arg`; one with an argument reads it (it throws Json::exception when the
// argument does not fit).
struct Operation {
    std::function<void(Component&, const Json& arg)> call;
    bool takesArgument = false;
    void operator()(Component& c, const Json& arg) const { call(c, arg); }
};

struct TypeInfo {
    std::string name;
    const TypeInfo* base = nullptr;
    std::function<std::unique_ptr<Component>()> create;  // empty for abstract classes
    std::vector<FieldInfo> fields;                       // base class fields first
    std::map<std::string, Operation, std::less<>> ops;
    std::map<std::string, std::function<Routine(Component&)>, std::less<>> routines;

    const FieldInfo* field(std::string_view n) const {
        for (auto& f : fields)
            if (f.name == n) return &f;
        return nullptr;
    }
    // Looks the operation up on this class, then on its bases.
    const Operation* op(std::string_view n) const {
        for (const TypeInfo* t = this; t; t = t->base) {
            auto it = t->ops.find(n);
            if (it != t->ops.end()) return &it->second;
        }
        return nullptr;
    }
    const std::function<Routine(Component&)>* routine(std::string_view n) const {
        for (const TypeInfo* t = this; t; t = t->base) {
            auto it = t->routines.find(n);
            if (it != t->routines.end()) return &it->second;
        }
        return nullptr;
    }
    bool isA(const TypeInfo& other) const {
        for (const TypeInfo* t = this; t; t = t->base)
            if (t == &other) return true;
        return false;
    }
};

// Object and component references are written as object paths ("Player/head");
// a component reference takes the first component of its type on that object.
std::string objectPath(const Object& o);
Component* findComponentOfType(Object& o, const TypeInfo& t);

}  // namespace eng
