#pragma once
// The network bar under each test page, its ping worker, and the three-step
// header shown above the welcome and test pages.

#include <QLabel>
#include <QList>
#include <QPointer>
#include <QProcess>
#include <QThread>
#include <QWidget>

#include "DevTypes.h"
#include "Ping.h"

// Grades the ping output: five answers in a row give a good report with the
// average round trip, five missing answers in a row or a ping that gave up a
// failure report.
class PingEvaluator {
public:
    struct Report {
        bool ok = false;
        QString text;
        bool final = false;  // ping gave up; nothing more will come
    };

    QList<Report> feed(const QByteArray& bytes);
    // Ping could not run at all (unknown host, command missing, refused host).
    Report hostNotFound();

    int successCount() const { return m_successes; }
    int failureCount() const { return m_failures; }

private:
    bool take(const platform::PingLine& line, Report* report);

    platform::PingOutputReader m_reader;
    int m_failures = 0;
    int m_successes = 0;
    int m_sum = 0;
};

class PingThread : public QObject {
    Q_OBJECT
public:
    explicit PingThread(platform::PingCommand command, QObject* parent = nullptr);
    ~PingThread() override;

public slots:
    void startPing();
    void readDataFromDos();

signals:
    void sigNetworkStatus(bool ok, QString text);

private:
    void emitReport(const PingEvaluator::Report& report);

    platform::PingCommand m_command;
    QProcess* m_process = nullptr;
    PingEvaluator m_evaluator;
    bool m_gaveUp = false;
};

class ProcessNetwork : public QWidget {
    Q_OBJECT
public:
    explicit ProcessNetwork(QWidget* parent = nullptr);
    ~ProcessNetwork() override;

    void startNetworkCheck();
    bool isChecking() const { return m_thread != nullptr; }
    QString text() const { return m_label->text(); }

signals:
    void sigNetworkAbnormal();

public slots:
    void on_thread_update_label(bool _bFlag, QString _netStr);

private:
    void stopThread();

    QLabel* m_label;
    QThread* m_thread = nullptr;
    PingThread* m_worker = nullptr;
};

class ProcessIcon : public QWidget {
    Q_OBJECT
public:
    explicit ProcessIcon(QWidget* parent = nullptr);
    void setStep(int step);

private:
    QLabel* m_speaker;
    QLabel* m_mic;
    QLabel* m_camera;
};

// Header on top, then a content container and (on test pages) the network
// bar, inside margins 20, 0, 20, 30.
struct TestPageFrame {
    ProcessIcon* header = nullptr;
    QWidget* content = nullptr;
    ProcessNetwork* network = nullptr;
};
TestPageFrame buildTestPageFrame(QWidget* page, bool withNetworkBar);
