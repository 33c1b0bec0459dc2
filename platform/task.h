// Sequenced tasks: C++20 coroutines owned by a component.
//
//   Task SplashPanel::changeScene() {
//       co_await WaitForSeconds{6};
//       services().loader->loadScene(name(NextScene));
//   }
//
// A task never reads a clock itself. Each co_await leaves a wait request in
// the promise; the scheduler that owns the task checks it once per frame and
// resumes the coroutine when it is satisfied. Seconds are scaled game time,
// so a time scale of 0 holds every waiting task. A task ends when it returns,
// when its component's object is hidden or destroyed, or when it is stopped.
#pragma once

#include <coroutine>
#include <exception>
#include <functional>
#include <utility>

struct TaskWait {
    enum class Kind { None, Seconds, UnscaledSeconds, NextFrame, Until };
    Kind kind = Kind::None;
    float seconds = 0;
    std::function<bool()> until;  // Kind::Until: resume once this returns true
};

class Task {
public:
    struct promise_type {
        TaskWait wait;
        Task get_return_object() { return Task{std::coroutine_handle<promise_type>::from_promise(*this)}; }
        // The scheduler runs the first step as soon as the task is started.
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        // Failures are never thrown in the game's rules; one that escapes is a bug.
        void unhandled_exception() { std::terminate(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Task() = default;
    explicit Task(Handle h) : handle_(h) {}
    Task(Task&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Task& operator=(Task&& o) noexcept {
        if (this != &o) {
            destroy();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task() { destroy(); }

    bool valid() const { return static_cast<bool>(handle_); }
    bool done() const { return !handle_ || handle_.done(); }
    // Runs the task to its next wait. Only the scheduler calls this.
    void resume() {
        if (handle_ && !handle_.done()) {
            handle_.promise().wait = {};
            handle_.resume();
        }
    }
    const TaskWait& wait() const { return handle_.promise().wait; }
    TaskWait& wait() { return handle_.promise().wait; }

private:
    void destroy() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

// co_await WaitForSeconds{s}: resume after s seconds of scaled game time.
struct WaitForSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Task::Handle h) const { h.promise().wait = {TaskWait::Kind::Seconds, seconds, {}}; }
    void await_resume() const noexcept {}
};

// co_await WaitForUnscaledSeconds{s}: resume after s seconds of real (unscaled) time.
struct WaitForUnscaledSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Task::Handle h) const { h.promise().wait = {TaskWait::Kind::UnscaledSeconds, seconds, {}}; }
    void await_resume() const noexcept {}
};

// co_await NextFrame{}: resume in the next frame.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Task::Handle h) const { h.promise().wait = {TaskWait::Kind::NextFrame, 0, {}}; }
    void await_resume() const noexcept {}
};

// co_await WaitUntil{pred}: resume in the first frame in which pred() is true.
// Asynchronous loads and web requests are awaited this way (see their headers).
struct WaitUntil {
    std::function<bool()> condition;
    bool await_ready() const { return condition(); }
    void await_suspend(Task::Handle h) const { h.promise().wait = {TaskWait::Kind::Until, 0, condition}; }
    void await_resume() const noexcept {}
};
