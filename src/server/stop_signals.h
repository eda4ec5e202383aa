#pragma once

#include <QObject>

class QSocketNotifier;

namespace krb {

// Turns SIGTERM and SIGINT into a signal of the event loop, so the server stops between
// two requests rather than in the middle of one.
class StopSignals : public QObject
{
    Q_OBJECT
public:
    explicit StopSignals(QObject* parent = nullptr);
    ~StopSignals() override;

signals:
    void stopRequested(const QString& signalName);

private:
    void readSignal();
    QSocketNotifier* m_notifier = nullptr;
};

}  // namespace krb
