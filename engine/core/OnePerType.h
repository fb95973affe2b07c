#pragma once
// One object of each type, made on first use and kept in the order of creation:
// the engine's services and a scene's systems. Made objects never move, and
// objects made while a loop walks the list by index join the walk.
#include <memory>
#include <vector>

#include "engine/core/TypeKey.h"

namespace eng {

template <class Base>
class OnePerType {
public:
    // The T, made from `owner` when there is none yet.
    template <class T, class Owner>
    T& get(Owner& owner) {
        if (T* t = find<T>()) return *t;
        auto made = std::make_unique<T>(owner);
        T& ref = *made;
        keys_.push_back(typeKey<T>());
        items_.push_back(std::move(made));
        return ref;
    }
    // Looked up every frame by some callers: a walk over a few keys compared as
    // addresses (see TypeKey.h).
    template <class T>
    T* find() const {
        const void* key = typeKey<T>();
        for (size_t i = 0; i < keys_.size(); ++i)
            if (keys_[i] == key) return static_cast<T*>(items_[i].get());
        return nullptr;
    }

    size_t size() const { return items_.size(); }
    Base* operator[](size_t i) const { return items_[i].get(); }
    const std::vector<std::unique_ptr<Base>>& all() const { return items_; }

private:
    std::vector<std::unique_ptr<Base>> items_;
    std::vector<const void*> keys_;  // items_' types
};

}  // namespace eng
