#pragma once

#include <QObject>

namespace krb {

// Turns the system's requests to stop the process (SIGTERM and SIGINT here) into a signal
// of the event loop, so the server stops between two requests rather than in the middle
// of one. One object at a time.
class StopSignals : public QObject
{
    Q_OBJECT
public:
    explicit StopSignals(QObject* parent = nullptr);
    ~StopSignals() override;

signals:
    // signalName: what the system called the request ("SIGTERM").
    void stopRequested(const QString& signalName);

private:
    void readSignal();
};

}  // namespace krb
