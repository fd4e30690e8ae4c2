#pragma once
// Values every page of the device check shares: the failure kinds and page
// indexes carried by page requests, the delays of the page flow, and the
// replaceable sources of device lists and ping commands.

#include <QAudio>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <functional>

#include "Ping.h"

enum ExceptionType {
    ExceptionNone = 0,
    ExceptionSpeaker = 1,
    ExceptionMic = 2,
    ExceptionCamera = 3,
    ExceptionNetwork = 4,
};

enum StackType {
    StackPre = 0,
    StackBegin = 1,
    StackWelcome = 2,
    StackSpeaker = 3,
    StackMic = 4,
    StackCamera = 5,
    StackResult = 6,
};

Q_DECLARE_METATYPE(ExceptionType)
Q_DECLARE_METATYPE(StackType)

namespace devcheck {

// Delays of the page flow in milliseconds; tests shorten them.
struct Timings {
    int waitPage = 4000;
    int waitDots = 500;
    int welcome = 3000;
    int speakerAnswer = 2000;
    int micYes = 2000;
    int micNo = 3000;
    int recording = 10000;
    int networkReportHold = 2000;
    int cameraReady = 3000;
};
Timings& timings();

// Raw device names of one direction, before the pages drop duplicates.
using AudioNameSource = std::function<QStringList(QAudio::Mode)>;
AudioNameSource& audioNameSource();
// The sound server's real devices (no monitors, no sound-library plug-ins),
// the list the live layer offers the rooms; none without a server.
QStringList qtAudioDeviceNames(QAudio::Mode mode);

// The ping command of the network bars.
using PingCommandFactory = std::function<platform::PingCommand()>;
PingCommandFactory& pingCommandFactory();
// The host pinged by default: the host part of "Service/MainWebHost" in the
// application folder's "config.ini", 127.0.0.1 when unset.
QString pingHost();

} // namespace devcheck

// A page's own delayed page request. Cancelling it drops the request, which a
// failure result does so that a finished check never moves on by itself.
class PendingStep : public QObject {
    Q_OBJECT
public:
    explicit PendingStep(QObject* parent = nullptr);
    void schedule(int ms, std::function<void()> action);
    void cancel();
    bool isPending() const { return m_timer.isActive(); }

private:
    QTimer m_timer;
    std::function<void()> m_action;
};
