// Routines: C++20 coroutines that run at once up to their first wait and are resumed by the
// frame loop when the wait is over. A routine belongs to a script and ends with its object.
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace core {

class Scheduler;
class Script;
struct DownloadJob;
struct DownloadResult;

enum class WaitKind { None, ScaledSeconds, RealSeconds, FixedTick, Frame, Download, Routine };

class Routine {
public:
    struct promise_type {
        Scheduler* scheduler = nullptr;
        std::uint64_t id = 0;
        WaitKind wait = WaitKind::None;
        double until = 0.0;
        std::uint64_t frame = 0;
        std::uint64_t child = 0;
        const DownloadJob* download = nullptr;  // kept alive by the awaiter in the frame
        std::exception_ptr error;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    explicit operator bool() const { return static_cast<bool>(handle_); }
    Handle Release() {
        Handle h = handle_;
        handle_ = nullptr;
        return h;
    }

    // Awaiting a routine starts it for the same script and waits until it has ended.
    struct Awaiter {
        Routine& routine;
        bool await_ready() const noexcept { return false; }
        bool await_suspend(Handle waiting);
        void await_resume() const noexcept {}
    };
    Awaiter operator co_await() & { return Awaiter{*this}; }
    Awaiter operator co_await() && { return Awaiter{*this}; }

private:
    Handle handle_;
};

// Waits for `seconds` of scaled game time; stands still while the time scale is 0.
struct WaitSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

// Waits for `seconds` of real time, whatever the time scale.
struct WaitRealSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

// Waits for the next fixed-update tick; the frame time then reads as the fixed step.
struct WaitFixedTick {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

// Waits until the next frame's routine pass.
struct WaitFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

using RoutineId = std::uint64_t;

class Scheduler {
public:
    struct Clock {
        double scaledTime = 0.0;
        double realTime = 0.0;
        std::uint64_t frame = 0;
    };
    using ErrorSink = void (*)(void* context, const std::string& message);

    explicit Scheduler(const Clock& clock) : clock_(clock) {}
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    void SetErrorSink(ErrorSink sink, void* context) {
        errorSink_ = sink;
        errorContext_ = context;
    }

    // Runs the routine at once up to its first wait. Returns 0 when it already ended.
    RoutineId Start(Routine routine, Script* owner, std::string label = {});
    void Stop(RoutineId id);
    void StopAll(const Script* owner);
    bool IsRunning(RoutineId id) const;
    std::size_t Count() const;
    std::size_t CountFor(const Script* owner) const;

    // Resumes every routine that waits for a fixed tick (one pass per tick).
    void ResumeFixedTick();
    // Resumes every routine whose wait is over, in the order they were started. Routines that
    // start during the pass go on from their first wait in a later frame.
    void ResumeDue();

    const Clock& GetClock() const { return clock_; }
    Script* OwnerOf(RoutineId id) const;

private:
    struct Entry {
        RoutineId id;
        Routine::Handle handle;
        Script* owner;
        std::string label;
        bool running = false;
        bool finished = false;
    };
    void Resume(Entry& entry);
    void Finish(Entry& entry);
    bool IsDue(const Entry& entry) const;
    void Sweep();
    Entry* FindEntry(RoutineId id) const;

    const Clock& clock_;
    std::vector<std::unique_ptr<Entry>> entries_;
    RoutineId nextId_ = 1;
    int passDepth_ = 0;
    bool needsSweep_ = false;
    ErrorSink errorSink_ = nullptr;
    void* errorContext_ = nullptr;
};

}  // namespace core
