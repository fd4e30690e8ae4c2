/*
 * Runs ping on a worker thread and turns its output into the coloured network text under a test
 * page; also builds the three-step header and the common frame of the test pages. Output flows
 * from the QProcess in PingThread through PingEvaluator, which counts answers, and then as
 * sigNetworkStatus to ProcessNetwork on the GUI thread. A failure report is shown for a moment,
 * passed on as sigNetworkAbnormal, and then ends the check. The worker belongs to its thread, so
 * starting and stopping go through startNetworkCheck and stopThread.
 */
#include "ProcessNetwork.h"

#include <QEventLoop>
#include <QFrame>
#include <QHBoxLayout>
#include <QProcessEnvironment>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>

namespace {
// The words carry their colour as HTML, which QLabel detects by itself. They are UTF-8 bytes, so
// they have to go through QString::fromUtf8 before use.
const char* const kGood = "<font color = \"#00f000\">良好</font>";
const char* const kFair = "<font color = \"#00f000\">一般</font>";
const char* const kPoor = "<font color = \"#f00000\">较差</font>";
const char* const kDown = "<font color = \"#ff0000\">断网</font>";

QString reportText(const QString& word)
{
    return QStringLiteral("当前网络：%1").arg(word);
}
} // namespace

// ---- PingEvaluator -------------------------------------------------------

QList<PingEvaluator::Report> PingEvaluator::feed(const QByteArray& bytes)
{
    // One chunk of output can hold several lines and so yield several reports, or none while a run
    // is still short of five.
    QList<Report> reports;
    const auto lines = m_reader.feed(bytes);
    for (const auto& line : lines) {
        Report report;
        if (take(line, &report))
            reports.append(report);
    }
    return reports;
}

PingEvaluator::Report PingEvaluator::hostNotFound()
{
    // The third value marks the report as final, which PingThread::emitReport uses to let only one
    // of them through.
    return {false, reportText(QString::fromUtf8(kDown)), true};
}

// Returns true and fills the report only when a run reaches exactly five. The counter runs on past
// five, so an unbroken run of twenty answers gives one report; a new one needs a line of the
// opposite kind first, which sets the counter back to 0.
bool PingEvaluator::take(const platform::PingLine& line, Report* report)
{
    switch (line.kind) {
    case platform::PingLineKind::Reply: {
        ++m_successes;
        m_failures = 0;
        m_sum += line.roundTripMs;
        if (m_successes != 5)
            return false;
        // Integer division: round trips of 12, 14, 13, 15 and 16 ms add up to 70, the average is
        // 14, and that falls in the 2 to 99 range of kGood.
        const int average = m_sum / 5;
        m_sum = 0;
        QString word = QStringLiteral("良好");
        if (average >= 2 && average <= 99)
            word = QString::fromUtf8(kGood);
        else if (average >= 101 && average <= 199)
            word = QString::fromUtf8(kFair);
        else if (average > 200)
            word = QString::fromUtf8(kPoor);
        *report = {true, reportText(word)};
        return true;
    }
    // A line of either kind counts as a missing answer and breaks a run of answers, so the sum of
    // an incomplete run is dropped as well.
    case platform::PingLineKind::NoReply:
    case platform::PingLineKind::Other:
        break;
    }
    ++m_failures;
    m_successes = 0;
    m_sum = 0;
    std::fputs("no time\n", stdout);
    std::fflush(stdout);
    if (m_failures != 5)
        return false;
    *report = {false, reportText(QString::fromUtf8(kDown))};
    return true;
}

// ---- PingThread ----------------------------------------------------------

PingThread::PingThread(platform::PingCommand command, QObject* parent)
    : QObject(parent), m_command(std::move(command))
{
}

// Runs in the worker thread, through the deleteLater that startNetworkCheck ties to the end of the
// thread. The wait is limited to three seconds, and ProcessNetwork::stopThread blocks the GUI for
// as long as it lasts.
PingThread::~PingThread()
{
    if (m_process) {
        // Our own stop is no failure of the network.
        m_process->disconnect(this);
        m_process->kill();
        m_process->waitForFinished(3000);
        delete m_process;
    }
}

// Has to run in the worker thread, as the started signal arranges: the QProcess is created here
// and delivers its signals through the event loop of the thread it was created in.
void PingThread::startPing()
{
    if (m_command.program.isEmpty()) {
        // A refused host can never be reached.
        emitReport(m_evaluator.hostNotFound());
        return;
    }
    m_process = new QProcess(this);
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Entries have the form NAME=value and override the inherited environment. "LC_ALL=C" splits
    // at index 6 into LC_ALL and C; an entry with no '=' or with nothing before it is skipped.
    for (const QString& entry : qAsConst(m_command.environment)) {
        const int eq = entry.indexOf(QLatin1Char('='));
        if (eq > 0)
            env.insert(entry.left(eq), entry.mid(eq + 1));
    }
    m_process->setProcessEnvironment(env);
    connect(m_process, &QProcess::readyRead, this, &PingThread::readDataFromDos);
    // QProcess does not emit finished when the program could not be started, so this case needs
    // its own report. Other errors are left to the finished handler.
    connect(m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            emitReport(m_evaluator.hostNotFound());
    });
    // Ping repeats until it is ended; when it stops by itself it has given up.
    connect(m_process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this, [this] {
        // Drains the last output first, so that reports from it go out before the final one.
        readDataFromDos();
        emitReport(m_evaluator.hostNotFound());
    });
    m_process->start(m_command.program, m_command.arguments, QIODevice::ReadWrite);
}

void PingThread::readDataFromDos()
{
    if (!m_process)
        return;
    const auto reports = m_evaluator.feed(m_process->readAll());
    for (const auto& report : reports)
        emitReport(report);
}

void PingThread::emitReport(const PingEvaluator::Report& report)
{
    if (report.final) {
        // One report for a ping that gave up, not one per way of noticing it.
        if (m_gaveUp)
            return;
        m_gaveUp = true;
    }
    emit sigNetworkStatus(report.ok, report.text);
}

// ---- ProcessNetwork ------------------------------------------------------

ProcessNetwork::ProcessNetwork(QWidget* parent) : QWidget(parent)
{
    setFixedHeight(40);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(245, 245, 247));
    setPalette(pal);
    m_label = new QLabel(this);
    m_label->setStyleSheet(QStringLiteral("font-size:18px; color: #666666"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_label, 0, Qt::AlignCenter);
}

// A QThread must not be destroyed while it runs, so the thread is ended before the base class
// deletes its children.
ProcessNetwork::~ProcessNetwork()
{
    stopThread();
}

void ProcessNetwork::startNetworkCheck()
{
    // The bar shows the good text from the start, until the first report replaces it.
    m_label->setText(reportText(QString::fromUtf8(kGood)));
    stopThread();
    m_thread = new QThread(this);
    // Created without a parent, because an object with a parent cannot be moved to another thread.
    // Its deletion is tied to the end of the thread instead.
    m_worker = new PingThread(devcheck::pingCommandFactory()());
    connect(m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    connect(m_thread, &QThread::started, m_worker, &PingThread::startPing);
    connect(m_worker, &PingThread::sigNetworkStatus, this, &ProcessNetwork::on_thread_update_label);
    m_worker->moveToThread(m_thread);
    m_thread->start(QThread::InheritPriority);
}

// Does nothing when no check runs, so it may be called repeatedly. The members are cleared before
// the wait, so isChecking is already false while the worker winds down.
void ProcessNetwork::stopThread()
{
    if (!m_thread)
        return;
    QThread* thread = m_thread;
    m_thread = nullptr;
    m_worker = nullptr;
    thread->quit();
    thread->wait();
    delete thread;
}

void ProcessNetwork::on_thread_update_label(bool _bFlag, QString _netStr)
{
    // A report of a worker that was already stopped (queued before the stop) is stale.
    if (sender() && sender() != m_worker)
        return;
    m_label->setText(_netStr);
    // Both the nested event loop and the signal below can run code that destroys this widget. The
    // guard is tested after each of them, before a member is touched again.
    QPointer<ProcessNetwork> self(this);
    {
        // Hold the text for a moment while the rest of the program keeps running.
        QEventLoop hold;
        QTimer::singleShot(devcheck::timings().networkReportHold, &hold, &QEventLoop::quit);
        hold.exec();
    }
    if (!self || _bFlag)
        return;
    emit sigNetworkAbnormal();
    if (self)
        stopThread();
}

// ---- ProcessIcon ---------------------------------------------------------

ProcessIcon::ProcessIcon(QWidget* parent) : QWidget(parent)
{
    setFixedHeight(84);
    auto makeStep = [this](const char* image, int x) {
        auto* label = new QLabel(this);
        label->setGeometry(x, 24, 36, 36);
        label->setStyleSheet(QStringLiteral("border-image:url(%1);").arg(QLatin1String(image)));
        return label;
    };
    m_speaker = makeStep(":/window/process_speaker", 260);
    m_mic = makeStep(":/window/process_mic", 462);
    m_camera = makeStep(":/window/process_camera", 664);
    // Each line is centred between two pictures: the speaker ends at 260 + 36 = 296, the line
    // covers 334 to 424, and the microphone starts at 462, which leaves 38 pixels on both sides.
    for (int x : {334, 536}) {
        auto* line = new QFrame(this);
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Sunken);
        line->setGeometry(x, 40, 90, 2);
    }
}

// Step 4 marks the speaker as done, step 5 the speaker and the microphone. Other values change
// nothing and leave marks already set in place.
void ProcessIcon::setStep(int step)
{
    if (step != 4 && step != 5)
        return;
    m_speaker->setGeometry(260, 22, 41, 42);
    m_speaker->setStyleSheet(QStringLiteral("border-image:url(:/window/process_speaker_right);"));
    if (step == 5) {
        m_mic->setGeometry(462, 22, 41, 42);
        m_mic->setStyleSheet(QStringLiteral("border-image:url(:/window/process_mic_right);"));
    }
}

// ---- Test-page frame -----------------------------------------------------

TestPageFrame buildTestPageFrame(QWidget* page, bool withNetworkBar)
{
    TestPageFrame frame;
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    frame.header = new ProcessIcon(page);
    outer->addWidget(frame.header);
    auto* inner = new QWidget(page);
    outer->addWidget(inner);
    auto* innerLayout = new QVBoxLayout(inner);
    innerLayout->setContentsMargins(20, 0, 20, 30);
    innerLayout->setSpacing(0);
    frame.content = new QWidget(inner);
    frame.content->setAutoFillBackground(true);
    QPalette pal = frame.content->palette();
    pal.setColor(QPalette::Window, QColor(245, 245, 247));
    frame.content->setPalette(pal);
    innerLayout->addWidget(frame.content);
    if (withNetworkBar) {
        frame.network = new ProcessNetwork(inner);
        innerLayout->addWidget(frame.network);
    }
    return frame;
}
