#pragma once
// Makes the playback or recording device whose name contains a given text the
// system's default, unless the current default already matches.

#include <QObject>
#include <QString>

class DevSpeakerSwitch : public QObject {
public:
    explicit DevSpeakerSwitch(QObject* parent = nullptr) : QObject(parent) {}

    // 0 playback, 1 recording.
    void setDataFlow(int flow) { m_flow = flow; }
    int dataFlow() const { return m_flow; }
    void switchDevice(const QString& name);
    void switchDefaultEndpoint();
    QString deviceName() const { return m_devName; }

private:
    QString m_devName;
    int m_flow = 0;
};
