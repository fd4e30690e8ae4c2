#pragma once
// The homework tab once more, off screen in the suite's own process and fed by
// a demo service of its own with the same data, walked one step ahead of the
// client's: it tells where the student clicks in the client's window and how
// the client's page looks once it has arrived. The client's own tab is only
// ever driven from outside.

#include <QList>
#include <QPoint>
#include <QSize>
#include <QString>
#include <memory>

#include "HomeworkFixture.h"
#include "ScreenMarks.h"

class QWidget;

class HomeworkMirror {
public:
    // `origin`: where the tab sits in the client's top-level window.
    HomeworkMirror(const QSize& tabSize, const QPoint& origin);
    ~HomeworkMirror();

    UIHomeWorkTime& tab() { return *m_tab; }
    bool waitForPage(int page, int ms = 10000);

    // The centre of `widget` in the client's top-level window.
    QPoint at(QWidget* widget) const;
    // The region of `widget` in the client's top-level window, as the mirror shows it now.
    screenmarks::Mark mark(QWidget* widget) const;
    // A region of the client's top-level window, as the mirror's tab shows it there now.
    screenmarks::Mark mark(const QRect& inWindow) const;

    // The message boxes the mirror answered with their OK buttons since the
    // last call, in order: each box's size and its OK button's centre in it,
    // where the client's boxes will have them.
    struct Box {
        QSize size;
        QPoint ok;
    };
    QList<Box> takeBoxes();

    // A button of the tab's title bar ("backButton", "homePageButton").
    QWidget* titleButton(const char* name) const;

private:
    homeworktest::Fixture m_fx;
    std::unique_ptr<UIHomeWorkTime> m_tab;
    screenmarks::OffscreenPage m_place;
    QList<Box> m_boxes;
};
