// Renders the title bar, its menu, the lock dialog, the update dialog and the
// other title dialogs in real windows and writes PNGs for a person to look at:
// <build>/screenshots/titlebar_*.png.
#include "TitleFixture.h"

#include "Screenshots.h"

#include "TitleBar/ContactDlg.h"
#include "TitleBar/FeedbackDlg.h"
#include "TitleBar/UITitleBar.h"
#include "TitleBar/UITitleMenuAction.h"
#include "TitleBar/UITitleNoGames.h"
#include "TitleBar/UITitleUpdateVersion.h"
#include "TitleBar/UITitleUserInfo.h"

#include <QFile>
#include <QFont>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPainter>

namespace {
// Adds the common prefix, so "menu" ends up as titlebar_menu. The result is passed on for the
// caller to verify; the qualified call inside is needed because this function has the same name as
// the one it wraps.
bool saveShot(QWidget* widget, const QString& name)
{
    // Pictures for people: a moment for the last paints, which report nothing;
    // no assertion reads them.
    QTest::qWait(50);
    return screenshots::saveShot(widget, QStringLiteral("titlebar_") + name);
}
} // namespace

class tst_TitleBarScreenshots : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void titleBarAndMenu();
    void lockDialog_data();
    void lockDialog();
    void updateDialog_data();
    void updateDialog();
    void otherDialogs();
};

void tst_TitleBarScreenshots::initTestCase()
{
    // Font and style sheet are set for the whole application before the first widget is built, so
    // every picture is made with the same look.
    QFont::insertSubstitution(QStringLiteral("微软雅黑"), QStringLiteral("Noto Sans CJK SC"));
    QFile qss(QStringLiteral(":/qss/Resources/Skins/titlebar.qss"));
    // Without this check a missing resource would go unnoticed in most tests and simply produce
    // unstyled pictures.
    QVERIFY(qss.open(QIODevice::ReadOnly));
    qApp->setStyleSheet(QString::fromUtf8(qss.readAll()));
    currentUserName = QStringLiteral("13812345678");
    currentNickName = QStringLiteral("演示同学"); // the name look-up fails here: no service
}

void tst_TitleBarScreenshots::titleBarAndMenu()
{
    QMainWindow host;
    host.resize(900, 120);
    auto* bar = new UITitleBar(&host);
    host.setMenuWidget(bar);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    bar->afterLogin(); // no service here: the widgets show, the replies fail
    // The label gets the nick name only after the look-up has failed, so waiting for it keeps the
    // picture from being taken with an empty name.
    QTRY_COMPARE(bar->findChild<QLabel*>("UserHeadLabel")->text(), QStringLiteral("演示同学"));
    QVERIFY(saveShot(bar, "bar"));

    bar->menu()->show();
    QVERIFY(QTest::qWaitForWindowExposed(bar->menu()));
    QVERIFY(saveShot(bar->menu(), "menu"));
}

// The numbers are cast to StackedType and the row names become part of the file names, so they
// have to stay unique and usable in a path: "new_pin" gives lock_new_pin.
void tst_TitleBarScreenshots::lockDialog_data()
{
    QTest::addColumn<int>("page");
    QTest::newRow("introduction") << 0;
    QTest::newRow("new_pin") << 1;
    QTest::newRow("success") << 3;
    QTest::newRow("unlock_quit") << 5;
}

void tst_TitleBarScreenshots::lockDialog()
{
    QFETCH(int, page);
    UITitleNoGames dlg;
    // There is no separate show(): showPage() also has to open the dialog, or the wait for
    // exposure below would time out.
    dlg.showPage(StackedType(page));
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    // Two digits are typed so that the picture shows a partly filled PIN field.
    if (page == 5)
        QTest::keyClicks(dlg.passwordPage()->findChild<QLineEdit*>("inter_lineEdit"), "12");
    QVERIFY(saveShot(&dlg, QStringLiteral("lock_%1").arg(QString::fromLatin1(QTest::currentDataTag()))));
}

void tst_TitleBarScreenshots::updateDialog_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("new_version") << 0;
    QTest::newRow("succeeded") << 1;
    QTest::newRow("latest") << 2;
}

// Only mode 0 gets release notes and the higher version 1.0.1.0. The other two modes run with
// empty notes and 1.0.0.1. The texts are set before the mode is shown.
void tst_TitleBarScreenshots::updateDialog()
{
    QFETCH(int, mode);
    UITitleUpdateVersion dlg;
    dlg.setVersionInfo(mode == 0 ? QStringLiteral("1. 作业辅导支持语音提问\n2. 修复了若干问题") : QString(),
                       mode == 0 ? QStringLiteral("1.0.1.0") : QStringLiteral("1.0.0.1"));
    dlg.showMode(mode);
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QVERIFY(saveShot(&dlg, QStringLiteral("update_%1").arg(QString::fromLatin1(QTest::currentDataTag()))));
}

void tst_TitleBarScreenshots::otherDialogs()
{
    UITitleUserInfo card;
    // Only two grades are filled in, so the picture also shows how the card looks when the service
    // leaves one out.
    card.setTutorTime({{"小学", "120", "30"}, {"高中", "60", "10"}});
    card.setUserInfo(true);
    card.show();
    QVERIFY(QTest::qWaitForWindowExposed(&card));
    QVERIFY(saveShot(&card, "user_card"));

    FeedbackDlg feedback;
    feedback.descriptionEdit()->setPlainText(QStringLiteral("上课时听不到老师的声音"));
    feedback.show();
    QVERIFY(QTest::qWaitForWindowExposed(&feedback));
    QVERIFY(saveShot(&feedback, "feedback"));

    auto* contact = new ContactDlg;
    contact->show();
    QVERIFY(QTest::qWaitForWindowExposed(contact));
    // Checked only after the window is exposed, since a style sheet takes effect on a widget by
    // the time it is shown. It depends on the sheet loaded in initTestCase().
    QVERIFY(!contact->backgroundImage().isNull()); // set by the style sheet
    QVERIFY(saveShot(contact, "contact"));
    // The pointer is not used after this, so the test holds whether or not the dialog deletes
    // itself on closing.
    contact->close();
}

QTEST_MAIN(tst_TitleBarScreenshots)
#include "tst_titlebar_screenshots.moc"
