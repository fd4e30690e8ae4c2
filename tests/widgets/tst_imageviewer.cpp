// The picture viewer: fitting, zoom, turns and drag, its window, the
// readability check, and the bound on pictures from outside that it and
// every other reader of such pictures keeps to.
#include "widgets/OutsidePicture.h"
#include "Utils/Utils.h"
#include "widgets/PictureViewer.h"
#include "widgets/UIImageViewer.h"

#include "HostilePictures.h"
#include "LatencyProbe.h"
#include "MemoryPeak.h"

#include <QMenu>
#include <QThreadPool>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <QtTest>
// inotify: what happened to the names in a folder, event by event, queued by
// the kernel as it happens, so a test can see a rename undone again.
#include <sys/inotify.h>
#include <unistd.h>

namespace {
QImage solid(int w, int h, QColor c = Qt::red)
{
    QImage img(w, h, QImage::Format_RGB32);
    // A QImage made from a size and format starts with uninitialised pixels, so the fill is what
    // makes its content defined.
    img.fill(c);
    return img;
}

// A red picture of `picture`'s size, saved at `path` and shown in `view`.
bool showSolid(PictureViewer& view, const QString& path, QSize picture, QSize viewSize = QSize(400, 300))
{
    // Returns false when the file can't be written or when loading takes longer than 10 seconds.
    // The view gets its size before the picture is loaded, and the wait keeps the event loop
    // running because loading finishes later than loadImage() returns.
    if (!solid(picture.width(), picture.height()).save(path))
        return false;
    view.resize(viewSize);
    view.loadImage(path);
    return QTest::qWaitFor([&view] { return !view.isLoading(); }, 10000);
}

// The view painted over white; the picture is drawn in solid red.
QImage rendered(PictureViewer& view)
{
    QImage out(view.size(), QImage::Format_RGB32);
    out.fill(Qt::white);
    // Passing DrawChildren alone leaves out DrawWindowBackground, so the widget's own background
    // does not cover the white fill.
    view.render(&out, QPoint(), QRegion(), QWidget::DrawChildren);
    return out;
}

// The bounding box of the red pixels.
QRect redArea(const QImage& img)
{
    // Starts as a null rectangle, which a union ignores, so the first red pixel sets the box and a
    // picture with no red gives a null one. Edge pixels blended with white are left out: half red
    // gives about (255, 127, 127), whose green is over 60.
    QRect box;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            if (c.red() > 200 && c.green() < 60 && c.blue() < 60)
                box |= QRect(x, y, 1, 1);
        }
    return box;
}

void sendMouse(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    // Here `button` is the one whose state changed and `buttons` those held at the time. A move
    // therefore passes NoButton first, and LeftButton second while dragging.
    QMouseEvent e(type, pos, w->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

void sendWheel(QWidget* w, int delta)
{
    // The empty QPoint is the pixel delta; the angle delta carries the turn. Qt counts it in
    // eighths of a degree, so 120 is 15 degrees, one notch of a common mouse wheel.
    QWheelEvent e(QPointF(10, 10), QPointF(w->mapToGlobal(QPoint(10, 10))), QPoint(), QPoint(0, delta),
                  Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &e);
}

// The names in `folder` that were moved, created or deleted between the
// watch's start and this call.
class FolderChanges {
public:
    // Opened non-blocking, so that reading an empty queue returns an error at once and ends the
    // loop in names() instead of waiting for the next change.
    explicit FolderChanges(const QString& folder)
        : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (m_fd >= 0)
            inotify_add_watch(m_fd, QFile::encodeName(folder).constData(),
                              IN_MOVED_FROM | IN_MOVED_TO | IN_CREATE | IN_DELETE);
    }
    ~FolderChanges()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool isValid() const { return m_fd >= 0; }
    // Reading takes the events off the kernel's queue, so a second call returns just what happened
    // since the first. Names come in order of events, and a name appears once for each event.
    QStringList names() const
    {
        QStringList out;
        // The buffer is read through inotify_event pointers, so it needs that type's alignment,
        // which a plain char array does not guarantee.
        alignas(inotify_event) char buffer[4096];
        ssize_t n = 0;
        while ((n = ::read(m_fd, buffer, sizeof buffer)) > 0) {
            for (char* at = buffer; at < buffer + n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                out << QFile::decodeName(event->len ? event->name : "");
                // Events vary in length: a fixed header of 16 bytes, then `len` bytes of padded
                // name. With a `len` of 16 the next event begins 32 bytes on.
                at += sizeof(inotify_event) + event->len;
            }
        }
        return out;
    }

private:
    int m_fd;
};

// Returns null when no entry has exactly this text. The caller below compares the full list of
// entries first, and a failed comparison ends the test before a null could be used.
QAction* menuAction(QMenu* menu, const QString& text)
{
    for (QAction* a : menu->actions())
        if (a->text() == text)
            return a;
    return nullptr;
}
} // namespace

class tst_ImageViewer : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this first and skips the tests if it fails, so they can count on the temporary
    // folder being there.
    void initTestCase();
    void fit_data();
    void fit();
    void zoomOutKeepsThePicture();
    void zoomTurnDragReset();
    void dragKeepsTheScaledCopy();
    void windowControls();
    void checkImageFile_data();
    void checkImageFile();
    void renameNeverReplacesAFile();
    void pictureBound_data();
    void pictureBound();
    void hostilePicturesAreRefused_data();
    void hostilePicturesAreRefused();
    void picturesWithinTheBoundDecode();
    void onlyOwnCopiesAreRenamed_data();
    void onlyOwnCopiesAreRenamed();
    void largePicturesOpenWithoutHoldingTheWindow_data();
    void largePicturesOpenWithoutHoldingTheWindow();
    void theLatestPictureShows();
    void nothingReachesAReceiverGone();

private:
    QString write(const QString& name, const QByteArray& bytes);
    // One folder serves all the tests and is deleted with the object. Tests that reuse a name,
    // such as c.png, remove their file when they finish.
    QTemporaryDir m_dir;
};

void tst_ImageViewer::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

// The file is flushed and closed when `f` goes out of scope on return, so the caller can open the
// path straight away. An existing file of that name is overwritten.
QString tst_ImageViewer::write(const QString& name, const QByteArray& bytes)
{
    const QString path = m_dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

// The view is 400 by 300. A picture shrinks by the smaller of the two ratios and is never
// enlarged: 800x400 gives min(400/800, 300/400) = 0.5 and so 400x200, while 400x600 gives min(1,
// 0.5) and so 200x300.
void tst_ImageViewer::fit_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("expected");
    QTest::newRow("narrower: own size") << QSize(200, 100) << QSize(200, 100);
    QTest::newRow("wider: view width") << QSize(800, 400) << QSize(400, 200);
    QTest::newRow("tall: view height") << QSize(400, 600) << QSize(200, 300);
    QTest::newRow("wide and tall") << QSize(1000, 1000) << QSize(300, 300);
}

void tst_ImageViewer::fit()
{
    QFETCH(QSize, picture);
    QFETCH(QSize, expected);
    PictureViewer view;
    QVERIFY(showSolid(view, m_dir.filePath(QString("fit_%1x%2.png").arg(picture.width()).arg(picture.height())),
                      picture));
    QCOMPARE(view.fittedSize(), expected);
    // Measures the painted pixels as well, so a right answer from fittedSize() can't hide a
    // picture drawn at another size or off centre.
    const QRect drawn = redArea(rendered(view));
    QCOMPARE(drawn.size(), expected);
    QCOMPARE(drawn.center(), QRect(QPoint(0, 0), QSize(400, 300)).center());
}

void tst_ImageViewer::zoomOutKeepsThePicture()
{
    PictureViewer view;
    QVERIFY(showSolid(view, m_dir.filePath("zoom.png"), QSize(200, 100)));
    // Each step takes 0.2 off the scale, so four steps go from 1.0 to 0.2. The six that follow
    // must change nothing; without that floor the next step would reach 0 and the picture would
    // vanish.
    for (int i = 0; i < 4; ++i)
        view.zoomOut();
    QVERIFY(qAbs(view.scale() - 0.2) < 1e-9);
    for (int i = 0; i < 6; ++i)
        view.zoomOut();
    QVERIFY(qAbs(view.scale() - 0.2) < 1e-9);
    const QRect drawn = redArea(rendered(view));
    // 200x100 at a scale of 0.2 is 40x20. One pixel of tolerance allows for blended edges that
    // redArea() does not count.
    QVERIFY(qAbs(drawn.width() - 40) <= 1);
    QVERIFY(qAbs(drawn.height() - 20) <= 1);
}

// A photo is scaled once per zoom step: dragging or turning it only moves
// the kept copy, and a zoom far past the view draws without one.
void tst_ImageViewer::dragKeepsTheScaledCopy()
{
    PictureViewer view;
    QVERIFY(showSolid(view, m_dir.filePath("photo.png"), QSize(1600, 1200), QSize(400, 400)));
    // The cache key identifies the pixel data, so an equal key later on means the same copy is
    // still in use and nothing was scaled again. The copy is 1600x1200 fitted to a 400x400 view, a
    // ratio of 0.25, hence 400x300.
    const qint64 first = view.drawnPicture().cacheKey();
    QCOMPARE(view.drawnPicture().size(), QSize(400, 300));

    view.turnRight();
    QCOMPARE(redArea(rendered(view)).size(), QSize(300, 400));
    sendMouse(&view, QEvent::MouseButtonPress, QPoint(10, 10), Qt::LeftButton, Qt::LeftButton);
    sendMouse(&view, QEvent::MouseMove, QPoint(60, 40), Qt::NoButton, Qt::LeftButton);
    sendMouse(&view, QEvent::MouseButtonRelease, QPoint(60, 40), Qt::LeftButton, Qt::NoButton);
    QCOMPARE(view.drawnPicture().cacheKey(), first);

    // A zoom step does need a new copy: 1.2 times 400x300 is 480x360.
    view.zoomIn();
    QCOMPARE(view.drawnPicture().size(), QSize(480, 360));
    QVERIFY(view.drawnPicture().cacheKey() != first);

    for (int i = 0; i < 60; ++i)
        view.zoomIn();
    QVERIFY(view.drawnPicture().isNull());
    // The reset also undoes the quarter turn, so the width comes first again: two steps out give
    // 0.6, and 0.6 times 400x300 is 240x180.
    view.resetView();
    view.zoomOut();
    view.zoomOut();
    QCOMPARE(redArea(rendered(view)).size(), QSize(240, 180));
}

void tst_ImageViewer::zoomTurnDragReset()
{
    const QString path = m_dir.filePath("turn.png");
    PictureViewer view;
    QVERIFY(showSolid(view, path, QSize(200, 100)));

    sendWheel(&view, 120);
    QVERIFY(qAbs(view.scale() - 1.2) < 1e-9);
    sendWheel(&view, -120);
    QVERIFY(qAbs(view.scale() - 1.0) < 1e-9);

    view.turnRight();
    QCOMPARE(redArea(rendered(view)).size(), QSize(100, 200));
    view.turnRight();
    view.turnRight();
    view.turnRight();
    // The angle adds up and is not wrapped at 360, while the picture is drawn as if it had not
    // been turned.
    QCOMPARE(view.angle(), 360);
    QCOMPARE(redArea(rendered(view)).size(), QSize(200, 100));

    sendMouse(&view, QEvent::MouseButtonPress, QPoint(10, 10), Qt::LeftButton, Qt::LeftButton);
    // Two moves, to show that the offset is measured from the press and not counted twice: first
    // (30, 20), then (50, 35) - (10, 10) = (40, 25).
    sendMouse(&view, QEvent::MouseMove, QPoint(40, 30), Qt::NoButton, Qt::LeftButton);
    sendMouse(&view, QEvent::MouseMove, QPoint(50, 35), Qt::NoButton, Qt::LeftButton);
    QCOMPARE(view.cursor().shape(), Qt::SizeAllCursor);
    sendMouse(&view, QEvent::MouseButtonRelease, QPoint(50, 35), Qt::LeftButton, Qt::NoButton);
    QCOMPARE(view.offset(), QPoint(40, 25));
    QCOMPARE(view.cursor().shape(), Qt::ArrowCursor);
    // With the button released a move must leave the offset alone, though the pointer is now far
    // from where the drag ended.
    sendMouse(&view, QEvent::MouseMove, QPoint(90, 90), Qt::NoButton, Qt::NoButton);
    QCOMPARE(view.offset(), QPoint(40, 25));
    QCOMPARE(redArea(rendered(view)).center(), QPoint(199 + 40, 149 + 25));

    QMenu* menu = view.createContextMenu(&view);
    QStringList entries;
    for (QAction* a : menu->actions())
        entries << a->text();
    QCOMPARE(entries, (QStringList{"放大", "缩小", "向右旋转", "重置"}));
    menuAction(menu, "放大")->trigger();
    menuAction(menu, "向右旋转")->trigger();
    QVERIFY(qAbs(view.scale() - 1.2) < 1e-9);
    menuAction(menu, "重置")->trigger();
    QCOMPARE(view.scale(), 1.0);
    QCOMPARE(view.angle(), 0);
    QCOMPARE(view.offset(), QPoint());

    // A new picture starts from the plain view as well.
    view.zoomIn();
    view.turnRight();
    // The checks follow without waiting for the picture, so the view must be reset by loadImage()
    // itself and not when decoding finishes.
    view.loadImage(path);
    QCOMPARE(view.scale(), 1.0);
    QCOMPARE(view.angle(), 0);
}

void tst_ImageViewer::windowControls()
{
    const QString path = m_dir.filePath("window.png");
    QVERIFY(solid(300, 200).save(path));
    UIImageViewer* window = UIImageViewer::instance();
    QCOMPARE(UIImageViewer::instance(), window);
    // The window is one shared instance, so it is hidden first to make the next check mean
    // something: showImage() loads the picture but leaves showing the window to the caller.
    window->hide();
    window->showImage(path);
    QVERIFY(!window->isVisible());
    QCOMPARE(window->size(), QSize(600, 540));
    QTRY_VERIFY(!window->view()->image().isNull());
    QCOMPARE(window->windowTitle(), QString("图片预览"));

    auto* zoomIn = window->findChild<QPushButton*>("zoomInButton");
    auto* zoomOut = window->findChild<QPushButton*>("zoomOutButton");
    auto* turn = window->findChild<QPushButton*>("turnButton");
    // findChild() returns null when no button has that object name, so this stops the test before
    // the pointers are used.
    QVERIFY(zoomIn && zoomOut && turn);
    QCOMPARE(zoomIn->toolTip(), QString("放大图片"));
    zoomIn->click();
    zoomIn->click();
    QVERIFY(qAbs(window->view()->scale() - 1.4) < 1e-9);
    for (int i = 0; i < 10; ++i)
        zoomOut->click();
    QVERIFY(qAbs(window->view()->scale() - 0.2) < 1e-9);
    turn->click();
    QCOMPARE(window->view()->angle(), 90);
    // The wheel event goes to the window, not to the view inside it, and must zoom just the same:
    // one notch, from 0.2 to 0.4.
    sendWheel(window, 120);
    QVERIFY(qAbs(window->view()->scale() - 0.4) < 1e-9);
    window->showImage(path);
    QCOMPARE(window->view()->scale(), 1.0);
}

void tst_ImageViewer::checkImageFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("content"); // "png", "jpg" or "junk"
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("readableName"); // empty when false
    QTest::addColumn<QString>("onDisk");
    QTest::newRow("readable png") << "a.png" << "png" << true << "a.png" << "a.png";
    QTest::newRow("readable jpeg") << "b.jpeg" << "jpg" << true << "b.jpeg" << "b.jpeg";
    // Content decides, not the extension: a JPEG under a .png name is accepted as it stands and
    // keeps its name.
    QTest::newRow("jpeg content named png") << "c.png" << "jpg" << true << "c.png" << "c.png";
    QTest::newRow("junk png") << "d.png" << "junk" << false << "" << "d.png";
    QTest::newRow("junk jpg") << "e.jpg" << "junk" << false << "" << "e.jpg";
    QTest::newRow("junk gif untouched") << "f.gif" << "junk" << false << "" << "f.gif";
    QTest::newRow("no extension") << "g" << "junk" << false << "" << "g";
}

void tst_ImageViewer::checkImageFile()
{
    QFETCH(QString, name);
    QFETCH(QString, content);
    QFETCH(bool, ok);
    QFETCH(QString, readableName);
    QFETCH(QString, onDisk);
    QByteArray bytes("not a picture at all");
    if (content != "junk") {
        QBuffer buffer(&bytes);
        bytes.clear();
        buffer.open(QIODevice::WriteOnly);
        solid(10, 10).save(&buffer, content == "png" ? "PNG" : "JPG");
    }
    const QString path = write(name, bytes);
    // Starts with a leftover value, so the comparison below shows that a refusal empties it
    // instead of leaving it untouched.
    QString readable = "stale";
    QCOMPARE(UIImageViewer::checkImageFile(path, &readable), ok);
    QCOMPARE(readable, readableName.isEmpty() ? QString() : m_dir.filePath(readableName));
    QVERIFY2(QFile::exists(m_dir.filePath(onDisk)), qPrintable(onDisk));
    QFile::remove(m_dir.filePath(onDisk));
}

// An h.jpg already sits at the name h.png would get under the other extension. Its content is
// compared, since a file that had been replaced would still exist under that name.
void tst_ImageViewer::renameNeverReplacesAFile()
{
    const QString junk = write("h.png", "junk");
    const QString other = write("h.jpg", "keep me");
    QString readable;
    QVERIFY(!UIImageViewer::checkImageFile(junk, &readable));
    QVERIFY(readable.isEmpty());
    QFile f(other);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("keep me"));
    QVERIFY(QFile::exists(junk));
}

// ---- Pictures from outside ---------------------------------------------------------

void tst_ImageViewer::pictureBound_data()
{
    QTest::addColumn<QSize>("declared");
    QTest::addColumn<bool>("within");
    // The limit is 24,000,000 pixels, inclusive: 6000x4001 is 24,006,000 and fails, 16384x1464 is
    // 23,986,176 and passes. A side may be at most 16384, however few pixels there are.
    QTest::newRow("24 megapixels") << QSize(6000, 4000) << true;
    QTest::newRow("one row more") << QSize(6000, 4001) << false;
    QTest::newRow("the longest side") << QSize(16384, 1464) << true;
    QTest::newRow("a side too long") << QSize(16385, 1) << false;
    // The product is 4,294,836,225, over the 2,147,483,647 an int can hold. Wrapped to 32 bits it
    // would be -131071 and look well within the limit.
    QTest::newRow("sides whose product passes an int") << QSize(65535, 65535) << false;
    QTest::newRow("no width") << QSize(0, 10) << false;
    // A default QSize is -1 by -1, whose product is a harmless-looking 1, so the sides have to be
    // checked as well as the product.
    QTest::newRow("unknown") << QSize() << false;
}

void tst_ImageViewer::pictureBound()
{
    QFETCH(QSize, declared);
    QTEST(outsidepicture::withinBound(declared), "within");
}

// Each reader of a picture from outside, fed a picture that declares more
// pixels than it decodes in a few bytes (or draws files, as an SVG may):
// refused at once, without the memory that decoding it would take.
void tst_ImageViewer::hostilePicturesAreRefused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reader");
    const QList<QPair<QString, QString>> kinds{{"jpeg", "jpg"}, {"progressiveJpeg", "jpg"}, {"jpegScans", "jpg"},
                                               {"png", "png"}, {"gif", "gif"}, {"gifFrame", "gif"},
                                               {"bmp", "bmp"}, {"svg", "svg"}};
    for (const auto& kind : kinds) {
        for (const char* reader : {"bytes", "file"})
            QTest::addRow("%s %s", qPrintable(kind.first), reader) << kind.first << reader;
    }
    for (const char* reader : {"readability check", "viewer"}) {
        for (const char* kind : {"jpeg", "png"})
            QTest::addRow("%s %s", kind, reader) << kind << reader;
    }
}

void tst_ImageViewer::hostilePicturesAreRefused()
{
    QFETCH(QString, kind);
    QFETCH(QString, reader);
    // The SVG declares a small size that is well within the bound, so it can't be refused for its
    // pixels.
    const QSize declared = kind == "svg" ? QSize(100, 100) : standin::sizePastPictureBound(kind);
    const QByteArray bytes = standin::pictureDeclaring(kind, declared);
    QVERIFY(bytes.size() < 64 * 1024);
    // "peg" is found in jpeg, progressiveJpeg and jpegScans alike, whatever the case of the J. The
    // other kinds double as their own extension.
    const QString extension = kind.startsWith("gif") ? "gif" : kind.contains("peg") ? "jpg" : kind;
    const QString path = write(QStringLiteral("hostile_%1_%2.%3").arg(kind, reader.left(4), extension), bytes);

    // Set up after the picture has been built and written, so that the cost of making it is not
    // charged to the reader.
    standin::PeakSinceReset memory;
    standin::LatencyProbe probe;
    probe.start();
    bool refused = false;
    if (reader == "bytes") {
        refused = outsidepicture::fromData(bytes).isNull();
    } else if (reader == "file") {
        refused = outsidepicture::read(path).isNull();
    } else if (reader == "readability check") {
        QString readable = "stale";
        refused = !UIImageViewer::checkImageFile(path, &readable) && readable.isEmpty();
    } else {
        PictureViewer view;
        view.loadImage(path);
        // The viewer loads in the background, so the result can be judged only once loading has
        // ended; a null image before that would prove nothing.
        QTRY_VERIFY(!view.isLoading());
        refused = view.image().isNull();
    }
    const qint64 heldMs = probe.stop();
    QVERIFY(refused);
    QVERIFY2(heldMs < 100, qPrintable(QStringLiteral("held the thread %1 ms").arg(heldMs)));
    // The limit is 32 MiB, about 33.5 million bytes. Decoding just 24 million pixels at four bytes
    // each would take 96 million, far past it.
    QVERIFY2(memory.grownBy() < 32 * 1024 * 1024,
             qPrintable(QStringLiteral("peak memory grew by %1 bytes").arg(memory.grownBy())));
    QVERIFY(QFile::exists(path));
}

// The same kinds within the bound are what they always were; a JPEG of up to
// twice the bound's sides, such as a 48-megapixel photo, comes at half size.
void tst_ImageViewer::picturesWithinTheBoundDecode()
{
    for (const char* kind : {"jpeg", "progressiveJpeg", "jpegScans", "png", "gif", "gifFrame", "bmp"}) {
        const QImage image = outsidepicture::fromData(standin::pictureDeclaring(kind, QSize(300, 200)));
        QVERIFY2(image.size() == QSize(300, 200), kind);
    }
    const QString path = write("sane.png", standin::pictureDeclaring("png", QSize(300, 200)));
    QCOMPARE(outsidepicture::read(path).size(), QSize(300, 200));
    // 8000x6000 is 48 million pixels, twice the limit, and half of each side leaves 12 million.
    // The PNG below is a single row over the limit and gets no such reduction: it is refused.
    QCOMPARE(outsidepicture::fromData(standin::pictureDeclaring("jpeg", QSize(8000, 6000))).size(), QSize(4000, 3000));
    QVERIFY(outsidepicture::fromData(standin::pictureDeclaring("png", QSize(6000, 4001))).isNull());
    // A progressive one is decoded within the bound at its full size.
    QCOMPARE(outsidepicture::fromData(standin::pictureDeclaring("progressiveJpeg", QSize(4000, 3000))).size(),
             QSize(4000, 3000));
}

void tst_ImageViewer::onlyOwnCopiesAreRenamed_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("inAppDir");
    // A rename is reported as two events, the old name and then the new one, so a rename and its
    // undoing give four names. An empty list means the file was not touched.
    QTest::addColumn<QStringList>("changes");
    QTest::newRow("student's png") << "p1.png" << false << QStringList();
    QTest::newRow("student's jpg") << "p2.jpg" << false << QStringList();
    QTest::newRow("student's jpeg") << "p3.jpeg" << false << QStringList();
    // The client's own copy is tried under the other name and put back.
    QTest::newRow("own copy") << "c.png" << true << QStringList{"c.png", "c.jpg", "c.jpg", "c.png"};
}

// A photo that does not decode is refused as it is: the file the student
// chose is never renamed, not even for a moment.
void tst_ImageViewer::onlyOwnCopiesAreRenamed()
{
    QFETCH(QString, name);
    QFETCH(bool, inAppDir);
    QTemporaryDir appDir;
    // Decides whose file this is: with the override on the test folder the file counts as the
    // client's own copy, and with it on another folder it counts as the student's.
    Utils::setAppDirOverride(inAppDir ? m_dir.path() : appDir.path());
    const QString path = write(name, "not a picture");
    // The watch starts after the file is written; otherwise its creation would be in the list too.
    FolderChanges changes(m_dir.path());
    QVERIFY(changes.isValid());
    QString readable;
    QVERIFY(!UIImageViewer::checkImageFile(path, &readable));
    Utils::setAppDirOverride(QString());
    QTEST(changes.names(), "changes");
    QVERIFY(readable.isEmpty());
    QVERIFY(QFile::remove(path));
}

void tst_ImageViewer::largePicturesOpenWithoutHoldingTheWindow_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QSize>("declared");
    QTest::addColumn<QSize>("decoded");
    QTest::addColumn<bool>("check"); // opened as the rooms open a chat picture
    QTest::newRow("progressive JPEG at the bound") << "progressiveJpeg" << QSize(6000, 4000) << QSize(6000, 4000) << true;
    // 12000x8000 halves to 6000x4000, exactly the 24 million pixels allowed, so this is the
    // largest picture of that shape that still opens.
    QTest::newRow("JPEG of twice the bound's sides") << "jpeg" << QSize(12000, 8000) << QSize(6000, 4000) << false;
}

// A picture within the bound takes seconds to decode: the window keeps
// answering meanwhile, receives it decoded, and paints it from a copy made
// to its size.
void tst_ImageViewer::largePicturesOpenWithoutHoldingTheWindow()
{
    QFETCH(QString, kind);
    QFETCH(QSize, declared);
    QFETCH(QSize, decoded);
    QFETCH(bool, check);
    const QString path = write(QStringLiteral("large_%1.jpg").arg(kind), standin::pictureDeclaring(kind, declared));
    UIImageViewer* window = UIImageViewer::instance();
    window->hide();
    bool refused = false;
    standin::LatencyProbe probe;
    probe.start();
    window->openFile(path, check, this, [&refused] { refused = true; });
    // Unlike showImage(), openFile() brings the window up by itself, so the test waits for that as
    // well as for the decoded size.
    QTRY_VERIFY_WITH_TIMEOUT(window->isVisible() && window->view()->image().size() == decoded, 60000);
    // Paints at once, before the probe stops, so the time spent painting the large picture counts
    // towards the 100 ms too.
    window->view()->repaint();
    const qint64 heldMs = probe.stop();
    window->hide();
    QVERIFY(!refused);
    QVERIFY2(heldMs < 100, qPrintable(QStringLiteral("held the window %1 ms").arg(heldMs)));
}

// Opened again before its picture has decoded, the viewer shows the picture
// opened last, whichever way either was opened.
void tst_ImageViewer::theLatestPictureShows()
{
    const QString large = write("latest_large.jpg", standin::pictureDeclaring("progressiveJpeg", QSize(6000, 4000)));
    const QString small = m_dir.filePath("latest_small.png");
    QVERIFY(solid(300, 200).save(small));
    UIImageViewer* window = UIImageViewer::instance();
    // Both orders are tried, with the large picture first each time, so that its slow decoding is
    // likely to end after the small one's.
    for (bool checkFirst : {true, false}) {
        window->hide();
        if (checkFirst) {
            window->openFile(large, true, this, {});
            window->showImage(small);
            window->show();
        } else {
            window->showImage(large);
            window->show();
            window->openFile(small, true, this, {});
        }
        QTRY_VERIFY(!window->view()->isLoading());
        QCOMPARE(window->view()->image().size(), QSize(300, 200));
        // The large one's decoding ends too, and what it finds goes nowhere.
        QVERIFY(outsidepicture::threads()->waitForDone(60000));
        // Results come back through this thread's event loop. Without this call a late one would
        // still be queued, and the check below would pass without having tested anything.
        QCoreApplication::processEvents();
        QCOMPARE(window->view()->image().size(), QSize(300, 200));
    }
    window->hide();
}

// A window or page closed before its picture has decoded gets nothing.
void tst_ImageViewer::nothingReachesAReceiverGone()
{
    const QString large = write("gone_large.jpg", standin::pictureDeclaring("progressiveJpeg", QSize(6000, 4000)));
    auto* view = new PictureViewer;
    view->loadImage(large, [](bool) { QFAIL("a view gone got its picture"); });
    auto* page = new QObject;
    bool reached = false;
    // The path is captured by value because the reading lambda runs on a pool thread, while
    // `reached` is touched by the callback that would run for the page.
    outsidepicture::later(page, [large] { return outsidepicture::read(large); }, [&reached](QImage) { reached = true; });
    // Both receivers are deleted before the event loop runs again, so no result can have been
    // delivered to them earlier. Waiting for the pool and then processing events gives a late
    // result its chance to arrive.
    delete view;
    delete page;
    QVERIFY(outsidepicture::threads()->waitForDone(60000));
    QCoreApplication::processEvents();
    QVERIFY(!reached);
}

QTEST_MAIN(tst_ImageViewer)
#include "tst_imageviewer.moc"
