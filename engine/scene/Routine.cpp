/*
 * Steps coroutines through a world's frames. start takes over a routine's frame, gives it the next
 * id and runs it at once up to its first suspension; the awaiters then write into the promise what
 * the routine waits for, and runPhase resumes it once that wait is met. When a routine ends,
 * finish hands control straight to the parent waiting on it. Stopping only sets a flag: frames are
 * freed in sweep or the destructor, so code that is still stepping routines keeps valid handles.
 */
#include "engine/scene/Routine.h"

#include <algorithm>
#include <exception>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

namespace eng {

namespace {
RoutineScheduler* g_current = nullptr;
}

RoutineScheduler* RoutineScheduler::current() { return g_current; }
void RoutineScheduler::setCurrent(RoutineScheduler* s) { g_current = s; }

// Rethrows the active exception to learn its type. The coroutine then goes on to its final suspend
// point, which sets finished, so a parent awaiting this routine continues as after a normal end.
void Routine::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        logError("Routine '", name, "' ended by an exception: ", e.what());
    } catch (...) {
        logError("Routine '", name, "' ended by an unknown exception");
    }
}

bool Routine::await_suspend(Handle parent) {
    RoutineScheduler* s = parent.promise().scheduler;
    Handle child = release();
    // Without a scheduler nothing could step the child, so its frame is freed unrun. Returning
    // false lets the parent carry on without suspending.
    if (!s) {
        child.destroy();
        return false;
    }
    // Suspend the parent unless the child ended at once.
    return s->startChild(parent, child);
}

// Ids are counted per scheduler, so the answer holds for the current scheduler only. Id 0 is the
// empty handle, as start numbers from 1.
bool RoutineHandle::running() const {
    RoutineScheduler* s = RoutineScheduler::current();
    if (!s || id_ == 0) return false;
    auto* p = s->find(id_);
    return p && !p->finished && !p->stopped;
}

// Recording the waiter as parent lets finish resume it in the same frame. There is one parent
// slot, so a later waiter replaces an earlier one; the earlier one still goes on when ready next
// finds the child ended.
void RoutineHandle::await_suspend(Routine::Handle h) const {
    auto& p = h.promise();
    p.wait = RoutineWait::Child;
    p.child = id_;
    if (p.scheduler)
        if (auto* c = p.scheduler->find(id_)) c->parent = p.id;
}

void WaitAwaiter::await_suspend(Routine::Handle h) const {
    auto& p = h.promise();
    const Clock& clk = Time::clock();
    p.wait = kind;
    p.suspendFrame = clk.frameCount;
    // The deadline is absolute: a wait of 0.5 begun at time 2.0 resumes at 2.5. The two kinds read
    // different clocks, and ready must compare against the same one.
    if (kind == RoutineWait::Seconds) p.resumeAt = clk.time + amount;
    else if (kind == RoutineWait::Realtime) p.resumeAt = clk.unscaledTime + amount;
}

void UntilAwaiter::await_suspend(Routine::Handle h) {
    auto& p = h.promise();
    p.wait = RoutineWait::Until;
    p.predicate = std::move(predicate);
    p.suspendFrame = Time::clock().frameCount;
}

RoutineScheduler::~RoutineScheduler() {
    // start and startChild took the handles out of their Routine objects, so this list is the sole
    // owner of the frames, suspended ones included.
    for (auto h : routines_) h.destroy();
    if (g_current == this) g_current = nullptr;
}

RoutineHandle RoutineScheduler::start(Routine routine, const Component* owner, std::string name) {
    Routine::Handle h = routine.release();
    if (!h) return {};
    auto& p = h.promise();
    p.scheduler = this;
    p.id = ++nextId_;
    p.owner = owner ? owner->id() : ObjectId{};
    p.name = std::move(name);
    routines_.push_back(h);
    // Taken before the first step, so the returned handle doesn't depend on the frame after the
    // routine's own code has run.
    uint64_t id = p.id;
    resume(h);
    return RoutineHandle(id);
}

bool RoutineScheduler::startChild(Routine::Handle parent, Routine::Handle child) {
    auto& pp = parent.promise();
    auto& cp = child.promise();
    cp.scheduler = this;
    cp.id = ++nextId_;
    // Owner and name are inherited, so stopping by owner and name also catches the nested
    // routines.
    cp.owner = pp.owner;
    cp.name = pp.name;
    cp.parent = pp.id;
    // Set before the child runs, because the child may suspend and leave the parent waiting on it.
    pp.wait = RoutineWait::Child;
    pp.child = cp.id;
    routines_.push_back(child);
    resume(child);
    // The child ended during its first step. finish didn't resume the parent, which is still
    // marked running here, so the wait is undone and false makes the parent continue in place.
    if (cp.finished || cp.stopped) {
        pp.wait = RoutineWait::None;
        pp.child = 0;
        return false;
    }
    return true;
}

// Binary search over routines_. It relies on ids only growing, on new routines going to the back
// and on sweep keeping the order of those that remain.
Routine::promise_type* RoutineScheduler::find(uint64_t id) const {
    // Routines are kept in start order, so ids are sorted.
    auto it = std::lower_bound(routines_.begin(), routines_.end(), id,
                               [](Routine::Handle h, uint64_t v) { return h.promise().id < v; });
    if (it == routines_.end() || it->promise().id != id) return nullptr;
    return &it->promise();
}

bool RoutineScheduler::running(uint64_t id) const {
    auto* p = find(id);
    return p && !p->finished && !p->stopped;
}

size_t RoutineScheduler::count() const {
    size_t n = 0;
    for (auto h : routines_)
        if (!h.promise().finished && !h.promise().stopped) ++n;
    return n;
}

void RoutineScheduler::stop(const Component* owner, const std::string& name) {
    if (!owner) return;
    for (auto h : routines_) {
        auto& p = h.promise();
        if (p.owner == owner->id() && p.name == name && !p.finished) {
            p.stopped = true;
            needsSweep_ = true;
        }
    }
}

void RoutineScheduler::stop(RoutineHandle handle) {
    if (auto* p = find(handle.id())) {
        p->stopped = true;
        // The list isn't changed while it is walked here or in the nested calls; the flag leaves
        // removal to sweep.
        needsSweep_ = true;
        // Its nested routines go with it.
        for (auto h : routines_)
            if (h.promise().parent == p->id) stop(RoutineHandle(h.promise().id));
    }
}

void RoutineScheduler::stopAll(const Component* owner) {
    if (!owner) return;
    for (auto h : routines_)
        if (h.promise().owner == owner->id()) {
            h.promise().stopped = true;
            needsSweep_ = true;
        }
}

bool RoutineScheduler::ownerActive(const Routine::promise_type& p) const {
    // A routine started without an owner is never paused.
    if (!p.owner) return true;
    auto* c = static_cast<Component*>(Object::resolve(p.owner));
    return c && c->gameObject() && c->gameObject()->activeInHierarchy();
}

bool RoutineScheduler::ready(Routine::promise_type& p) const {
    const Clock& clk = Time::clock();
    switch (p.wait) {
        case RoutineWait::None: return true;
        // The small tolerance keeps rounding in the summed clock from delaying a routine by a
        // frame.
        case RoutineWait::Seconds: return clk.time >= p.resumeAt - 1e-9;
        case RoutineWait::Realtime: return clk.unscaledTime >= p.resumeAt - 1e-9;
        // A routine suspended in frame 10 resumes in frame 11 at the earliest, even if another
        // pass runs during frame 10.
        case RoutineWait::NextFrame: return clk.frameCount > p.suspendFrame;
        case RoutineWait::Until: return p.predicate && p.predicate();
        case RoutineWait::Child: {
            auto* c = find(p.child);
            // A child that is no longer found has been swept, which counts as ended.
            return !c || c->finished || c->stopped;
        }
        case RoutineWait::EndOfFrame:
        // runPhase has already matched these waits to their phase.
        case RoutineWait::FixedStep: return true;
    }
    return false;
}

void RoutineScheduler::resume(Routine::Handle h) {
    auto& p = h.promise();
    // Cleared before stepping, since the awaiter reached next writes the new wait. Clearing the
    // predicate also releases what it captured.
    p.wait = RoutineWait::None;
    p.predicate = nullptr;
    p.running = true;
    h.resume();
    p.running = false;
    if (p.finished) finish(h);
}

void RoutineScheduler::finish(Routine::Handle h) {
    needsSweep_ = true;
    // A parent waiting on this routine goes on at once, so nested routines
    // hand over without losing a frame.
    uint64_t parentId = h.promise().parent;
    if (!parentId) return;
    auto* pp = find(parentId);
    // A running parent is inside startChild and continues from there; resuming it here would
    // re-enter its coroutine.
    if (!pp || pp->finished || pp->stopped || pp->running) return;
    if (pp->wait != RoutineWait::Child || pp->child != h.promise().id) return;
    // The parent of an inactive object keeps its Child wait, and a later runFrame resumes it once
    // the object is active.
    if (!ownerActive(*pp)) return;
    resume(Routine::Handle::from_promise(*pp));
}

void RoutineScheduler::runPhase(bool endOfFrame, bool fixed) {
    // Routines started during the pass are appended beyond n and wait for a later pass. Indexing
    // is needed because such an append can reallocate the vector and invalidate iterators.
    const size_t n = routines_.size();
    for (size_t i = 0; i < n; ++i) {
        Routine::Handle h = routines_[i];
        auto& p = h.promise();
        if (p.finished || p.stopped || p.running) continue;
        if (p.owner && !Object::resolve(p.owner)) {
            p.stopped = true;
            needsSweep_ = true;
            continue;
        }
        bool phaseMatches = endOfFrame ? p.wait == RoutineWait::EndOfFrame
                            : fixed    ? p.wait == RoutineWait::FixedStep
                                       : (p.wait != RoutineWait::EndOfFrame && p.wait != RoutineWait::FixedStep);
        if (!phaseMatches) continue;
        // Inactivity holds back the resume but not the clock: a timed wait that expires meanwhile
        // resumes on the first pass after activation.
        if (!ownerActive(p)) continue;
        if (!ready(p)) continue;
        resume(h);
    }
}

void RoutineScheduler::runFrame() { runPhase(false, false); }
void RoutineScheduler::runEndOfFrame() { runPhase(true, false); }
void RoutineScheduler::runFixedStep() { runPhase(false, true); }

void RoutineScheduler::sweep() {
    for (auto h : routines_) {
        auto& p = h.promise();
        if (!p.finished && !p.stopped && p.owner && !Object::resolve(p.owner)) {
            p.stopped = true;
            needsSweep_ = true;
        }
    }
    if (!needsSweep_) return;
    needsSweep_ = false;
    std::erase_if(routines_, [](Routine::Handle h) {
        auto& p = h.promise();
        // A frame can't be destroyed while its code is on the call stack, as when a routine stops
        // itself.
        if ((p.finished || p.stopped) && !p.running) {
            h.destroy();
            return true;
        }
        return false;
    });
}

}  // namespace eng
