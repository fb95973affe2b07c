#pragma once
// One object of each type, made on first use and kept in the order of creation:
// the engine's services and a scene's systems. Made objects never move, and
// objects made while a loop walks the list by index join the walk.
#include <memory>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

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
        index_[std::type_index(typeid(T))] = made.get();
        items_.push_back(std::move(made));
        seen_.clear();  // forgets the misses
        return ref;
    }
    // Looked up every frame by some callers: the answers (misses too) are kept
    // by the address of the type's typeid, compared without hashing its name.
    template <class T>
    T* find() const {
        const std::type_info* key = &typeid(T);
        for (const Seen& s : seen_)
            if (s.key == key) return static_cast<T*>(s.item);
        auto it = index_.find(std::type_index(*key));
        Base* item = it == index_.end() ? nullptr : it->second;
        seen_.push_back(Seen{key, item});
        return static_cast<T*>(item);
    }

    size_t size() const { return items_.size(); }
    Base* operator[](size_t i) const { return items_[i].get(); }
    const std::vector<std::unique_ptr<Base>>& all() const { return items_; }

private:
    std::vector<std::unique_ptr<Base>> items_;
    std::unordered_map<std::type_index, Base*> index_;
    struct Seen {
        const std::type_info* key;
        Base* item;
    };
    mutable std::vector<Seen> seen_;
};

}  // namespace eng
