#pragma once
// The kit's clock and scheduler port. Debounces, expiries and animation clocks ask a
// VornScheduler for the time and for delayed callbacks, so programs run them on Qt timers and
// tests on a manual clock that only moves when told to. Everything here is main-thread only.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <QObject>

/// A handle on one scheduled callback. Copies share the callback; an empty token is inert.
class VornScheduledTask {
public:
    VornScheduledTask() = default;

    /// Stops the callback from running; harmless after it ran or was cancelled.
    void cancel();
    /// True until the callback has run or was cancelled.
    bool isPending() const;

    /// Shared between a token and its scheduler; schedulers only.
    struct State {
        std::function<void()> callback;
        bool done = false;
        std::function<void()> onCancel; // lets a scheduler free its timer at once
    };

private:
    friend class VornScheduler;
    explicit VornScheduledTask(std::shared_ptr<State> state) : m_state(std::move(state)) {}
    std::shared_ptr<State> m_state;
};

class VornScheduler {
public:
    using Callback = std::function<void()>;
    using WallClock = std::chrono::system_clock::time_point;

    virtual ~VornScheduler() = default;

    /// Monotonic seconds since an arbitrary origin of this scheduler.
    virtual double now() const = 0;
    /// The calendar time, for timestamps and ages of files written by other processes.
    virtual WallClock wallClock() const = 0;
    /// Runs `callback` once, `delaySeconds` from now (negative counts as 0), on this thread.
    virtual VornScheduledTask after(double delaySeconds, Callback callback) = 0;

    /// The process's Qt timer scheduler; needs a QCoreApplication.
    static VornScheduler& system();

protected:
    static VornScheduledTask makeTask(Callback callback, std::shared_ptr<VornScheduledTask::State>& stateOut);
    /// Runs the task's callback unless it was cancelled; marks it done first, so a callback may
    /// safely cancel its own token or schedule itself again.
    static void fire(const std::shared_ptr<VornScheduledTask::State>& state);
};

/// Qt timers (Qt::PreciseTimer) on the thread that made the scheduler.
class VornTimerScheduler final : public VornScheduler {
public:
    VornTimerScheduler();
    ~VornTimerScheduler() override;

    double now() const override;
    WallClock wallClock() const override;
    VornScheduledTask after(double delaySeconds, Callback callback) override;

private:
    std::chrono::steady_clock::time_point m_origin;
    QObject m_context; // parent of the timers: they go with the scheduler
};

/// A clock that moves only through advance(): tests run debounces and expiries without sleeping.
class VornManualScheduler final : public VornScheduler {
public:
    /// Starts at monotonic 0 and the given calendar time (default 2026-01-01T00:00:00Z).
    explicit VornManualScheduler(WallClock start = WallClock(std::chrono::seconds(1767225600)));

    double now() const override { return m_now; }
    WallClock wallClock() const override;
    VornScheduledTask after(double delaySeconds, Callback callback) override;

    /// Moves the clock forward by `seconds`, running every callback that falls due, in due order
    /// (ties in scheduling order), including callbacks those callbacks schedule within the window.
    void advance(double seconds);
    /// Number of callbacks still waiting to run.
    std::size_t pendingCount() const;

private:
    struct Entry {
        double due;
        std::uint64_t sequence;
        std::shared_ptr<VornScheduledTask::State> state;
    };

    double m_now = 0;
    WallClock m_start;
    std::uint64_t m_nextSequence = 0;
    std::vector<Entry> m_entries;
};
