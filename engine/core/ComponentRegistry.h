#pragma once
// The component types that scene files may name, by type name.
#include <map>
#include <string>
#include <vector>

#include "engine/core/Reflection.h"

namespace eng {

class ComponentRegistry {
public:
    template <class T>
    void add() {
        add(T::staticType());
    }
    void add(const TypeInfo& t) { types_[t.name] = &t; }
    const TypeInfo* find(const std::string& name) const {
        auto it = types_.find(name);
        return it == types_.end() ? nullptr : it->second;
    }
    std::vector<const TypeInfo*> all() const {
        std::vector<const TypeInfo*> out;
        for (auto& [n, t] : types_) out.push_back(t);
        return out;
    }

private:
    std::map<std::string, const TypeInfo*> types_;
};

// Each engine module registers its own component types.
void registerPhysicsTypes(ComponentRegistry& r);
void registerUiTypes(ComponentRegistry& r);
void registerAnimTypes(ComponentRegistry& r);
void registerGfxTypes(ComponentRegistry& r);
void registerFxTypes(ComponentRegistry& r);
// All of the above.
void registerEngineTypes(ComponentRegistry& r);

}  // namespace eng
