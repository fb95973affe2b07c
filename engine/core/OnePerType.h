#pragma once
// One object of each type, made on first use and kept in the order of creation:
// the engine's services and a scene's systems. Made objects never move, and
// objects made while a loop walks the list by index join the walk.
#include <memory>
#include <typeindex>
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
        return ref;
    }
    template <class T>
    T* find() const {
        auto it = index_.find(std::type_index(typeid(T)));
        return it == index_.end() ? nullptr : static_cast<T*>(it->second);
    }

    size_t size() const { return items_.size(); }
    Base* operator[](size_t i) const { return items_[i].get(); }
    const std::vector<std::unique_ptr<Base>>& all() const { return items_; }

private:
    std::vector<std::unique_ptr<Base>> items_;
    std::unordered_map<std::type_index, Base*> index_;
};

}  // namespace eng
