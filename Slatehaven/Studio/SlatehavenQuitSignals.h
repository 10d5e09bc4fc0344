#pragma once
// SIGTERM, SIGINT and SIGHUP end the event loop the normal way (QCoreApplication::quit), so the
// termination order runs and pending edits are written: the handler only writes a byte into a
// pipe that a socket notifier reads on the main thread.

#include <QObject>

class QSocketNotifier;

class SlatehavenQuitSignals final : public QObject {
    Q_OBJECT
public:
    /// Installs the handlers; one instance per process.
    explicit SlatehavenQuitSignals(QObject* parent = nullptr);
    ~SlatehavenQuitSignals() override;

private:
    QSocketNotifier* m_notifier = nullptr;
};
