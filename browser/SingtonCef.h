#pragma once
// The start-up of Pagora: tells the browser process from an engine sub-process,
// takes the hand-over, sets the engine up, runs the window and shuts down in order.

#include <QObject>

class SingtonCef : public QObject {
    Q_OBJECT
public:
    static SingtonCef* instance();

    int run(int argc, char** argv);

    // Wait for the user name and credential on standard input.
    static constexpr int kHandOverTimeoutMs = 5000;

private:
    SingtonCef() = default;
};

bool isCefSubprocess(int argc, char** argv);
// -1 once the engine has been set up for the browser process; the engine's exit
// code (0 or more) when the process turns out to be one of its sub-processes.
int initCef();
