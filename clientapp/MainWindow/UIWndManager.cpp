/*
 * Runs a frameless window that swaps a login page for the main page in one stack and supplies its
 * own edge resizing. The login page's success signal leads to onLoginSuccess, which has the main
 * page built if needed, makes it current and starts it. The mouse handlers turn a screen position
 * into a hit code, and that into a cursor shape or the edges for a system resize. A close is
 * refused while the title bar reports its lock as on.
 */
#include "MainWindow/UIWndManager.h"

#include "Login/UILogin.h"
#include "MainWindow/MainPage.h"
#include "Utils/Utils.h"

#include "TitleBar/UITitleBar.h"
#include "TitleBar/UITitleNoGames.h"

#include <QApplication>
#include <QCloseEvent>
#include <QIcon>
#include <QMouseEvent>
#include <QPixmap>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QWindow>

namespace {
// hitTest returns these as plain ints that match the Windows hit-test codes, so they must not be
// renumbered. HitNone stands for a point away from the borders.
enum HitCode {
    HitNone = 0,
    HitLeft = 10,
    HitRight = 11,
    HitTop = 12,
    HitTopLeft = 13,
    HitTopRight = 14,
    HitBottom = 15,
    HitBottomLeft = 16,
    HitBottomRight = 17,
};
// Compared with a strict less-than, so distances 0 to 3 count: on a 1440 wide window x = 3 hits
// the left border and x = 4 does not, while the right border starts at x = 1437.
constexpr int borderBand = 4;

Qt::Edges edgesOf(int code)
{
    switch (code) {
    case HitLeft: return Qt::LeftEdge;
    case HitRight: return Qt::RightEdge;
    case HitTop: return Qt::TopEdge;
    case HitTopLeft: return Qt::TopEdge | Qt::LeftEdge;
    case HitTopRight: return Qt::TopEdge | Qt::RightEdge;
    case HitBottom: return Qt::BottomEdge;
    case HitBottomLeft: return Qt::BottomEdge | Qt::LeftEdge;
    case HitBottomRight: return Qt::BottomEdge | Qt::RightEdge;
    default: return {};
    }
}

// Opposite corners share one diagonal cursor. HitNone ends in the arrow, which restores the cursor
// once the pointer leaves the border.
Qt::CursorShape cursorOf(int code)
{
    switch (code) {
    case HitLeft:
    case HitRight: return Qt::SizeHorCursor;
    case HitTop:
    case HitBottom: return Qt::SizeVerCursor;
    case HitTopLeft:
    case HitBottomRight: return Qt::SizeFDiagCursor;
    case HitTopRight:
    case HitBottomLeft: return Qt::SizeBDiagCursor;
    default: return Qt::ArrowCursor;
    }
}
} // namespace

UIWndManager::UIWndManager(QWidget* parent)
    : QMainWindow(parent)
{
    initUi();
}

void UIWndManager::initUi()
{
    resize(1440, 792);
    // From a pixmap: an icon made from a file name first looks the file up in
    // the MIME database, which the start-up has no other use for.
    setWindowIcon(QIcon(QPixmap(QStringLiteral(":/mainwindow/main_logo"))));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowMaximizeButtonHint);
    setAttribute(Qt::WA_MouseTracking);
    // Without tracking, move events arrive only while a button is down, and mouseMoveEvent sets
    // the cursor only when none is.
    setMouseTracking(true);
    setAttribute(Qt::WA_DeleteOnClose);

    // Each page is made inside the widget that will hold it: moving a built
    // page to another parent restyles all of it again.
    auto* central = new QWidget(this);
    m_titleBar = new UITitleBar(this);
    setMenuWidget(m_titleBar);
    m_stack = new QStackedWidget(central);
    m_login = new UILogin(m_stack);
    m_stack->addWidget(m_login);
    m_stack->setCurrentWidget(m_login);

    auto* layout = new QVBoxLayout(central);
    layout->addWidget(m_stack);
    // Leaves a 2-pixel strip at the left, right and bottom that the pages do not cover, so presses
    // there can reach this window's resize handling.
    layout->setContentsMargins(2, 0, 2, 2);
    setCentralWidget(central);

    connect(m_login, &UILogin::sigLoginSuccess, this, &UIWndManager::onLoginSuccess);
}

MainPage* UIWndManager::mainPage()
{
    // Built on first use, after the login page is on screen: nothing of it is
    // seen before a login, and building it would hold back the first window.
    if (!m_mainPage) {
        // When this yields null the field stays null, so the next call tries again; onLoginSuccess
        // then leaves the login page on screen.
        m_mainPage = MainPage::create(m_stack);
        if (!m_mainPage)
            return nullptr;
        m_stack->addWidget(m_mainPage);
        connect(m_mainPage, &MainPage::sigHideMainWnd, this, &UIWndManager::onHideMainWnd);
        connect(m_mainPage, &MainPage::sigSetTopHint, this, &UIWndManager::onSetTopHint);
    }
    return m_mainPage;
}

void UIWndManager::onLoginSuccess()
{
    MainPage* page = mainPage();
    if (!page)
        return;
    m_stack->setCurrentWidget(page);
    page->start();
    m_titleBar->afterLogin();
    // Element 0 is the program itself, hence the size check before reading element 1.
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() >= 2
        && (arguments.at(1) == QLatin1String("loginSelectUpdate")
            || arguments.at(1) == QLatin1String("handleSelectUpdate")))
        m_titleBar->showUpdateSucceeded(Utils::getVersion());
}

void UIWndManager::onHideMainWnd(bool hide)
{
    if (hide)
        this->hide();
    else
        show();
}

// Raises the window without keeping it on top: the flag is set, the window shown, and the old
// flags put back. setWindowFlags hides a window, so each change needs its own show().
void UIWndManager::onSetTopHint()
{
    const Qt::WindowFlags flags = windowFlags();
    setWindowFlags(flags | Qt::WindowStaysOnTopHint);
    show();
    setWindowFlags(flags);
    show();
}

// Sides are tested first, then top and bottom turn a side into a corner. In a 1440 x 792 window
// the point (2, 790) is first HitLeft, then, 2 pixels from the bottom, HitBottomLeft.
int UIWndManager::hitTest(int x, int y, int w, int h)
{
    int code = HitNone;
    if (qAbs(x) < borderBand)
        code = HitLeft;
    if (qAbs(w - x) < borderBand)
        code = HitRight;
    if (qAbs(y) < borderBand)
        code = code == HitLeft ? HitTopLeft : code == HitRight ? HitTopRight : HitTop;
    if (qAbs(h - y) < borderBand)
        code = (code == HitLeft || code == HitTopLeft)    ? HitBottomLeft
            : (code == HitRight || code == HitTopRight) ? HitBottomRight
                                                          : HitBottom;
    return code;
}

int UIWndManager::hitTestGlobal(const QPoint& globalPos) const
{
    const QPoint local = globalPos - frameGeometry().topLeft();
    return hitTest(local.x(), local.y(), width(), height());
}

void UIWndManager::mousePressEvent(QMouseEvent* event)
{
    const int code = hitTestGlobal(event->globalPos());
    // windowHandle() is null until the native window exists. Once the window system has taken over
    // the drag, the press must not reach the base class as well.
    if (event->button() == Qt::LeftButton && code != HitNone && windowHandle()) {
        windowHandle()->startSystemResize(edgesOf(code));
        return;
    }
    QMainWindow::mousePressEvent(event);
}

void UIWndManager::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() == Qt::NoButton)
        setCursor(cursorOf(hitTestGlobal(event->globalPos())));
    QMainWindow::mouseMoveEvent(event);
}

bool UIWndManager::lockIsOn() const
{
    return m_titleBar->lockState() == UITitleBar::Locked;
}

void UIWndManager::openUnlockBeforeQuit()
{
    m_titleBar->noGamesDialog()->showPage(PageUnlockQuit);
}

void UIWndManager::closeEvent(QCloseEvent* event)
{
    Utils::setEyeCare(false);
    // Ignoring the event keeps the window alive; accepting it would also delete the object,
    // because WA_DeleteOnClose is set.
    if (lockIsOn()) {
        openUnlockBeforeQuit();
        event->ignore();
        return;
    }
    event->accept();
}
