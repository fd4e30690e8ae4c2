// Course and answer videos from the homework pages in the real Cinaro, played
// from the demo service's clips: the address the player plays (its argument
// lists are checked with a recording stand-in in tst_homework_flow), the cover
// dialog while it runs (it takes the clicks and shows nothing, also where no
// compositing manager gives windows a see-through background), no second
// start from another tile meanwhile, and the cover gone and the tile's play
// icon back once the player has ended.
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
// The test ends a player it finds by its executable, as another program would.
#include <sys/types.h>

#include "ChildPrograms.h"
#include "ClipFeed.h"
#include "HomeworkFixture.h"
#include "MainWindow/HomeWorkTime/IssueAnswersItem.h"
#include "MainWindow/HomeWorkTime/UIHomeWorkTitleBar.h"
#include "MainWindow/HomeWorkTime/UIRelatedCoursesPage.h"
#include "MainWindow/HomeWorkTime/UISimilarIssueDetail.h"
#include "MainWindow/HomeWorkTime/UISimilarIssuesPage.h"
#include "MainWindow/HomeWorkTime/UIVideoCoursesItem.h"
#include "MainWindow/HomeWorkTime/UIWaitPage.h"
#include "ScreenMarks.h"

using namespace homeworktest;
using standin::ClipNames;

namespace {

const QString kCinaro = QStringLiteral(KOBALU_APP_DIR "/Cinaro");

// What was seen while the player ran, before it was ended.
struct WhilePlaying {
    bool ran = false;
    bool covered = false;
    bool pauseShown = false;
    int addressRequests = -1;
    bool pageShows = false;
    int stateAfterClick = 0;
};

// Where the cover stands, the screen shows the page as the page draws itself.
bool coverShowsNothing(QWidget* page, QDialog* cover)
{
    const QRect area = cover->geometry().intersected(QRect(page->mapToGlobal(QPoint(0, 0)), page->size()));
    if (area.isEmpty())
        return false;
    // The player's window may stand over the page; the student brings the
    // client forward, which brings its cover too, were it on the screen.
    page->window()->raise();
    cover->raise();
    return QTest::qWaitFor([&] {
        const QImage screen = QGuiApplication::primaryScreen()
                                  ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                                  .toImage();
        const QImage drawn = page->grab(QRect(page->mapFromGlobal(area.topLeft()), area.size())).toImage();
        return screenmarks::differingShare(screen, drawn) < 0.02;
    }, 5000);
}

// The clips the player fetched, in order, each once.
QStringList fetchedClips(const standin::StandinHttpServer& server)
{
    QStringList clips;
    for (const standin::HttpRequest& r : server.requests()) {
        const QString path = QString::fromUtf8(r.path);
        if (path.startsWith("/clips/") && !clips.contains(path.mid(7)))
            clips << path.mid(7);
    }
    return clips;
}

} // namespace

class tst_HomeworkVideo : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void courseVideo();
    void answerVideo();

private:
    // Waits (inside the cover's event loop) until the player fetches `clip`,
    // notes what is seen, lets `meanwhile` act, then ends the player.
    void endPlayerOnce(const QString& clip, UIHomeWorkTime& tab, UIVideoCoursesItem* tile,
                       std::function<void()> meanwhile);

    QTemporaryDir m_clips;
    QTemporaryDir m_playerDir;
    std::unique_ptr<Fixture> m_fx;
    QTimer m_poll;
    WhilePlaying m_seen;
    QString m_cinaro; // the copy in the client's folder
};

void tst_HomeworkVideo::initTestCase()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        QSKIP("needs an X server (run under xvfb-run)");
    QVERIFY(QFileInfo(kCinaro).isExecutable());
    QVERIFY2(standin::makeClips(m_clips.path(), 8), "ffmpeg could not make the clips");
    // The player keeps its settings apart and plays without a sound device.
    qputenv("CINARO_APP_DIR", QFile::encodeName(m_playerDir.path()));
    qputenv("CINARO_VLC_ARGS", "--aout=dummy --avcodec-hw=none --no-video-title-show");
}

void tst_HomeworkVideo::init()
{
    m_fx = std::make_unique<Fixture>();
    // The client starts Cinaro from its application folder and counts only a
    // player whose program lies there: a copy, as an installation has it.
    m_cinaro = childprograms::copyProgram(kCinaro, m_fx->env->dir(), QStringLiteral("Cinaro"));
    QVERIFY(!m_cinaro.isEmpty());
    standin::installClipFeed(m_fx->server, m_clips.path());
    m_seen = WhilePlaying();
}

void tst_HomeworkVideo::cleanup()
{
    m_poll.stop();
    m_poll.disconnect();
    for (qint64 pid : childprograms::pidsOfExecutable(m_cinaro))
        ::kill(pid_t(pid), SIGKILL);
    m_fx.reset();
}

void tst_HomeworkVideo::endPlayerOnce(const QString& clip, UIHomeWorkTime& tab, UIVideoCoursesItem* tile,
                                      std::function<void()> meanwhile)
{
    const QByteArray path = standin::clipUrlPrefix() + clip.toUtf8();
    connect(&m_poll, &QTimer::timeout, this, [=, &tab] {
        const QList<qint64> pids = childprograms::pidsOfExecutable(m_cinaro);
        if (pids.isEmpty() || m_fx->server.requestsTo(path).isEmpty())
            return;
        m_poll.stop();
        m_seen.covered = tab.coverDialog() && QApplication::activeModalWidget() == tab.coverDialog();
        m_seen.pauseShown = !tile->showsPlayIcon();
        if (tab.coverDialog())
            m_seen.pageShows = coverShowsNothing(&tab, tab.coverDialog());
        // The student clicks "back" beside the player: the cover takes it.
        QPushButton* back = tab.titleBar()->backButton();
        QTest::mouseClick(tab.windowHandle(), Qt::LeftButton, {}, back->mapTo(&tab, back->rect().center()));
        m_seen.stateAfterClick = tab.state();
        m_seen.ran = true;
        meanwhile();
        // The student closes the player.
        ::kill(pid_t(pids.first()), SIGTERM);
    });
    m_poll.start(100);
    // Ends the cover should the player's end never close it.
    QTimer::singleShot(40000, this, [] {
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
}

void tst_HomeworkVideo::courseVideo()
{
    UIHomeWorkTime tab;
    tab.resize(1280, 700);
    tab.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tab));
    tab.refresh(2);
    QTRY_COMPARE(tab.state(), 5);
    tab.waitPage()->viewRelatedCourses();
    QTRY_COMPARE(tab.state(), 8);
    const QList<UIVideoCoursesItem*> tiles = tab.relatedCoursesPage()->tiles();
    UIVideoCoursesItem* tile = tiles.at(2);
    UIVideoCoursesItem* other = tiles.at(4);
    endPlayerOnce(ClipNames::hd(), tab, tile, [&] {
        // Another tile while the player runs: no second player, not even its addresses.
        QTest::mousePress(other->coverLabel(), Qt::LeftButton);
        m_seen.addressRequests = m_fx->server.requestsTo("/demo/videos/5.json").size();
    });
    QTest::mousePress(tile->playButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(m_seen.ran && !tab.coverDialog(), 45000);

    // The list form: the player starts with the current address, high definition.
    QCOMPARE(fetchedClips(m_fx->server), QStringList{ClipNames::hd()});
    QVERIFY(m_seen.covered);
    QVERIFY(m_seen.pageShows);
    QCOMPARE(m_seen.stateAfterClick, 8);
    QVERIFY(m_seen.pauseShown);
    QCOMPARE(m_seen.addressRequests, 0);
    QVERIFY(!QApplication::activeModalWidget());
    QTRY_VERIFY(tile->showsPlayIcon());
    QVERIFY(other->showsPlayIcon());
}

void tst_HomeworkVideo::answerVideo()
{
    UIHomeWorkTime tab;
    tab.refresh(2);
    QTRY_COMPARE(tab.state(), 5);
    tab.waitPage()->viewSimilarIssues();
    QTRY_COMPARE(tab.state(), 7);
    QTest::mouseClick(tab.similarIssuesPage()->entries().first(), Qt::LeftButton);
    QTRY_COMPARE(tab.state(), 9);
    UIVideoCoursesItem* tile = tab.issueDetailPage()->frame()->findChild<UIVideoCoursesItem*>();
    QVERIFY(tile);
    endPlayerOnce(ClipNames::sd(), tab, tile, [] {});
    QTest::mousePress(tile->playButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(m_seen.ran && !tab.coverDialog(), 45000);

    // The two-argument form: the answer's one address.
    QCOMPARE(fetchedClips(m_fx->server), QStringList{ClipNames::sd()});
    QVERIFY(m_seen.covered);
    QVERIFY(m_seen.pauseShown);
    QTRY_VERIFY(tile->showsPlayIcon());
    QCOMPARE(tab.state(), 9);
}

QTEST_MAIN(tst_HomeworkVideo)
#include "tst_homework_video.moc"
