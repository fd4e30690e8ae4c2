/*
 * Runs one preview window around a PictureViewer, to which the buttons and the wheel pass their
 * zoom steps and turns. A picture either loads into a window already open, or is prepared first
 * and the window opened on the result. Both ways go through the view's loader, so a later request
 * replaces an earlier one. The window is sized before a load starts, since the picture is fitted
 * to the view's size at that moment.
 */
#include "widgets/UIImageViewer.h"

#include "widgets/OutsidePicture.h"
#include "widgets/PictureViewer.h"
#include "Utils/Utils.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {
// Returns the pointer by reference so that instance() can fill it and deleteViewerWindow() can
// clear it.
UIImageViewer*& viewerWindow()
{
    static UIImageViewer* window = nullptr;
    return window;
}

// A window must go before the application object does.
void deleteViewerWindow()
{
    delete viewerWindow();
    viewerWindow() = nullptr;
}

// The picture at `path` when it decodes with a size.
QImage readImage(const QString& path)
{
    QImage picture = outsidepicture::read(path);
    return picture.width() > 0 && picture.height() > 0 ? picture : QImage();
}

QPushButton* toolButton(const char* name, const QString& tip, QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setFixedSize(25, 25);
    button->setToolTip(tip);
    return button;
}
} // namespace

UIImageViewer* UIImageViewer::instance()
{
    if (!viewerWindow()) {
        // The window has no parent to delete it, hence the routine registered with it.
        viewerWindow() = new UIImageViewer;
        qAddPostRoutine(deleteViewerWindow);
    }
    return viewerWindow();
}

UIImageViewer::UIImageViewer(QWidget* parent)
    : QWidget(parent)
{
    setWindowTitle(tr("图片预览"));
    setWindowIcon(QIcon(QStringLiteral(":/mainwindow/main_logo")));
    setMouseTracking(true);
    setMinimumSize(600, 540);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor("#F5F5F5"));
    setPalette(pal);
    setAutoFillBackground(true);

    m_view = new PictureViewer(this);

    auto* zoomIn = toolButton("zoomInButton", tr("放大图片"), this);
    auto* zoomOut = toolButton("zoomOutButton", tr("缩小图片"), this);
    auto* turn = toolButton("turnButton", tr("向右旋转"), this);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(zoomIn);
    buttons->addWidget(zoomOut);
    buttons->addWidget(turn);
    buttons->addStretch();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 10);
    column->addWidget(m_view);
    column->addLayout(buttons);

    connect(zoomIn, &QPushButton::clicked, this, &UIImageViewer::on_enlarge_btn_clicked);
    connect(zoomOut, &QPushButton::clicked, this, &UIImageViewer::on_lessen_btn_clicked);
    connect(turn, &QPushButton::clicked, this, &UIImageViewer::on_turnright_btn_clicked);
}

bool UIImageViewer::checkImageFile(const QString& path, QString* readable)
{
    const Checked checked = checkedPicture(path, Utils::isInAppDir(path));
    if (readable)
        *readable = checked.readable;
    return !checked.readable.isEmpty();
}

// Tries the path as it is, then once more under the swapped extension: "a.png" becomes "a.jpg",
// while "a.jpg" and "a.jpeg" become "a.png". After a successful rename the old path no longer
// exists, so callers must go on with `readable`.
UIImageViewer::Checked UIImageViewer::checkedPicture(const QString& path, bool ownCopy)
{
    QImage picture = readImage(path);
    if (!picture.isNull())
        return Checked{path, picture};

    const int dot = path.lastIndexOf(QLatin1Char('.'));
    // A dot before the last slash belongs to a folder: in "/data.v2/photo" the dot is at 5 and a
    // slash follows at 8, so the file has no extension.
    if (dot < 0 || path.indexOf(QLatin1Char('/'), dot) >= 0)
        return Checked();
    const QString extension = path.mid(dot);
    const QString stem = path.left(dot);
    QString renamed;
    if (extension == QLatin1String(".png"))
        renamed = stem + QLatin1String(".jpg");
    else if (extension == QLatin1String(".jpg") || extension == QLatin1String(".jpeg"))
        renamed = stem + QLatin1String(".png");
    else
        return Checked();
    // Only the client's own copies may be renamed: a file outside its folder
    // (the student's photo itself) is read and nothing else.
    if (!ownCopy)
        return Checked();

    // QFile::rename never replaces an existing file, so nothing is lost here.
    if (!QFile::rename(path, renamed))
        return Checked();
    picture = readImage(renamed);
    if (!picture.isNull())
        return Checked{renamed, picture};
    // Unreadable under both names: the caller's path keeps pointing at the file.
    QFile::rename(renamed, path);
    return Checked();
}

// Centres within the screen's available area, whose origin need not be 0: a 1920 x 1040 area at
// the origin puts the window at 660, 250.
void UIImageViewer::placeWindow()
{
    resize(600, 540);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect desk = screen->availableGeometry();
        move(desk.x() + (desk.width() - width()) / 2, desk.y() + (desk.height() - height()) / 2);
    }
    // A hidden window lays itself out only when shown; the picture is fitted
    // to the view before that, off the GUI thread.
    layout()->activate();
}

void UIImageViewer::showImage(const QString& path)
{
    // Must come first: loadImage() reads the view's size when it is called.
    placeWindow();
    m_view->loadImage(path);
}

void UIImageViewer::openFile(const QString& path, bool check, QObject* context, std::function<void()> refused)
{
    if (check) {
        // Asked here, on the GUI thread; the job gets only the answer and a copy of the path.
        const bool ownCopy = Utils::isInAppDir(path);
        openPrepared(
            [path, ownCopy](const QSize& view) {
                return PictureViewer::prepare(checkedPicture(path, ownCopy).picture, view);
            },
            context, std::move(refused));
        return;
    }
    // The asker may be gone when the decoding ends. A null `context` also means that `refused` is
    // not called.
    const QPointer<QObject> asker(context);
    hide();
    placeWindow();
    m_view->loadImage(path, [asker, refused = std::move(refused)](bool decoded) {
        if (!decoded && asker && refused)
            refused();
    });
    // Shows the window before the decoding has ended; loadImage() has already cleared the previous
    // picture, so the view is empty until then.
    show();
}

void UIImageViewer::openPrepared(Prepare prepare, QObject* context, std::function<void()> refused)
{
    // A window on show keeps its size: the picture is fitted to the view it
    // will be shown in.
    if (!isVisible())
        placeWindow();
    const QSize view = m_view->size();
    const QPointer<QObject> asker(context);
    // The job holds only `prepare` and the size and touches no widget. Using the view's own loader
    // also drops a loadImage() still under way.
    m_view->loader()->start([prepare = std::move(prepare), view] { return prepare(view); },
                            [this, asker, refused = std::move(refused)](PictureViewer::Loaded loaded) {
                                // Returns before the window is touched, so it keeps its picture,
                                // size and visibility.
                                if (loaded.picture.isNull()) {
                                    if (asker && refused)
                                        refused();
                                    return;
                                }
                                hide();
                                placeWindow();
                                // Set before show(), so the first paint already has the picture.
                                m_view->setPicture(std::move(loaded));
                                show();
                            });
}

void UIImageViewer::on_enlarge_btn_clicked()
{
    m_view->zoomIn();
}

void UIImageViewer::on_lessen_btn_clicked()
{
    m_view->zoomOut();
}

void UIImageViewer::on_turnright_btn_clicked()
{
    m_view->turnRight();
}

void UIImageViewer::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    // Translucent over the palette colour that autoFillBackground has painted: 245 at alpha 150
    // under 21, 25, 34 comes out near 113, 116, 121.
    painter.fillRect(rect(), QColor(21, 25, 34, 150));
}

// Gets the wheel events outside the view, such as over the button row; the view handles its own.
// Each event is one zoom step, however far the wheel turned.
void UIImageViewer::wheelEvent(QWheelEvent* event)
{
    if (event->angleDelta().y() > 0)
        m_view->zoomIn();
    else
        m_view->zoomOut();
}
