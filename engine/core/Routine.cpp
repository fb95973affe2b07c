/*
 * Parks suspended coroutines in a list with a due value and resumes them once the clock or counter
 * they wait on has passed it. A co_await reaches wait through the scheduler pointer in the
 * promise, which adds the handle to waits_; resumeFrame or resumeAfterPhysics later takes it out
 * and runs it to its next wait or its end. start must fill in the promise before the first resume,
 * because wait reads the owner from it.
 */
#include "engine/core/Routine.h"

#include <algorithm>

#include "engine/core/Time.h"

namespace eng {

namespace {
// Time values accumulate frame steps; allow for rounding when comparing.
}  // namespace

void WaitSeconds::await_suspend(Routine::Handle h) const {
    h.promise().scheduler->wait(h, WaitKind::GameTime, seconds);
}
void WaitRealSeconds::await_suspend(Routine::Handle h) const {
    h.promise().scheduler->wait(h, WaitKind::RealTime, seconds);
}
void WaitWallMs::await_suspend(Routine::Handle h) const {
    h.promise().scheduler->wait(h, WaitKind::WallMs, ms);
}
void WaitNextFrame::await_suspend(Routine::Handle h) const {
    h.promise().scheduler->wait(h, WaitKind::NextFrame, 0);
}
void WaitAfterPhysics::await_suspend(Routine::Handle h) const {
    h.promise().scheduler->wait(h, WaitKind::AfterPhysics, 0);
}

Scheduler::~Scheduler() {
    // Waiting frames belong to the scheduler. A null handle marks an entry already resumed or
    // cancelled.
    for (auto& p : waits_)
        if (p.h) p.h.destroy();
}

// Takes the frame over from the Routine, whose destructor would otherwise free it. An empty
// Routine is ignored.
void Scheduler::start(Routine routine, uint32_t owner) {
    Routine::Handle h = routine.release();
    if (!h) return;
    h.promise().scheduler = this;
    h.promise().owner = owner;
    resume(h);
}

void Scheduler::wait(Routine::Handle h, WaitKind kind, double amount) {
    double due = 0;
    switch (kind) {
        case WaitKind::GameTime:
            due = time_.time + amount;
            break;
        case WaitKind::RealTime:
            due = time_.unscaledTime + amount;
            break;
        case WaitKind::WallMs:
            due = time_.wallMs + amount;
            break;
        case WaitKind::NextFrame:
            // Counters are stored as they are and compared with a strict greater-than: a wait
            // begun at count 10 is due from count 11 on.
            due = double(time_.frameCount);
            break;
        case WaitKind::AfterPhysics:
            due = double(time_.physicsStepCount);
            break;
    }
    waits_.push_back({h, h.promise().owner, kind, due});
}

void Scheduler::resume(Routine::Handle h) {
    h.resume();
    if (h.done()) {
        // Copied out first, because destroying the frame also destroys the promise that holds the
        // error.
        std::exception_ptr err = h.promise().error;
        h.destroy();
        if (err) {
            if (onError)
                onError(err);
            else
                std::rethrow_exception(err);
        }
    }
}

void Scheduler::resumeWhere(bool afterPhysics) {
    // Sequences that start waiting while this runs are appended and looked at
    // on the next pass, never in this one.
    const size_t n = waits_.size();
    for (size_t i = 0; i < n; ++i) {
        Pending& p = waits_[i];
        if (!p.h) continue;
        bool due = false;
        switch (p.kind) {
            case WaitKind::AfterPhysics:
                due = afterPhysics && double(time_.physicsStepCount) > p.due;
                break;
            case WaitKind::GameTime:
                due = !afterPhysics && waitPassed(time_.time, p.due);
                break;
            case WaitKind::RealTime:
                due = !afterPhysics && waitPassed(time_.unscaledTime, p.due);
                break;
            case WaitKind::WallMs:
                due = !afterPhysics && waitPassedMs(time_.wallMs, p.due);
                break;
            case WaitKind::NextFrame:
                due = !afterPhysics && double(time_.frameCount) > p.due;
                break;
        }
        if (!due) continue;
        Routine::Handle h = p.h;
        // Cleared before resuming: the sequence may wait again, and that push_back can reallocate
        // waits_ and leave p dangling.
        p.h = {};
        resume(h);
    }
    waits_.erase(
        std::remove_if(waits_.begin(), waits_.end(), [](const Pending& p) { return !p.h; }),
        waits_.end());
}

void Scheduler::resumeAfterPhysics() {
    resumeWhere(true);
}
void Scheduler::resumeFrame() {
    resumeWhere(false);
}

void Scheduler::cancelOwner(uint32_t owner) {
    for (auto& p : waits_) {
        if (p.h && p.owner == owner) {
            p.h.destroy();
            // The entry stays in place, since erasing it would shift the others under a
            // resumeWhere pass that is still running; such a pass sweeps out null handles at its
            // end.
            p.h = {};
        }
    }
}

size_t Scheduler::pending() const {
    return size_t(
        std::count_if(waits_.begin(), waits_.end(), [](const Pending& p) { return bool(p.h); }));
}

}  // namespace eng
