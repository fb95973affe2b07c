#pragma once
// Timed sequences: C++20 coroutines owned by a component and resumed by the
// scene's scheduler. The first part runs inside the call that starts it.
//
//   eng::Routine Splash::StartGame() {
//       co_await eng::WaitSeconds{1.0f};
//       engine().loadScene(1);
//   }
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <vector>

namespace eng {

// Freed sequence frames by size, kept for reuse (one thread, like the engine).
class FramePool {
public:
    void* take(std::size_t size) {
        for (auto& b : buckets_)
            if (b.size == size && !b.free.empty()) {
                void* p = b.free.back();
                b.free.pop_back();
                return p;
            }
        return ::operator new(size);
    }
    void give(void* p, std::size_t size) {
        for (auto& b : buckets_)
            if (b.size == size) {
                if (b.free.size() < kKeep) {
                    b.free.push_back(p);
                    return;
                }
                ::operator delete(p);
                return;
            }
        if (buckets_.size() < kBuckets) {
            buckets_.push_back({size, {}});
            buckets_.back().free.reserve(kKeep);
            buckets_.back().free.push_back(p);
            return;
        }
        ::operator delete(p);
    }
    ~FramePool() {
        for (auto& b : buckets_)
            for (void* p : b.free) ::operator delete(p);
    }

private:
    static constexpr std::size_t kKeep = 256, kBuckets = 32;
    struct Bucket {
        std::size_t size;
        std::vector<void*> free;
    };
    std::vector<Bucket> buckets_;
};

inline FramePool& framePool() {
    static FramePool pool;
    return pool;
}

struct Time;
class Component;
class Scheduler;

class Routine {
public:
    struct promise_type {
        Scheduler* scheduler = nullptr;
        uint32_t owner = 0;
        std::exception_ptr error;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }

        // Sequence frames come from a pool of freed frames of the same size, so
        // a component that starts a sequence every few frames (a leg's step)
        // allocates only until the pool holds what it needs at once.
        static void* operator new(std::size_t size) { return framePool().take(size); }
        static void operator delete(void* p, std::size_t size) { framePool().give(p, size); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = {}; }
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = o.h_;
            o.h_ = {};
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    ~Routine() {
        if (h_) h_.destroy();
    }
    Handle release() {
        Handle h = h_;
        h_ = {};
        return h;
    }
    bool valid() const { return bool(h_); }

private:
    Handle h_;
};

enum class WaitKind { GameTime, RealTime, WallMs, NextFrame, AfterPhysics };

// Suspends the running sequence; the scheduler resumes it when the wait is over.
struct WaitBase {
    bool await_ready() const noexcept { return false; }
    void await_resume() const noexcept {}
};
struct WaitSeconds : WaitBase {  // game time (scaled)
    float seconds;
    explicit WaitSeconds(float s) : seconds(s) {}
    void await_suspend(Routine::Handle h) const;
};
struct WaitRealSeconds : WaitBase {  // unscaled time
    float seconds;
    explicit WaitRealSeconds(float s) : seconds(s) {}
    void await_suspend(Routine::Handle h) const;
};
struct WaitWallMs : WaitBase {  // wall clock, milliseconds
    double ms;
    explicit WaitWallMs(double m) : ms(m) {}
    void await_suspend(Routine::Handle h) const;
};
struct WaitNextFrame : WaitBase {
    void await_suspend(Routine::Handle h) const;
};
struct WaitAfterPhysics : WaitBase {  // until the next physics step has run
    void await_suspend(Routine::Handle h) const;
};

class Scheduler {
public:
    explicit Scheduler(const Time& time) : time_(time) {}
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    void start(Routine routine, uint32_t owner);
    void resumeAfterPhysics();
    void resumeFrame();
    void cancelOwner(uint32_t owner);
    size_t pending() const;

    void wait(Routine::Handle h, WaitKind kind, double amount);

    // Called with the error of a sequence that threw; the sequence ends.
    std::function<void(std::exception_ptr)> onError;

private:
    struct Pending {
        Routine::Handle h;
        uint32_t owner;
        WaitKind kind;
        double due;
    };
    void resume(Routine::Handle h);
    void resumeWhere(bool afterPhysics);
    const Time& time_;
    std::vector<Pending> waits_;
};

}  // namespace eng
