#pragma once
// The one top-level window: the title bar as its menu widget over a stack of
// the login page and, after a login, the main window. It draws no system
// frame and offers its resize borders itself.

#include <QMainWindow>

class MainPage;
class QStackedWidget;
class UILogin;
class UIMainWindow;
class UITitleBar;

class UIWndManager : public QMainWindow {
public:
    explicit UIWndManager(QWidget* parent = nullptr);

    void onLoginSuccess();
    void onHideMainWnd(bool hide);
    void onSetTopHint();

    // The resize band: a Windows hit-test code (HTLEFT ... HTBOTTOMRIGHT) for a
    // point in window coordinates of a w x h window, or 0 inside the band.
    static int hitTest(int x, int y, int w, int h);
    // The same for a pointer position on the screen.
    int hitTestGlobal(const QPoint& globalPos) const;

    UITitleBar* titleBar() const { return m_titleBar; }
    UILogin* loginPage() const { return m_login; }
    // The page after a login, made by the first call (nullptr when its part
    // cannot be loaded).
    MainPage* mainPage();
    // The same as the class it is; only code that links that part can ask.
    UIMainWindow* mainWindow();
    QStackedWidget* stack() const { return m_stack; }

protected:
    void closeEvent(QCloseEvent* event) override;
    // Frameless: a press in the border band starts the window system's resize.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void initUi();
    // The title bar family's side of the window: its lock state and lock dialog.
    bool lockIsOn() const;
    void openUnlockBeforeQuit();

    UITitleBar* m_titleBar;
    UILogin* m_login;
    MainPage* m_mainPage = nullptr;
    QStackedWidget* m_stack;
};
