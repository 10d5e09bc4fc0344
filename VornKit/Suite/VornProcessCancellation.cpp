/*
 * Lets one thread stop a child that another runs, with one lock over the flag, the child's pid and
 * the wake-up.
 */
#include "VornKit/Suite/VornProcessCancellation.h"

#include <csignal>
#include <cstdint>
#include <sys/eventfd.h>
#include <unistd.h>

VornProcessCancellation::VornProcessCancellation() : m_wakeFd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

VornProcessCancellation::~VornProcessCancellation() {
    if (m_wakeFd >= 0) {
        close(m_wakeFd);
    }
}

bool VornProcessCancellation::isCancelled() const {
    const std::lock_guard guard(m_lock);
    return m_cancelled;
}

void VornProcessCancellation::cancel() {
    const std::lock_guard guard(m_lock);
    if (m_cancelled) {
        return;
    }
    m_cancelled = true;
    // The child is detached before it is reaped, so this pid cannot belong to another process.
    if (m_child > 0) {
        // A negative pid addresses the group: child 4321 is signalled as -4321, along with its
        // descendants still in that group.
        kill(-m_child, SIGTERM);
    }
    if (m_wakeFd >= 0) {
        // An eventfd takes an 8-byte integer.
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = write(m_wakeFd, &one, sizeof one);
    }
}
