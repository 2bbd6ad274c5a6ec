#pragma once
// Routines: C++20 coroutines stepped by the world, the engine's form of the
// game's timed flows. A routine belongs to a component: it dies with it, and
// pauses while the component's object is inactive.
//
//   eng::Routine Door::open() {
//       co_await eng::wait(0.5f);          // scaled seconds
//       co_await eng::waitRealtime(1.0f);  // unscaled seconds
//       co_await eng::nextFrame();
//       co_await eng::endOfFrame();
//       co_await eng::until([&] { return ready; });
//       co_await fadeOut();                // runs another routine to its end
//   }
//   startRoutine(open(), "open");
#include <coroutine>
#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/Object.h"

namespace eng {

class Component;
class RoutineScheduler;

enum class RoutineWait { None, Seconds, Realtime, NextFrame, EndOfFrame, FixedStep, Until, Child };

class Routine {
public:
    struct promise_type {
        // Scheduler bookkeeping, filled in when the routine is started.
        RoutineScheduler* scheduler = nullptr;
        uint64_t id = 0;
        ObjectId owner;
        std::string name;
        RoutineWait wait = RoutineWait::None;
        double resumeAt = 0;
        int64_t suspendFrame = 0;
        std::function<bool()> predicate;
        uint64_t child = 0;   // routine awaited
        uint64_t parent = 0;  // routine awaiting this one
        bool finished = false;
        bool stopped = false;
        bool running = false;

        Routine get_return_object() { return Routine{std::coroutine_handle<promise_type>::from_promise(*this)}; }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept {
            finished = true;
            return {};
        }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = nullptr; }
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = o.h_;
            o.h_ = nullptr;
        }
        return *this;
    }
    ~Routine() {
        if (h_) h_.destroy();
    }
    Handle release() {
        Handle h = h_;
        h_ = nullptr;
        return h;
    }
    bool valid() const { return bool(h_); }

    // `co_await otherRoutine()`: starts it under the same owner and resumes
    // when it ends.
    bool await_ready() const noexcept { return !h_; }
    bool await_suspend(Handle parent);
    void await_resume() const noexcept {}

private:
    Handle h_;
};

// A started routine, as returned by Component::startRoutine. Weak: reads not
// running once the routine ended or was stopped.
class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(uint64_t id) : id_(id) {}
    uint64_t id() const { return id_; }
    bool running() const;
    explicit operator bool() const { return id_ != 0; }
    bool operator==(const RoutineHandle&) const = default;

    // `co_await handle` waits for a routine that already runs.
    bool await_ready() const noexcept { return !running(); }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}

private:
    uint64_t id_ = 0;
};

struct WaitAwaiter {
    RoutineWait kind;
    double amount = 0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

struct UntilAwaiter {
    std::function<bool()> predicate;
    bool await_ready() const { return predicate(); }
    void await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
};

inline WaitAwaiter wait(float seconds) { return {RoutineWait::Seconds, seconds}; }
inline WaitAwaiter waitRealtime(float seconds) { return {RoutineWait::Realtime, seconds}; }
inline WaitAwaiter nextFrame() { return {RoutineWait::NextFrame, 0}; }
inline WaitAwaiter endOfFrame() { return {RoutineWait::EndOfFrame, 0}; }
inline WaitAwaiter nextFixedStep() { return {RoutineWait::FixedStep, 0}; }
inline UntilAwaiter until(std::function<bool()> pred) { return {std::move(pred)}; }
inline UntilAwaiter waitWhile(std::function<bool()> pred) {
    return {[p = std::move(pred)] { return !p(); }};
}

// Runs every routine of a world. Owned by the World.
class RoutineScheduler {
public:
    RoutineScheduler() = default;
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    RoutineHandle start(Routine routine, const Component* owner, std::string name);
    // Stops every routine with this name owned by `owner`.
    void stop(const Component* owner, const std::string& name);
    void stop(RoutineHandle handle);
    void stopAll(const Component* owner);
    bool running(uint64_t id) const;
    size_t count() const;

    // Resumes routines waiting for this phase. `frameOnly` is the per-frame
    // phase (seconds, frames, conditions, children).
    void runFrame();
    void runEndOfFrame();
    void runFixedStep();
    // Frees routines that ended, were stopped or lost their owner.
    void sweep();

    static RoutineScheduler* current();
    static void setCurrent(RoutineScheduler* s);

    // Used by the awaiters.
    Routine::promise_type* find(uint64_t id) const;
    bool startChild(Routine::Handle parent, Routine::Handle child);

private:
    void resume(Routine::Handle h);
    bool ready(Routine::promise_type& p) const;
    bool ownerActive(const Routine::promise_type& p) const;
    void runPhase(bool endOfFrame, bool fixed);
    void finish(Routine::Handle h);

    std::vector<Routine::Handle> routines_;
    uint64_t nextId_ = 0;
    bool needsSweep_ = false;
};

}  // namespace eng
