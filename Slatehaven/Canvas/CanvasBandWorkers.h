#pragma once
// The threads the canvas draws its bands on, one band to a thread. A band keeps to its thread for
// the life of the process: a laid-out text holds the font engines of the thread that laid it out,
// and those serve no other thread. The threads belong to Qt's global thread pool, which the raster
// engine hands its bigger fills to unless it runs on one of the pool's own threads already; a band
// handing its fills on would only wait for them. The pool is widened by as many threads as these
// take, so its other users keep theirs.

#include <functional>

namespace CanvasBandWorkers {

/// Bands drawn at once: one fewer than the machine's hardware threads, which the calling thread
/// keeps for what it does meanwhile (2 ... 16; 1 on a machine of one).
int count();

/// Runs job(0) ... job(count() - 1) at once, job(i) always on worker i, and returns when all have
/// ended; one caller at a time. `meanwhile`, when given, runs on the calling thread while they do.
/// Jobs must not throw. With one worker, or once the application object is going, everything runs
/// in turn on the calling thread, `meanwhile` first.
void run(const std::function<void(int)>& job, const std::function<void()>& meanwhile = nullptr);

/// Whether the workers are up (started by `start` or the first `run`).
bool started();
/// Starts the workers without waiting for them: each first loads its fonts, which a first frame
/// would otherwise wait for. Nothing on a machine of one, or once the application object is going.
void start();

} // namespace CanvasBandWorkers
