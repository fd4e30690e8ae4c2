#include "widgets/UIImageViewer.h"

#include "widgets/OutsidePicture.h"
#include "widgets/PictureViewer.h"
#include "Utils/Utils.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {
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

bool readsAsImage(const QString& path)
{
    const QSize size = outsidepicture::read(path).size();
    return size.width() > 0 && size.height() > 0;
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
    if (readable)
        readable->clear();
    if (readsAsImage(path)) {
        if (readable)
            *readable = path;
        return true;
    }

    const int dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot < 0 || path.indexOf(QLatin1Char('/'), dot) >= 0)
        return false;
    const QString extension = path.mid(dot);
    const QString stem = path.left(dot);
    QString renamed;
    if (extension == QLatin1String(".png"))
        renamed = stem + QLatin1String(".jpg");
    else if (extension == QLatin1String(".jpg") || extension == QLatin1String(".jpeg"))
        renamed = stem + QLatin1String(".png");
    else
        return false;
    // Only the client's own copies may be renamed: a file outside its folder
    // (the student's photo itself) is read and nothing else.
    if (!Utils::isInAppDir(path))
        return false;

    // QFile::rename never replaces an existing file, so nothing is lost here.
    if (!QFile::rename(path, renamed))
        return false;
    if (readsAsImage(renamed)) {
        if (readable)
            *readable = renamed;
        return true;
    }
    // Unreadable under both names: the caller's path keeps pointing at the file.
    QFile::rename(renamed, path);
    return false;
}

void UIImageViewer::showImage(const QString& path)
{
    resize(600, 540);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect desk = screen->availableGeometry();
        move(desk.x() + (desk.width() - width()) / 2, desk.y() + (desk.height() - height()) / 2);
    }
    m_view->loadImage(path);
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
    painter.fillRect(rect(), QColor(21, 25, 34, 150));
}

void UIImageViewer::wheelEvent(QWheelEvent* event)
{
    if (event->angleDelta().y() > 0)
        m_view->zoomIn();
    else
        m_view->zoomOut();
}
