#pragma once
// The page after a login as the top-level window sees it. The page itself,
// with its tabs and rooms and what they bring along (the web engine, sound,
// live streaming, the echo socket), lives in a part of the client that is
// loaded when the first login needs it, so none of it holds back the login
// page. A program that links that part (the tests) has it from the start.

#include <QWidget>

class MainPage : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    using Factory = MainPage* (*)(QWidget* parent);
    // Makes the page, loading its part first when this program does not hold
    // it; nullptr (and a log line) when the part cannot be loaded.
    static MainPage* create(QWidget* parent);
    // Called by the part when it is loaded.
    static void setFactory(Factory factory);
    // The part's file beside the program.
    static QString modulePath();

    // Called once the page is shown after a login.
    virtual void start() = 0;

signals:
    void sigHideMainWnd(bool hide);
    void sigSetTopHint();
};
