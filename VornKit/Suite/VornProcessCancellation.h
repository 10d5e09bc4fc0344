#pragma once
// A stop request shared between the thread that runs a child process and any thread that may end
// it. It goes from not cancelled to cancelled once. Cancelling asks the running child's process
// group to terminate; the runner forces it 2 s later.

#include <mutex>
#include <sys/types.h>

namespace VornProcessRunnerInternal {
struct TokenAccess;
}

class VornProcessCancellation {
public:
    VornProcessCancellation();
    ~VornProcessCancellation();
    VornProcessCancellation(const VornProcessCancellation&) = delete;
    VornProcessCancellation& operator=(const VornProcessCancellation&) = delete;

    /// True once cancel() was called.
    bool isCancelled() const;
    /// Marks the token cancelled and sends SIGTERM to the attached child's group, if any; harmless
    /// when repeated. Safe from any thread.
    void cancel();

private:
    friend struct VornProcessRunnerInternal::TokenAccess;

    mutable std::mutex m_lock; // makes cancel's check-and-signal atomic with attach and detach
    bool m_cancelled = false;
    pid_t m_child = 0;  // the running child (its own group leader), 0 when none or reaped
    int m_wakeFd = -1;  // eventfd the runner polls, written on cancel; -1 when none could be made
};
