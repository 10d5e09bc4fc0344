/*
 * Owns the process-wide quit pipe: the constructor opens it, attaches the notifier and then
 * installs the handlers, so that no signal finds the pipe missing.
 */
#include "Slatehaven/Studio/SlatehavenQuitSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <array>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

// At file scope because a signal handler receives no context pointer; -1 means not open.
int quitPipe[2] = {-1, -1};
constexpr std::array<int, 3> quitSignals{SIGTERM, SIGINT, SIGHUP};

void onQuitSignal(int) {
    const char byte = 1;
    // The pipe does not block: when it is full the write fails at once, and the bytes already
    // waiting are enough to quit.
    [[maybe_unused]] const ssize_t written = ::write(quitPipe[1], &byte, 1);
}

} // namespace

SlatehavenQuitSignals::SlatehavenQuitSignals(QObject* parent) : QObject(parent) {
    if (::pipe2(quitPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        // Without a pipe no handler is installed here.
        return;
    }
    m_notifier = new QSocketNotifier(quitPipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [] {
        char buffer[16];
        // Emptied completely, or the notifier would fire again for leftover bytes.
        while (::read(quitPipe[0], buffer, sizeof buffer) > 0) {
        }
        QCoreApplication::quit();
    });
    struct sigaction action = {};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : quitSignals) {
        ::sigaction(signal, &action, nullptr);
    }
}

SlatehavenQuitSignals::~SlatehavenQuitSignals() {
    // Default handling returns before the pipe closes, so no handler writes to a closed
    // descriptor.
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    for (const int signal : quitSignals) {
        ::sigaction(signal, &action, nullptr);
    }
    if (quitPipe[0] >= 0) {
        ::close(quitPipe[0]);
        ::close(quitPipe[1]);
        quitPipe[0] = quitPipe[1] = -1;
    }
}
