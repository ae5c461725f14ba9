// Resumable routines as C++20 coroutines, and the waits they can co_await.
//
//   Routine Blink(Renderer* r) {
//       co_await NextFrame{};        // the next frame, after Update
//       co_await Seconds{0.5f};      // game time (follows the time scale)
//       co_await RealSeconds{1.0f};  // real time
//       co_await EndOfFrame{};       // after this frame has been drawn
//       co_await Child();            // another routine, to its end
//   }
//
// Routines resume only from the frame loop, in the order they began to wait.
// A coroutine keeps its parameters, not a lambda's captures: write routines as member functions
// or take state as parameters; a capturing lambda called as a coroutine dangles once it is gone.
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace engine {

class Behaviour;

/// Identifies a started routine; stays valid (and harmless) after the routine ended.
struct RoutineHandle {
    uint64_t Id = 0;
    explicit operator bool() const { return Id != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct FinalAwaiter {
        bool await_ready() const noexcept { return false; }
        void await_suspend(Handle h) noexcept;
        void await_resume() const noexcept {}
    };

    struct promise_type {
        uint64_t Id = 0;
        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() const noexcept { return {}; }
        FinalAwaiter final_suspend() const noexcept { return {}; }
        void return_void() const noexcept {}
        void unhandled_exception() noexcept;
    };

    Routine(Routine&& other) noexcept : m_Handle(std::exchange(other.m_Handle, {})) {}
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    /// Hands the coroutine frame over (to the scheduler).
    Handle Release() { return std::exchange(m_Handle, {}); }

    // Awaiting a routine runs it as a child: the caller continues when the child ends.
    bool await_ready() const noexcept { return false; }
    bool await_suspend(Handle parent);
    void await_resume() const noexcept {}

private:
    explicit Routine(Handle h) : m_Handle(h) {}
    Handle m_Handle;
};

/// Resume in the next frame, after every Update.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

/// Resume at the end of this frame, after it was drawn.
struct EndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

/// Resume in the first frame at which this much game time (scaled) has passed.
struct Seconds {
    float Value = 0.0f;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

/// Resume in the first frame at which this much real time (unscaled) has passed.
struct RealSeconds {
    float Value = 0.0f;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

/// Resume in the first frame (checked after Update) at which the predicate holds.
struct WaitUntil {
    std::function<bool()> Predicate;
    bool await_ready() const { return Predicate(); }
    void await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
};

} // namespace engine
