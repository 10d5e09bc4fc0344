/*
 * Runs callbacks after a delay, on real Qt timers or on a clock moved by hand. Both schedulers
 * create a state shared with the returned task, and its `done` flag settles whether the callback
 * fires or is cancelled, whichever comes first. The timer version fires from the event loop; the
 * manual one fires inside advance, in due order.
 */
#include "VornKit/Runtime/VornScheduler.h"

#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <limits>

void VornScheduledTask::cancel() {
    if (!m_state || m_state->done) {
        return;
    }
    // The flag is set before onCancel runs, so a nested cancel returns at once. Clearing the
    // callback releases what it captured.
    m_state->done = true;
    m_state->callback = nullptr;
    if (auto onCancel = std::move(m_state->onCancel)) {
        m_state->onCancel = nullptr;
        onCancel();
    }
}

bool VornScheduledTask::isPending() const {
    return m_state && !m_state->done;
}

VornScheduledTask VornScheduler::makeTask(Callback callback,
                                          std::shared_ptr<VornScheduledTask::State>& stateOut) {
    stateOut = std::make_shared<VornScheduledTask::State>();
    stateOut->callback = std::move(callback);
    return VornScheduledTask(stateOut);
}

void VornScheduler::fire(const std::shared_ptr<VornScheduledTask::State>& state) {
    if (state->done) {
        return;
    }
    // Marked done before the call, so inside its own callback the task is no longer pending and
    // cancelling it does nothing.
    state->done = true;
    state->onCancel = nullptr;
    Callback callback = std::move(state->callback);
    state->callback = nullptr;
    if (callback) {
        callback();
    }
}

VornScheduler& VornScheduler::system() {
    static VornTimerScheduler scheduler;
    return scheduler;
}

namespace {

double sanitizedDelay(double seconds) {
    if (!(seconds > 0)) { // also NaN
        return 0;
    }
    // The cap also makes an infinite delay finite: 1e9 seconds at most.
    return std::min(seconds, 1.0e9);
}

} // namespace

VornTimerScheduler::VornTimerScheduler() : m_origin(std::chrono::steady_clock::now()) {}

VornTimerScheduler::~VornTimerScheduler() = default;

double VornTimerScheduler::now() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_origin).count();
}

VornScheduler::WallClock VornTimerScheduler::wallClock() const {
    return std::chrono::system_clock::now();
}

VornScheduledTask VornTimerScheduler::after(double delaySeconds, Callback callback) {
    std::shared_ptr<VornScheduledTask::State> state;
    VornScheduledTask task = makeTask(std::move(callback), state);
    auto* timer = new QTimer(&m_context);
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    // Rounding up keeps a timer from being set short: 0.0001 s becomes 1 ms, not 0. The interval
    // is then held to the largest int, 2,147,483,647 ms or about 24.8 days, because casting a
    // larger double would be undefined.
    const double ms = std::ceil(sanitizedDelay(delaySeconds) * 1000.0);
    timer->setInterval(static_cast<int>(std::min(ms, double(std::numeric_limits<int>::max()))));
    // The guard turns null if the timer is deleted first, so a late cancel doesn't touch a dead
    // object.
    QPointer<QTimer> guard(timer);
    state->onCancel = [guard] {
        if (guard) {
            guard->stop();
            guard->deleteLater();
        }
    };
    QObject::connect(timer, &QTimer::timeout, timer, [timer, state] {
        timer->deleteLater();
        fire(state);
    });
    timer->start();
    return task;
}

VornManualScheduler::VornManualScheduler(WallClock start) : m_start(start) {}

VornScheduler::WallClock VornManualScheduler::wallClock() const {
    return m_start + std::chrono::duration_cast<WallClock::duration>(std::chrono::duration<double>(m_now));
}

VornScheduledTask VornManualScheduler::after(double delaySeconds, Callback callback) {
    std::shared_ptr<VornScheduledTask::State> state;
    VornScheduledTask task = makeTask(std::move(callback), state);
    m_entries.push_back({m_now + sanitizedDelay(delaySeconds), m_nextSequence++, state});
    return task;
}

void VornManualScheduler::advance(double seconds) {
    const double target = m_now + sanitizedDelay(seconds);
    for (;;) {
        // Repeated each round because a callback may have cancelled other entries.
        std::erase_if(m_entries, [](const Entry& e) { return e.state->done; });
        auto next = std::min_element(m_entries.begin(), m_entries.end(), [](const Entry& a, const Entry& b) {
            // Equal due times run in the order they were scheduled.
            return a.due != b.due ? a.due < b.due : a.sequence < b.sequence;
        });
        if (next == m_entries.end() || next->due > target) {
            break;
        }
        // The state is copied and the entry erased before firing, because the callback may
        // schedule more and so invalidate the iterator.
        auto state = next->state;
        // The callback sees the time it was due. In advance(10) from 0, one due at 3 that
        // schedules another 2 seconds later gets it at 5, within the same call.
        m_now = std::max(m_now, next->due);
        m_entries.erase(next);
        fire(state);
    }
    m_now = target;
}

// Cancelled entries stay in the list until the next advance, so they are skipped here.
std::size_t VornManualScheduler::pendingCount() const {
    return static_cast<std::size_t>(
        std::count_if(m_entries.begin(), m_entries.end(), [](const Entry& e) { return !e.state->done; }));
}
