#pragma once
// Event<Args...>: a multicast list of comparable delegates.
//
// A delegate is (target pointer, thunk): `ev.subscribe<&Spider::OnMove>(this)` stores the
// spider and a function generated for (Spider, OnMove), so the same pair can be found again
// by `unsubscribe<&Spider::OnMove>(this)`. A free function with a context pointer works the
// same way (`subscribe(fn, ctx)`).
//
// The subscriber list is an immutable array. Changing it builds a new array and swaps it in
// with a compare-and-swap of the list pointer (retried on a newer list if another change got
// in first). A raise loads the pointer once and calls every entry in order: no lock, no
// allocation, and changes made while it runs take effect from the next raise.
//
// Subscribers that are components (anything with `lifeToken()`) are watched: once the
// component is gone, a raise skips its entry instead of calling through a dangling pointer.
//
// OwnedEvent<Owner, Args...> is the same list with raise() private to its owner.
#include <atomic>
#include <cstddef>
#include <exception>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Handle.h"

namespace eng {

namespace detail {
template <class M>
struct MemberOf;
template <class C, class R, class... P>
struct MemberOf<R (C::*)(P...)> {
    using type = C;
};
template <class C, class R, class... P>
struct MemberOf<R (C::*)(P...) noexcept> {
    using type = C;
};

template <class T>
concept HasLifeToken = requires(const T& t) {
    { t.lifeToken() } -> std::convertible_to<std::shared_ptr<LifeToken>>;
};
}  // namespace detail

template <class... Args>
class Event {
public:
    // The raise path: target pointer first, then the payload.
    using Thunk = void (*)(void* target, Args... args);

    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;
    ~Event() {
        delete list_.load(std::memory_order_acquire);
        freeRetired();
    }

    // ---- member operations ----
    template <auto Member, class C>
    void subscribe(C* target) {
        using Owner = typename detail::MemberOf<decltype(Member)>::type;
        Owner* owner = target;  // identity is the object as the member's class sees it
        add(Entry{static_cast<void*>(owner), &memberThunk<Member, Owner>, watch(owner)});
    }
    template <auto Member, class C>
    void unsubscribe(C* target) {
        using Owner = typename detail::MemberOf<decltype(Member)>::type;
        Owner* owner = target;
        remove(static_cast<void*>(owner), &memberThunk<Member, Owner>);
    }

    // ---- free functions with a context pointer ----
    // `life`, if given, is watched like a component's: the entry is skipped once it expires.
    void subscribe(Thunk fn, void* context, std::weak_ptr<LifeToken> life = {}) {
        add(Entry{context, fn, std::move(life)});
    }
    void unsubscribe(Thunk fn, void* context) { remove(context, fn); }

    // Calls every subscriber in subscription order. A subscriber that throws does not
    // keep the later ones from being called; the first error is rethrown at the end.
    void raise(Args... args) {
        const List* list = list_.load(std::memory_order_acquire);
        if (!list) return;
        RaiseScope scope(*this);
        const Entry* e = list->entries.data();
        const Entry* const end = e + list->entries.size();
        // One try region around the whole loop keeps the common path free of handlers;
        // after a throw the loop resumes with the next entry.
        std::exception_ptr error;
        for (;;) {
            try {
                if (list->watched) {
                    for (; e != end; ++e)
                        if (!e->watched || !e->life.expired()) e->thunk(e->target, args...);
                } else {
                    for (; e != end; ++e) e->thunk(e->target, args...);
                }
                break;
            } catch (...) {
                if (!error) error = std::current_exception();
                ++e;
            }
        }
        if (error) std::rethrow_exception(error);
    }
    void operator()(Args... args) { raise(args...); }

    // Subscriptions in the current list (destroyed watched subscribers included until
    // they are unsubscribed).
    size_t size() const {
        const List* l = list_.load(std::memory_order_acquire);
        return l ? l->entries.size() : 0;
    }
    bool empty() const { return size() == 0; }
    bool raising() const { return depth_ > 0; }

private:
    struct Entry {
        void* target;
        Thunk thunk;
        bool watched;  // a component's entry: skipped once `life` expires
        std::weak_ptr<LifeToken> life;
        Entry(void* t, Thunk f, std::weak_ptr<LifeToken> l)
            : target(t), thunk(f), watched(!l.expired()), life(std::move(l)) {}
    };
    struct List {
        std::vector<Entry> entries;
        bool watched = false;               // some entry watches a life token
        const List* nextRetired = nullptr;  // chains lists replaced during a raise
    };

    // Keeps lists replaced during a raise alive until the outermost raise ends.
    struct RaiseScope {
        Event& ev;
        explicit RaiseScope(Event& e) : ev(e) { ++ev.depth_; }
        ~RaiseScope() {
            if (--ev.depth_ == 0 && ev.retired_) ev.freeRetired();
        }
    };

    template <auto Member, class Owner>
    static void memberThunk(void* target, Args... args) {
        (static_cast<Owner*>(target)->*Member)(std::forward<Args>(args)...);
    }

    template <class T>
    static std::weak_ptr<LifeToken> watch(T* target) {
        if constexpr (detail::HasLifeToken<T>)
            return target->lifeToken();
        else
            return {};
    }

    void add(Entry entry) {
        const List* old = list_.load(std::memory_order_acquire);
        for (;;) {
            auto* next = new List;
            if (old) {
                next->entries.reserve(old->entries.size() + 1);
                next->entries = old->entries;
            }
            next->entries.push_back(entry);
            next->watched = (old && old->watched) || entry.watched;
            if (swap(old, next)) return;
        }
    }

    // Removes the most recently added entry with this target and thunk, if any.
    void remove(void* target, Thunk fn) {
        const List* old = list_.load(std::memory_order_acquire);
        for (;;) {
            if (!old) return;
            const auto& es = old->entries;
            size_t at = es.size();
            for (size_t k = es.size(); k-- > 0;)
                if (es[k].target == target && es[k].thunk == fn) {
                    at = k;
                    break;
                }
            if (at == es.size()) return;
            List* next = nullptr;
            if (es.size() > 1) {
                next = new List;
                next->entries.reserve(es.size() - 1);
                for (size_t k = 0; k < es.size(); ++k)
                    if (k != at) {
                        next->entries.push_back(es[k]);
                        next->watched = next->watched || es[k].watched;
                    }
            }
            if (swap(old, next)) return;
        }
    }

    // Installs `next` if the list is still `old`; otherwise `old` is refreshed and the
    // caller rebuilds from it.
    bool swap(const List*& old, List* next) {
        if (list_.compare_exchange_strong(old, next, std::memory_order_acq_rel,
                                          std::memory_order_acquire)) {
            retire(old);
            return true;
        }
        delete next;
        return false;
    }

    void retire(const List* old) {
        if (!old) return;
        if (depth_ == 0) {
            delete old;
        } else {
            const_cast<List*>(old)->nextRetired = retired_;
            retired_ = old;
        }
    }
    void freeRetired() {
        while (const List* l = retired_) {
            retired_ = l->nextRetired;
            delete l;
        }
    }

    std::atomic<const List*> list_{nullptr};
    const List* retired_ = nullptr;  // freed when the outermost raise ends
    int depth_ = 0;
};

// An event that only its owner raises, as a class's own event: anybody subscribes and
// unsubscribes, but raise() is reachable only from `Owner`. Others raise it through
// whatever operation the owner offers for it.
template <class Owner, class... Args>
class OwnedEvent : public Event<Args...> {
    friend Owner;
    using Event<Args...>::raise;
    using Event<Args...>::operator();
};

}  // namespace eng
