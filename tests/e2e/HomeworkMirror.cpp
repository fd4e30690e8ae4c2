/*
 * Runs a hidden homework tab that the test drives itself, and turns its widgets into click points
 * and expected pictures, while a hook answers its message boxes and queues their geometry until
 * takeBoxes() empties the list.
 */
#include "HomeworkMirror.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include "MainWindow/HomeWorkTime/UIHomeWorkTitleBar.h"

HomeworkMirror::HomeworkMirror(const QSize& tabSize, const QPoint& origin)
    : m_tab(std::make_unique<UIHomeWorkTime>()), m_place{m_tab.get(), origin}
{
    // Every box is read for its layout, then taken as the student's yes.
    DialogMessage::setModalHook([this](DialogMessage* box) {
        // Size and button centre are read while the box is still open; done() then ends it.
        m_boxes << Box{box->size(), box->okButton()->mapTo(box, box->okButton()->rect().center())};
        box->done(1);
    });
    m_tab->setAttribute(Qt::WA_DontShowOnScreen);
    m_tab->resize(tabSize);
    m_tab->show();
    m_tab->refresh(2);
}

HomeworkMirror::~HomeworkMirror()
{
    // Members are destroyed in reverse order, so without this reset m_boxes would be gone before
    // the tab.
    m_tab.reset();
}

bool HomeworkMirror::waitForPage(int page, int ms)
{
    return QTest::qWaitFor([&] { return m_tab->state() == page; }, ms);
}

QPoint HomeworkMirror::at(QWidget* widget) const
{
    return m_place.at(widget);
}

screenmarks::Mark HomeworkMirror::mark(QWidget* widget) const
{
    return m_place.mark(widget);
}

screenmarks::Mark HomeworkMirror::mark(const QRect& inWindow) const
{
    return m_place.mark(inWindow);
}

QList<HomeworkMirror::Box> HomeworkMirror::takeBoxes()
{
    QList<Box> boxes;
    boxes.swap(m_boxes);
    return boxes;
}

QWidget* HomeworkMirror::titleButton(const char* name) const
{
    return m_tab->titleBar()->findChild<QPushButton*>(QLatin1String(name));
}
