#pragma once
// Ref<T>: a reference to a scene object or component that reads as empty once
// its target is destroyed. Targets own a life token; a Ref watches it weakly.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/MissingReference.h"

namespace eng {

struct LifeToken {
    uint32_t id = 0;
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) { reset(target); }

    void reset(T* target = nullptr) {
        if (target) {
            ptr_ = target;
            life_ = target->lifeToken();
        } else {
            ptr_ = nullptr;
            life_.reset();
        }
    }

    // The target, or nullptr once it is destroyed (or was never set).
    T* get() const { return (ptr_ && !life_.expired()) ? ptr_ : nullptr; }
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
        auto l = life_.lock();
        return l ? l->id : 0;
    }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* o) const { return get() == o; }

private:
    T* ptr_ = nullptr;
    std::weak_ptr<LifeToken> life_;
};

}  // namespace eng
