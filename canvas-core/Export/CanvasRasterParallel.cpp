/*
 * Spreads numbered tasks over the calling thread and its helpers, which all draw the next index
 * from one shared atomic counter, then joins them and passes on the first exception caught.
 */
#include "canvas-core/Export/CanvasRasterParallel.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace CanvasRasterParallel {

int workerCount() {
    const unsigned int hardware = std::thread::hardware_concurrency();
    // hardware_concurrency() returns 0 when the count is unknown; the clamp makes that 1.
    return static_cast<int>(std::clamp(hardware, 1U, 16U));
}

void run(std::size_t taskCount, int threadCount, const std::function<void(std::size_t)>& task) {
    // The caller counts as one: 3 tasks on 8 threads give 3 here, so 2 helpers.
    const std::size_t threads = std::min(taskCount, static_cast<std::size_t>(std::max(threadCount, 1)));
    if (threads <= 1) {
        for (std::size_t i = 0; i < taskCount; ++i) {
            task(i);
        }
        return;
    }

    std::atomic<std::size_t> next{0};
    std::mutex failureMutex;
    std::exception_ptr failure;
    const auto work = [&] {
        for (std::size_t i = next++; i < taskCount; i = next++) {
            try {
                task(i);
            } catch (...) {
                const std::lock_guard lock(failureMutex);
                if (!failure) {
                    failure = std::current_exception();
                }
                // Later draws from the counter end their loops; tasks already running still
                // finish.
                next = taskCount;
            }
        }
    };

    std::vector<std::thread> helpers;
    helpers.reserve(threads - 1);
    try {
        while (helpers.size() < threads - 1) {
            helpers.emplace_back(work);
        }
    } catch (const std::system_error&) {
        // Out of threads: the ones running, and the caller, share the work.
    }
    work();
    // The helpers use this function's locals by reference, so they must end before it returns or
    // reads the failure unlocked.
    for (std::thread& helper : helpers) {
        helper.join();
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}

} // namespace CanvasRasterParallel
