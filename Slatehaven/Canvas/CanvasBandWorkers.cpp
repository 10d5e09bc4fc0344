#include "Slatehaven/Canvas/CanvasBandWorkers.h"

#include "canvas-core/Export/CanvasRasterText.h"

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <optional>

namespace CanvasBandWorkers {

namespace {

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
        std::unique_lock lock(m_mutex);
        m_job = &job;
        m_pending = m_count;
        ++m_generation;
        m_wake.notify_all();
        if (meanwhile) {
            lock.unlock();
            meanwhile();
            lock.lock();
        }
        m_done.wait(lock, [this] { return m_pending == 0; });
        m_job = nullptr;
    }

    void stop() {
        std::unique_lock lock(m_mutex);
        m_stopping = true;
        m_wake.notify_all();
        m_done.wait(lock, [this] { return m_alive == 0; });
        QThreadPool* pool = QThreadPool::globalInstance();
        pool->setMaxThreadCount(std::max(pool->maxThreadCount() - m_count, 1));
    }

private:
    void loop(int index) {
        // Fonts of the worker's own, dropped before the worker reports itself gone: the
        // application may take the font database with it right after.
        std::optional<CanvasRasterText::ThreadFontScope> fonts;
        fonts.emplace();
        std::uint64_t seen = 0;
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [&] { return m_stopping || m_generation != seen; });
            if (m_stopping) {
                break;
            }
            seen = m_generation;
            const std::function<void(int)>* job = m_job;
            lock.unlock();
            (*job)(index);
            lock.lock();
            if (--m_pending == 0) {
                m_done.notify_all();
            }
        }
        lock.unlock();
        fonts.reset();
        lock.lock();
        --m_alive;
        m_done.notify_all();
    }

    const int m_count;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    const std::function<void(int)>* m_job = nullptr;
    std::uint64_t m_generation = 0;
    int m_pending = 0;
    int m_alive;
    bool m_stopping = false;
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
    if (count() == 1 || gStopped || QCoreApplication::instance() == nullptr) {
        if (meanwhile) {
            meanwhile();
        }
        for (int i = 0; i < count(); ++i) {
            job(i);
        }
        return;
    }
    if (gWorkers == nullptr) {
        gWorkers = new Workers(count());
        // Stopped with the application object, or at exit where it outlives main: the global pool
        // waits for its tasks when it goes, and it goes after this handler has run.
        qAddPostRoutine(stopWorkers);
        std::atexit(stopWorkers);
    }
    gWorkers->run(job, meanwhile);
}

} // namespace CanvasBandWorkers
