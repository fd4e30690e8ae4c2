#pragma once
// Shared set-up of the homework tab tests: the demo service on 127.0.0.1 with
// an application folder pointing at it, the demo account's session values,
// an answerer for the modal message boxes, photo files of exact sizes, and
// steps that walk the tab from page to page as a student does.

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <memory>

#include "ClientTestEnv.h"
#include "DemoService.h"
#include "MainWindow/HomeWorkTime/UICounselingMethodPage.h"
#include "MainWindow/HomeWorkTime/UIGradeSelectPage.h"
#include "MainWindow/HomeWorkTime/UIHomeWorkTime.h"
#include "MainWindow/HomeWorkTime/UISubjectSelectPage.h"
#include "StandinHttpServer.h"
#include "Utils/Session.h"
#include "widgets/DialogMessage.h"

#include <QButtonGroup>

namespace homeworktest {

class Fixture {
public:
    Fixture()
    {
        if (!server.listen())
            qFatal("stand-in service does not listen");
        standin::installDemoService(server);
        env = std::make_unique<standin::ClientTestEnv>(server.baseUrl());
        currentUserName = QStringLiteral("demo");
        currentUserPwdHash = standin::demoCredential(QStringLiteral("demo123"));
    }
    ~Fixture() { DialogMessage::setModalHook({}); }

    // Every message box is answered at once with `result`; its text is kept.
    void answerBoxes(int result = 1)
    {
        boxes.clear();
        DialogMessage::setModalHook([this, result](DialogMessage* box) {
            boxes << box->text();
            box->done(result);
        });
    }

    standin::StandinHttpServer server;
    std::unique_ptr<standin::ClientTestEnv> env;
    QStringList boxes;
};

// A JPEG (or PNG) picture padded with trailing bytes to exactly `bytes` bytes;
// decoders stop at the picture's end, so it still reads as the picture.
inline bool writePhoto(const QString& path, qint64 bytes, const char* format = "JPG")
{
    QImage image(320, 240, QImage::Format_RGB32);
    image.fill(QColor(QStringLiteral("#5b8fd6")));
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, format))
        return false;
    if (bytes > data.size())
        data.append(QByteArray(int(bytes - data.size()), '\0'));
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

inline bool hasPicture(const QLabel* label)
{
    return !label->pixmap(Qt::ReturnByValue).isNull();
}

// ---- Walking the tab as a student -------------------------------------------------

inline void chooseHelp(UIHomeWorkTime& tab, HomePageType type)
{
    UICoachButton* card = tab.counselingPage()->card(type);
    QTest::mousePress(card, Qt::LeftButton);
    QTest::mouseRelease(card, Qt::LeftButton);
}

// Clicks a grade and waits for the subject page (false when it does not come).
inline bool chooseGrade(UIHomeWorkTime& tab, GradeType grade)
{
    tab.gradePage()->buttons()->button(grade)->click();
    return QTest::qWaitFor([&] { return tab.state() == 3; }, 5000);
}

// Asks in a subject and waits for the details page.
inline bool chooseSubject(UIHomeWorkTime& tab, SubjectType subject)
{
    tab.subjectPage()->tile(subject)->questionButton()->click();
    return QTest::qWaitFor([&] { return tab.state() == 4; }, 5000);
}

// From page 1 to the details page of the given choice.
inline bool walkToDetails(UIHomeWorkTime& tab, HomePageType help, GradeType grade, SubjectType subject)
{
    chooseHelp(tab, help);
    return tab.state() == 2 && chooseGrade(tab, grade) && chooseSubject(tab, subject);
}

} // namespace homeworktest
