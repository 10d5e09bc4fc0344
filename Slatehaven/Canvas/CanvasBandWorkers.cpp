#include "Slatehaven/Canvas/CanvasBandWorkers.h"

#include "canvas-core/Export/CanvasRasterText.h"

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <optional>

namespace CanvasBandWorkers {

namespace {

// Workers wait on counters of their own rather than on one mutex: woken at once, they would
// otherwise take the mutex one after another, and the last would start its band late.
class Workers {
public:
    explicit Workers(int count) : m_count(count), m_alive(count) {
        QThreadPool* pool = QThreadPool::globalInstance();
        pool->setMaxThreadCount(pool->maxThreadCount() + count);
        for (int i = 0; i < count; ++i) {
            pool->start([this, i] { loop(i); });
        }
    }

    void run(const std::function<void(int)>& job, const std::function<void()>& meanwhile) {
        m_job = &job;
        m_pending.store(m_count, std::memory_order_relaxed);
        m_generation.fetch_add(1, std::memory_order_release);
        m_generation.notify_all();
        if (meanwhile) {
            meanwhile();
        }
        waitUntilZero(m_pending);
        m_job = nullptr;
    }

    void stop() {
        m_stopping.store(true, std::memory_order_relaxed);
        m_generation.fetch_add(1, std::memory_order_release);
        m_generation.notify_all();
        {
            std::unique_lock lock(m_exitMutex);
            m_exited.wait(lock, [this] { return m_alive == 0; });
        }
        QThreadPool* pool = QThreadPool::globalInstance();
        pool->setMaxThreadCount(std::max(pool->maxThreadCount() - m_count, 1));
    }

private:
    static void waitUntilZero(std::atomic<int>& counter) {
        for (int left = counter.load(std::memory_order_acquire); left != 0;
             left = counter.load(std::memory_order_acquire)) {
            counter.wait(left, std::memory_order_acquire);
        }
    }

    static void countDown(std::atomic<int>& counter) {
        if (counter.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            counter.notify_all();
        }
    }

    void loop(int index) {
        // Fonts of the worker's own, dropped before the worker reports itself gone: the
        // application may take the font database with it right after.
        std::optional<CanvasRasterText::ThreadFontScope> fonts;
        fonts.emplace();
        // The first font of a thread looks the family up and loads its engine; the sizes after
        // come cheaper.
        CanvasRasterText::systemFont(14, QFont::Normal).metrics.height();
        std::uint32_t seen = 0;
        for (;;) {
            m_generation.wait(seen, std::memory_order_acquire);
            seen = m_generation.load(std::memory_order_acquire);
            if (m_stopping.load(std::memory_order_relaxed)) {
                break;
            }
            (*m_job)(index);
            countDown(m_pending);
        }
        fonts.reset();
        // Reported under the lock: the object may go as soon as the stopping thread returns.
        const std::lock_guard lock(m_exitMutex);
        --m_alive;
        m_exited.notify_all();
    }

    const int m_count;
    // Set before the generation moves on, read after a worker sees it move.
    const std::function<void(int)>* m_job = nullptr;
    std::atomic<std::uint32_t> m_generation{0};
    std::atomic<int> m_pending{0};
    std::atomic<bool> m_stopping{false};
    std::mutex m_exitMutex;
    std::condition_variable m_exited;
    int m_alive;
};

std::mutex gMutex;
Workers* gWorkers = nullptr;
bool gStopped = false;

void stopWorkers() {
    const std::lock_guard lock(gMutex);
    if (gWorkers != nullptr) {
        gWorkers->stop();
        delete gWorkers;
        gWorkers = nullptr;
    }
    gStopped = true;
}

// The workers, started when they can be; called under the lock.
Workers* workers() {
    if (count() == 1 || gStopped || QCoreApplication::instance() == nullptr) {
        return nullptr;
    }
    if (gWorkers == nullptr) {
        gWorkers = new Workers(count());
        // Stopped with the application object, or at exit where it outlives main: the global pool
        // waits for its tasks when it goes, and it goes after this handler has run.
        qAddPostRoutine(stopWorkers);
        std::atexit(stopWorkers);
    }
    return gWorkers;
}

} // namespace

int count() {
    // A worker sharing a core with the calling thread's own work would end its band last.
    static const int workers = [] {
        const int threads = std::max(QThread::idealThreadCount(), 1);
        return std::clamp(threads - 1, std::min(threads, 2), 16);
    }();
    return workers;
}

void run(const std::function<void(int)>& job, const std::function<void()>& meanwhile) {
    const std::lock_guard lock(gMutex);
    if (Workers* running = workers()) {
        running->run(job, meanwhile);
        return;
    }
    if (meanwhile) {
        meanwhile();
    }
    for (int i = 0; i < count(); ++i) {
        job(i);
    }
}

bool started() {
    const std::lock_guard lock(gMutex);
    return gWorkers != nullptr;
}

void start() {
    const std::lock_guard lock(gMutex);
    workers();
}

} // namespace CanvasBandWorkers
