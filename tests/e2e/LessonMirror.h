#pragma once
// The full-time tutor tab once more, off screen in the suite's own process,
// logged in as the same student at the same stand-in service as the client:
// its lesson page lists the same lessons, so it tells where the client's
// page has a lesson's controls and how they look once they are there. Only
// the client's page is ever clicked.

#include <QPoint>
#include <QSize>
#include <QString>
#include <memory>

#include "ClientTestEnv.h"
#include "ScreenMarks.h"

class QPushButton;
class UIFullTimeTutor;

class LessonMirror {
public:
    // `origin`: where the tab sits in the client's top-level window.
    LessonMirror(const QString& serviceUrl, const QSize& tabSize, const QPoint& origin);
    ~LessonMirror();

    // Logs the student in and shows the first page of lessons; false when either does not come.
    bool open(int ms);
    // The first lesson's enter-classroom control once its countdown has run
    // out (a lesson in class now); null when none comes within `ms`.
    QPushButton* enterButton(int ms);
    // The id of that lesson.
    QString liveLessonId() const;

    QPoint at(QWidget* widget) const { return m_place.at(widget); }
    screenmarks::Mark mark(QWidget* widget) const { return m_place.mark(widget); }

private:
    standin::ClientTestEnv m_env;
    std::unique_ptr<UIFullTimeTutor> m_tab;
    screenmarks::OffscreenPage m_place;
};
