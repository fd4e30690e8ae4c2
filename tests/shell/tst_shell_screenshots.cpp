// The login page and the logged-in main window as the client draws them, with
// the application style sheet, as PNGs for a person to look at:
// <build>/screenshots/shell-*.png.
#include "ClientTestEnv.h"
#include "DemoService.h"
#include "Screenshots.h"
#include "StandinEchoServer.h"
#include "StandinHttpServer.h"

#include "Login/SecretStore.h"
#include "Login/UILogin.h"
#include "MainWindow/UIMainWindow.h"
#include "MainWindow/UIStatusBar.h"
#include "MainWindow/UIToolControl.h"
#include "MainWindow/UIWndManager.h"
#include "MainWindow/HomeWorkTime/UIHomeWorkTime.h"
#include "Utils/Utils.h"
#include "widgets/WidgetStyle.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QtTest>

using namespace standin;

namespace {
class NoStore : public SecretStore {
public:
    void write(const QString&, const QString&, QObject*, WriteDone done) override { done(false); }
    void read(const QString&, QObject*, ReadDone done) override { done(false, QString()); }
    void remove(const QString&) override {}
};
} // namespace

class tst_ShellScreenshots : public QObject {
    Q_OBJECT
private slots:
    void loginAndMainWindow();
};

void tst_ShellScreenshots::loginAndMainWindow()
{
    StandinHttpServer http;
    StandinEchoServer echo;
    QVERIFY(echo.listen());
    QVERIFY(http.listen());
    DemoOptions demo;
    demo.echoPort = echo.port();
    installDemoService(http, demo);
    ClientTestEnv env(http.baseUrl());
    NoStore store;
    SecretStore::setInstance(&store);
    widgets::installFontSubstitutions();
    qApp->setStyleSheet(Utils::loadStyleSheets(":/qss/Resources/Skins/stylesheet.ini") + widgets::commonStyleSheet());

    auto* window = new UIWndManager;
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    UILoginModule* form = window->loginPage()->form();
    form->nameEdit()->setText("demo");
    form->passWordEdit()->setText("demo123");
    // Pictures for people: the page gets a moment for its animations and
    // pictures, which report nothing; no assertion reads them.
    QTest::qWait(300);
    // The background is decoded on another thread while the window is built.
    QTRY_VERIFY_WITH_TIMEOUT(!window->loginPage()->backgroundImage().isNull(), 5000);
    QVERIFY(window->grab().save(screenshots::outDir() + "/shell-login.png"));

    form->loginButton()->click();
    QTRY_COMPARE_WITH_TIMEOUT(window->stack()->currentWidget(), window->mainWindow(), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(window->mainWindow()->statusBar()->statusLabel()->text(),
                              QStringLiteral("通讯服务器连接成功"), 5000);
    // A waiting question on the full-time tutor tab shows the docking panel.
    window->mainWindow()->toolControl()->clickItem(3);
    SubmitQuestionInf question;
    question.start_time = int(QDateTime::currentSecsSinceEpoch()) - 75;
    question.estimation_time = 12;
    question.similar = question.similar_course = question.peak_period = "true";
    emit window->mainWindow()->homeWorkTime()->sigQuestionInf(true, question);
    QTest::qWait(1500); // as above, with the waiting panel's first seconds
    QVERIFY(window->grab().save(screenshots::outDir() + "/shell-main-window.png"));
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    delete window;
    SecretStore::setInstance(nullptr);
}

QTEST_MAIN(tst_ShellScreenshots)
#include "tst_shell_screenshots.moc"
