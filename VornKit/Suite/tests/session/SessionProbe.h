#pragma once
// Runs vorn-suite-probe as the other process of a session-bus test and reads its JSON lines.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

#include <optional>
#include <string>

class SessionProbe {
public:
    static QString program() { return QStringLiteral(SLATEHAVEN_BINARY_DIR "/bin/vorn-suite-probe"); }

    explicit SessionProbe(const QStringList& arguments) {
        m_process.setProgram(program());
        m_process.setArguments(arguments);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
    }
    ~SessionProbe() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(2000);
        }
    }

    /// The next line, waiting up to `milliseconds` while this process's events run; empty on
    /// time-out or exit.
    std::optional<std::string> nextLine(int milliseconds = 5000) {
        QElapsedTimer timer;
        timer.start();
        while (!m_process.canReadLine()) {
            if (timer.elapsed() > milliseconds) {
                return std::nullopt;
            }
            if (m_process.state() == QProcess::NotRunning) {
                if (!m_process.canReadLine()) {
                    return std::nullopt;
                }
                break;
            }
            m_process.waitForReadyRead(20);
            QCoreApplication::processEvents();
        }
        return m_process.readLine().trimmed().toStdString();
    }
    /// Waits for the probe to exit; its exit code, or -1 when it did not end in time.
    int finish(int milliseconds = 5000) {
        if (m_process.state() != QProcess::NotRunning && !m_process.waitForFinished(milliseconds)) {
            return -1;
        }
        return m_process.exitCode();
    }
    void kill() {
        m_process.kill();
        m_process.waitForFinished(2000);
    }

private:
    QProcess m_process;
};

/// Runs this process's event loop for `milliseconds`, so queued bus signals are delivered.
inline void runEventsFor(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

/// Runs this process's event loop until `done()` holds or `milliseconds` passed; `done()` then.
template <typename Predicate> bool runEventsUntil(Predicate done, int milliseconds = 5000) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < milliseconds) {
        runEventsFor(20);
    }
    return done();
}
