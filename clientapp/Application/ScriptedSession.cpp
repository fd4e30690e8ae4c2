/*
 * Plays a list of steps, read from the file that an environment variable names, against the live
 * window. startIfRequested drops blank lines and lines starting with # and hands the rest to a
 * Player. Its 100 ms timer tries the first step; perform answers false while the step has to wait
 * and true once it is done and may be dropped. The steps therefore run in file order without
 * blocking the event loop, and a step that waits holds back those behind it.
 */
#include "Application/ScriptedSession.h"

#include "Application/Application.h"
#include "Login/UILogin.h"
#include "MainWindow/MainPage.h"
#include "MainWindow/UIWndManager.h"
#include "widgets/DialogMessage.h"
#include "log/Logger.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTextStream>
#include <QTimer>

namespace {
// A child of the window, so it and its timer go away with the window and no pointer to it has to
// be kept.
class Player : public QObject {
public:
    Player(UIWndManager* window, QStringList steps)
        : QObject(window)
        , m_window(window)
        , m_steps(std::move(steps))
    {
        connect(&m_timer, &QTimer::timeout, this, &Player::tick);
        m_timer.start(100);
    }

private:
    // Steps that are ready run one after another within a single tick; the first that has to wait
    // ends the tick and stays at the head of the list for the next one.
    void tick()
    {
        while (!m_steps.isEmpty()) {
            const QStringList words = m_steps.first().split(QLatin1Char(' '), Qt::SkipEmptyParts);
            if (words.isEmpty() || !perform(words))
                return;
            // removeFirst needs a non-empty list, and perform can change the list, so it is
            // checked again here.
            if (!m_steps.isEmpty())
                m_steps.removeFirst();
            // Forgets the deadline, or the next sleep would find the old one already passed and
            // end at once.
            m_sleepUntil = 0;
        }
        m_timer.stop();
    }

    // A word that matches no step reaches the last return and counts as done, so it is skipped.
    bool perform(const QStringList& words)
    {
        const QString& step = words.first();
        if (step == QLatin1String("login")) {
            if (!m_window->isVisible() || m_window->stack()->currentWidget() != m_window->loginPage())
                return false;
            UILoginModule* form = m_window->loginPage()->form();
            // value() gives an empty string for a word the line lacks, where an index would be out
            // of range.
            form->nameEdit()->setText(words.value(1));
            form->passWordEdit()->setText(words.value(2));
            form->loginButton()->click();
            return true;
        }
        // Both look at the page after a login only once the login has shown
        // it: asking for it earlier would build it.
        auto* shownMain = qobject_cast<MainPage*>(m_window->stack()->currentWidget());
        if (step == QLatin1String("wait-main"))
            return shownMain != nullptr;
        if (step == QLatin1String("wait-connected")) {
            // The label is found by its object name and compared with the exact text, so changing
            // either in the main page makes this step wait forever.
            const auto* status = shownMain ? shownMain->findChild<QLabel*>(QStringLiteral("statusLabel")) : nullptr;
            return status && status->text() == QStringLiteral("通讯服务器连接成功");
        }
        if (step == QLatin1String("accept-invitation")) {
            // The box runs its own modal loop, which keeps this timer ticking;
            // it is asked for only once a box is up, as asking builds it.
            auto* box = qobject_cast<DialogMessage*>(QApplication::activeModalWidget());
            if (!box || box != SingletonInviteDlg::instance()->box() || !box->isVisible())
                return false;
            // Logged first so that a reader of the log can time from the answer.
            LOG_INFO(L"test script : accepting the invitation");
            box->okButton()->click();
            return true;
        }
        if (step == QLatin1String("sleep")) {
            const qint64 now = QDateTime::currentMSecsSinceEpoch();
            // The first try sets the deadline, later tries only compare. With "sleep 250" first
            // tried at 1000 the deadline is 1250, and the step ends on the first tick at or after
            // that.
            if (!m_sleepUntil)
                m_sleepUntil = now + words.value(1).toLongLong();
            return now >= m_sleepUntil;
        }
        if (step == QLatin1String("shot")) {
            m_window->grab().save(words.value(1));
            return true;
        }
        if (step == QLatin1String("quit")) {
            Application::instance()->quit(words.value(1).toInt());
            return true;
        }
        if (step == QLatin1String("mark")) {
            // A restarted copy inherits the script: it stops at the mark its predecessor left.
            QFile mark(words.value(1));
            if (mark.exists()) {
                // Emptying the list and stopping the timer ends the script for good; the false
                // makes tick return without removing anything.
                m_steps.clear();
                m_timer.stop();
                return false;
            }
            if (mark.open(QIODevice::WriteOnly))
                mark.close();
            return true;
        }
        if (step == QLatin1String("close")) {
            m_window->close();
            return true;
        }
        return true;
    }

    QPointer<UIWndManager> m_window;
    QStringList m_steps;
    QTimer m_timer;
    // Milliseconds since the epoch at which the running sleep ends; 0 while no sleep is under way.
    qint64 m_sleepUntil = 0;
};
} // namespace

void ScriptedSession::startIfRequested(UIWndManager* window)
{
    const QString path = qEnvironmentVariable("KOBALU_TEST_SCRIPT");
    if (path.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    QStringList steps;
    QTextStream in(&file);
    // Names, passwords and paths in the script are read as UTF-8 whatever the locale is.
    in.setCodec("UTF-8");
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (!line.isEmpty() && !line.startsWith(QLatin1Char('#')))
            steps.append(line);
    }
    LOG_INFO(L"test script : %d steps", int(steps.size()));
    new Player(window, steps);
}
