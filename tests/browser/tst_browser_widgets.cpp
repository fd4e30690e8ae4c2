// Pagora's window, view and handler in process, on the stand-in's test pages.

#include "BrowserPages.h"
#include "QCefClientApp.h"
#include "QCefWebView.h"
#include "QtCef3Demo.h"
#include "QtToolbarWid.h"
#include "StandinHttpServer.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QWebEnginePage>

#include <memory>

using standin::StandinHttpServer;

namespace {

// The upper limit for waits on the engine. The waiting macros poll and go on as soon as the
// condition holds, so a large value costs time only on failure.
const int kLoadTimeoutMs = 30000;

// Collects the entries in menu order; separators carry no label and are left out.
QStringList labelsOf(QMenu* menu)
{
    QStringList labels;
    for (QAction* action : menu->actions()) {
        if (!action->isSeparator())
            labels << action->text();
    }
    return labels;
}

} // namespace

// The tests share one local page server, while each builds its own view or window as a local
// object that is gone when the test returns.
class tst_BrowserWidgets : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void browserIsCreatedOnceAtAUsableSize();
    void resizeWhileCreatingIsAppliedOnce();
    void emptyAddressLoadsNothing();
    void windowFollowsThePage();
    void topmostForFiveSeconds();
    void contextMenuLabels();

private:
    QMenu* rightClick(QCefBrowser* browser, const QPoint& pos);

    StandinHttpServer m_server;
};

void tst_BrowserWidgets::initTestCase()
{
    standin::installBrowserPages(m_server);
    QVERIFY(m_server.listen());
}

void tst_BrowserWidgets::cleanupTestCase()
{
    // Runs after the views of all tests are destroyed and while the QApplication of main() still
    // exists.
    QCefClientApp::releaseProfile();
}

void tst_BrowserWidgets::browserIsCreatedOnceAtAUsableSize()
{
    QWidget container;
    container.resize(400, 300);
    auto* view = new QCefWebView(m_server.baseUrl() + "/browser/client.html", &container);
    // An empty size must hold back the creation of the browser, even once the container is shown.
    view->setGeometry(0, 0, 0, 0);

    // Calls made before a browser exists must do no harm, and an empty address must not replace
    // the one given to the constructor.
    view->back(); // nothing to go back with yet
    view->setUrl(QUrl());
    QCOMPARE(view->url(), QUrl(m_server.baseUrl() + "/browser/client.html"));

    container.show();
    QVERIFY(QTest::qWaitForWindowExposed(&container));
    QCOMPARE(view->browserState(), QCefWebView::None);
    QVERIFY(!view->browser());

    // Connected before the resize that starts the creation, so that no signal is missed.
    QSignalSpy finished(view, &QCefWebView::loadFinished);
    view->resize(300, 200);
    // The first usable size starts the creation at once, but it completes only later, through the
    // event loop.
    QCOMPARE(view->browserState(), QCefWebView::Creating);
    QTRY_COMPARE_WITH_TIMEOUT(view->browserState(), QCefWebView::Created, kLoadTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(finished.count() >= 1, kLoadTimeoutMs);

    view->hide();
    view->show();
    view->resize(320, 220);
    // Hiding, showing and resizing must neither add a second browser nor replace the geometry
    // rule: the browser fills the view from (0, 0).
    QCOMPARE(view->findChildren<QCefBrowser*>().size(), 1);
    QCOMPARE(view->browser()->geometry(), QRect(0, 0, 320, 220));
    // A direct request for another browser is refused with false.
    QVERIFY(!view->createBrowser(QSize(100, 100)));
}

void tst_BrowserWidgets::resizeWhileCreatingIsAppliedOnce()
{
    QWidget container;
    container.resize(500, 400);
    auto* view = new QCefWebView(m_server.baseUrl() + "/browser/client.html", &container);
    view->setGeometry(0, 0, 200, 100);
    container.show();
    QCOMPARE(view->browserState(), QCefWebView::Creating);
    // Both sizes arrive while the browser is still being created; once it exists it must have the
    // last one, 350 x 250, not the 200 x 100 it began with.
    view->resize(250, 150);
    view->resize(350, 250);
    QTRY_COMPARE_WITH_TIMEOUT(view->browserState(), QCefWebView::Created, kLoadTimeoutMs);
    QCOMPARE(view->browser()->size(), QSize(350, 250));
    view->resize(360, 260);
    // With the browser in place a resize reaches it directly, so no waiting is needed.
    QCOMPARE(view->browser()->size(), QSize(360, 260));
}

void tst_BrowserWidgets::emptyAddressLoadsNothing()
{
    // The braces matter: with QString() in parentheses the line would declare a function.
    QCefWebView view(QString{});
    QSignalSpy started(&view, &QCefWebView::loadStarted);
    QSignalSpy finished(&view, &QCefWebView::loadFinished);
    view.resize(200, 100);
    view.show();
    QTRY_COMPARE_WITH_TIMEOUT(view.browserState(), QCefWebView::Created, kLoadTimeoutMs);
    QVERIFY(!view.loadUrl(QUrl()));
    // That nothing happens can only be checked by giving the event loop time in which it could.
    QTest::qWait(300); // no load starts within this time
    QCOMPARE(started.count(), 0);
    QCOMPARE(finished.count(), 0);
}

void tst_BrowserWidgets::windowFollowsThePage()
{
    QtCef3Demo window("alice", "secret", m_server.baseUrl() + "/browser/client.html");
    QtToolbarWid* toolbar = window.toolbar();
    QCOMPARE(window.windowTitle(), QStringLiteral("Kobalu"));
    // Both buttons start enabled; the history of the first loaded page then disables them, as
    // checked below.
    QVERIFY(toolbar->backButton()->isEnabled());
    QVERIFY(toolbar->forwardButton()->isEnabled());
    QCOMPARE(toolbar->backButton()->toolTip(), QStringLiteral("后退"));
    QCOMPARE(toolbar->refreshButton()->toolTip(), QStringLiteral("刷新"));

    QCefWebView* view = window.view();
    QSignalSpy finished(view, &QCefWebView::loadFinished);
    QSignalSpy address(view, &QCefWebView::urlChanged);
    QTRY_VERIFY_WITH_TIMEOUT(finished.count() >= 1, kLoadTimeoutMs);
    // The title is waited for separately, as it need not arrive together with the end of the load.
    QTRY_COMPARE_WITH_TIMEOUT(window.windowTitle(), QStringLiteral("Kobalu stand-in"), kLoadTimeoutMs);
    QVERIFY(!toolbar->backButton()->isEnabled());
    QVERIFY(!toolbar->forwardButton()->isEnabled());

    // A link the user clicks (the engine skips pages left without a user's action
    // when it goes back), then back through the toolbar.
    finished.clear();
    // The page must have been painted once to take input; the engine reports
    // no first paint.
    QTest::qWait(300);
    // The web view may pass its input to an inner widget, its focus proxy. Mouse events go there,
    // or to the browser itself when there is none.
    QWidget* input = view->browser()->focusProxy() ? view->browser()->focusProxy() : view->browser();
    // The point must lie on the link in client.html, so it depends on the layout of that page.
    QTest::mouseClick(input, Qt::LeftButton, Qt::NoModifier, QPoint(40, 140));
    QTRY_VERIFY_WITH_TIMEOUT(finished.count() >= 1, kLoadTimeoutMs);
    QCOMPARE(view->mainFrameUrl().query(), QStringLiteral("step=link"));
    QVERIFY(!address.isEmpty());
    // The last urlChanged signal must carry the address of the page now shown.
    QCOMPARE(address.last().first().toUrl().query(), QStringLiteral("step=link"));
    QVERIFY(toolbar->backButton()->isEnabled());
    QVERIFY(!toolbar->forwardButton()->isEnabled());

    finished.clear();
    QTest::mouseClick(toolbar->backButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(finished.count() >= 1, kLoadTimeoutMs);
    // An empty query tells the start page from the linked one, which has step=link.
    QCOMPARE(view->mainFrameUrl().query(), QString());
    QTRY_VERIFY_WITH_TIMEOUT(toolbar->forwardButton()->isEnabled(), kLoadTimeoutMs);
    QVERIFY(!toolbar->backButton()->isEnabled());

    // A popup asking for a script or local address is not followed.
    view->onNewPage("javascript:alert(1)");
    view->onNewPage("file:///etc/hostname");
    view->onNewPage("");
    // Neither of these addresses, nor the empty one, may change what the view holds.
    QCOMPARE(view->url(), QUrl(m_server.baseUrl() + "/browser/client.html"));
}

void tst_BrowserWidgets::topmostForFiveSeconds()
{
    QElapsedTimer clock;
    // Started before the window is built, so the measured time includes the whole topmost period.
    clock.start();
    QtCef3Demo window("", "", QString{});
    QVERIFY(window.isVisible());
    QVERIFY(window.windowFlags() & Qt::WindowStaysOnTopHint);
    QTRY_VERIFY_WITH_TIMEOUT(!(window.windowFlags() & Qt::WindowStaysOnTopHint), 10000);
    // Allows the timer to fire up to 250 ms early.
    QVERIFY2(clock.elapsed() >= QtCef3Demo::kTopmostMs - 250, qPrintable(QString::number(clock.elapsed())));
    // The flag has to leave the native window too, not just the widget.
    QVERIFY(!(window.windowHandle()->flags() & Qt::WindowStaysOnTopHint));
    // Changing window flags on a QWidget hides it, so the window must have been shown again.
    QVERIFY(window.isVisible());
}

// Right-clicks at pos and polls up to ten seconds for the menu, which opens only after the engine
// has handled the click. Returns null on timeout. The caller must close the menu before the next
// call, or that call would find the old one.
QMenu* tst_BrowserWidgets::rightClick(QCefBrowser* browser, const QPoint& pos)
{
    QWidget* target = browser->focusProxy() ? browser->focusProxy() : browser;
    QTest::mouseClick(target, Qt::RightButton, Qt::NoModifier, pos);
    QMenu* menu = nullptr;
    const bool shown = QTest::qWaitFor([&]() {
        menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        return menu != nullptr;
    }, 10000);
    return shown ? menu : nullptr;
}

void tst_BrowserWidgets::contextMenuLabels()
{
    QCefWebView view(m_server.baseUrl() + "/browser/client.html");
    view.resize(600, 400);
    QSignalSpy finished(&view, &QCefWebView::loadFinished);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QTRY_VERIFY_WITH_TIMEOUT(finished.count() >= 1, kLoadTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(view.browser() != nullptr, kLoadTimeoutMs);
    // The page must have been painted once to take input; the engine reports
    // no first paint.
    QTest::qWait(300);

    // This point must hit plain page background and the later one, (60, 240), an input field,
    // because the menu depends on what lies under the pointer.
    QMenu* pageMenu = rightClick(view.browser(), QPoint(400, 50));
    QVERIFY(pageMenu);
    const QStringList pageLabels = labelsOf(pageMenu);
    // Only the presence of these labels is required; further entries do not fail the test.
    for (const char* label : {"后退", "前进", "刷新", "查看源代码"})
        QVERIFY2(pageLabels.contains(QString::fromUtf8(label)), qPrintable(pageLabels.join('|')));
    pageMenu->close();
    QTRY_VERIFY(!QApplication::activePopupWidget());

    QMenu* fieldMenu = rightClick(view.browser(), QPoint(60, 240));
    QVERIFY(fieldMenu);
    const QStringList fieldLabels = labelsOf(fieldMenu);
    for (const char* label : {"撤销", "重做", "剪切", "复制", "粘贴", "全选"})
        QVERIFY2(fieldLabels.contains(QString::fromUtf8(label)), qPrintable(fieldLabels.join('|')));
    // Redo must read 重做, never 重复, which means repeat.
    QVERIFY(!fieldLabels.contains(QStringLiteral("重复")));
    fieldMenu->close();
}

int main(int argc, char** argv)
{
    // Qt WebEngine needs shared OpenGL contexts, and this attribute takes effect only if set
    // before the application is constructed, hence a main() of its own.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    tst_BrowserWidgets test;
    // The result is the number of failed tests, so the exit code is zero only when all pass.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_browser_widgets.moc"
