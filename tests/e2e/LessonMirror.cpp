/*
 * Logs in from the test's process and loads a hidden tutor tab, from which the test reads the
 * enter button and the live lesson's id; open() has to succeed first, since both come from the
 * lessons it loads.
 */
#include "LessonMirror.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "BusinessLogicLayer/Bridge.h"
#include "BusinessLogicLayer/BusinessLogicManager.h"
#include "BusinessLogicLayer/Requests.h"
#include "DemoService.h"
#include "MainWindow/FullTimeTutor/UIFullTimeTutor.h"
#include "MainWindow/FullTimeTutor/UIHomePage.h"
#include "MainWindow/FullTimeTutor/UITimeTable.h"
#include "Utils/Session.h"

LessonMirror::LessonMirror(const QString& serviceUrl, const QSize& tabSize, const QPoint& origin)
    : m_env(serviceUrl), m_tab(std::make_unique<UIFullTimeTutor>()), m_place{m_tab.get(), origin}
{
    m_tab->setAttribute(Qt::WA_DontShowOnScreen);
    m_tab->resize(tabSize);
    m_tab->show();
}

LessonMirror::~LessonMirror()
{
    m_tab.reset();
}

bool LessonMirror::open(int ms)
{
    currentUserName = QStringLiteral("demo");
    currentUserPwdHash = standin::demoCredential(QStringLiteral("demo123"));
    Bridge bridge;
    // The spy is connected before the request goes out, so that no reply is missed.
    QSignalSpy login(bridge.businessLogicManager(), &BusinessLogicManager::sigLoginVerification);
    NetMessage msg = Requests::login(currentUserName, currentUserPwdHash);
    bridge.businessLogicManager()->netRequest(msg);
    if (!QTest::qWaitFor([&] { return !login.isEmpty(); }, ms) || !login.first().first().toBool())
        return false;
    // As the main window does when the student chooses the tab.
    m_tab->refresh();
    // This wait gets the full `ms` again: with 20000, open() can take about 40 seconds.
    return QTest::qWaitFor([&] { return m_tab->tutor()->homePage()->table() != nullptr; }, ms);
}

QPushButton* LessonMirror::enterButton(int ms)
{
    QPushButton* button = nullptr;
    const bool active = QTest::qWaitFor([&] {
        UIAppTimeTable* table = m_tab->tutor()->homePage()->table();
        button = table ? table->findChild<QPushButton*>(QStringLiteral("classroomButton")) : nullptr;
        return button && button->isEnabled();
    }, ms);
    // After a timeout `button` may still point to a disabled control, so the wait's result
    // decides.
    return active ? button : nullptr;
}

QString LessonMirror::liveLessonId() const
{
    // The first match in list order wins: statuses 1, 2, 2 give the second lesson's id, and no 2
    // gives an empty string.
    for (const PersonalItemInf& lesson : m_tab->tutor()->homePage()->lessons())
        if (lesson.status == 2)
            return lesson.lessonid;
    return QString();
}
