#pragma once
// Internal to canvas_core: the threads the PNG export draws and encodes on and the store reads
// its board files on.

#include <cstddef>
#include <functional>

namespace CanvasRasterParallel {

/// The threads worth starting for one export: the machine's hardware threads, 1 ... 16.
int workerCount();

/// Runs task(0) ... task(taskCount - 1) on up to `threadCount` threads, the caller's among them,
/// and returns when all are done. The first exception a task throws is rethrown here once every
/// thread has stopped; tasks not yet started are then skipped. Fewer threads run when the system
/// refuses to start more.
void run(std::size_t taskCount, int threadCount, const std::function<void(std::size_t)>& task);

} // namespace CanvasRasterParallel
