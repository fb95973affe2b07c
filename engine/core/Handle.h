#pragma once
// Ref<T>: a reference to a scene object or component that reads as empty once
// its target is destroyed. Every object and component holds a slot in one
// table of generation counters; a Ref keeps the target's pointer, slot and
// generation, and the target's destruction bumps the generation. Copying a Ref
// copies three words: no allocation, no atomic count. The table is
// process-wide (not per scene), so a Ref that outlives its scene still reads
// empty instead of pointing into a freed table. Like the rest of the engine it
// is used from one thread.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/MissingReference.h"

namespace eng {

// Watched by event subscriptions of objects that are not in a scene (see Event.h).
struct LifeToken {
    uint32_t id = 0;
};

// A slot of the handle table and the generation it had when taken.
struct HandleKey {
    uint32_t slot = 0;
    uint32_t generation = 0;
};

class HandleTable {
public:
    // A free slot (reused ones come back with a new generation).
    static HandleKey acquire() {
        auto& t = table();
        if (!t.free.empty()) {
            const uint32_t s = t.free.back();
            t.free.pop_back();
            return {s, t.generation[s]};
        }
        t.generation.push_back(0);
        return {uint32_t(t.generation.size() - 1), 0};
    }
    // Every key of the slot reads as dead from now on.
    static void release(HandleKey k) {
        auto& t = table();
        ++t.generation[k.slot];
        t.free.push_back(k.slot);
    }
    static bool alive(HandleKey k) {
        const auto& g = table().generation;
        return k.slot < g.size() && g[k.slot] == k.generation;
    }

private:
    struct Table {
        std::vector<uint32_t> generation;
        std::vector<uint32_t> free;
    };
#if defined(__cpp_lib_constexpr_vector)
    // Constant-initialised (empty vectors): a read needs no first-use check, and
    // the table outlives every object made at run time.
    static constinit inline Table table_;
    static Table& table() {
        return table_;
    }
#else
    // A standard library whose vectors cannot be made at compile time (the
    // browser build's): made on first use, which is before any object's.
    static Table& table() {
        static Table t;
        return t;
    }
#endif
};

// Owned by each object and component: takes a slot when made, frees it when destroyed.
class HandleSlot {
public:
    HandleSlot() : key_(HandleTable::acquire()) {}
    ~HandleSlot() { HandleTable::release(key_); }
    HandleSlot(const HandleSlot&) = delete;
    HandleSlot& operator=(const HandleSlot&) = delete;
    HandleKey key() const { return key_; }

private:
    HandleKey key_;
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) { reset(target); }

    void reset(T* target = nullptr) {
        ptr_ = target;
        key_ = target ? target->handleKey() : HandleKey{};
    }

    // The target, or nullptr once it is destroyed (or was never set).
    T* get() const { return (ptr_ && HandleTable::alive(key_)) ? ptr_ : nullptr; }
    explicit operator bool() const { return get() != nullptr; }

    // The target; throws MissingReference when empty. Use for designer references.
    T& require() const {
        T* p = get();
        if (!p) throw MissingReference(std::string("missing reference (") + T::kKindName + ")");
        return *p;
    }
    T* operator->() const { return &require(); }
    T& operator*() const { return require(); }

    // Id of the target, or 0 when the reference is empty.
    uint32_t id() const {
        T* p = get();
        return p ? p->id() : 0;
    }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* o) const { return get() == o; }

private:
    T* ptr_ = nullptr;
    HandleKey key_;
};

}  // namespace eng
