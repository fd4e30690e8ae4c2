/*
 * Opens the selected camera, shows its picture and judges it by whether it becomes ready within a
 * time limit. startCameraOption begins the test and updateCamreaInfo opens a camera through the
 * CameraBackend; then either cameraReady or the timeout of m_readyTimer sets the status text.
 * nextStep reads that text to decide between success and failure. Two kinds of CameraHandle hide
 * whether Qt or the live layer drives the device, and the page owns the one handle open at a time.
 */
#include "TestDevCameraUI.h"

#include <QCamera>
#include <QCameraImageCapture>
#include <QCameraInfo>
#include <QPointer>
#include <QWindow>
#include <QDebug>
#include <QGuiApplication>
#include <QVBoxLayout>

#include "DeviceFile.h"
#include "LiveAv.h"
#include "LiveDevices.h"
#include "LiveEvents.h"

namespace {

const char* const kBusy = "<font color=\"#FF0000\" >摄像头被占用，无法正常工作</font>";

// A camera driven by Qt itself. The capture object takes no pictures here; its readiness for
// capture is the sign that the camera works.
class QtCameraHandle : public CameraHandle {
public:
    QtCameraHandle(const QCameraInfo& info, QCameraViewfinder* viewfinder)
        : m_camera(new QCamera(info)), m_capture(new QCameraImageCapture(m_camera))
    {
        m_capture->setCaptureDestination(QCameraImageCapture::CaptureToFile);
        // Connected before the camera starts, so that an early change to ready is not missed.
        connect(m_capture, &QCameraImageCapture::readyForCaptureChanged, this, &CameraHandle::readyChanged);
        m_camera->setCaptureMode(QCamera::CaptureStillImage);
        m_camera->setViewfinder(viewfinder);
        m_camera->start();
    }
    ~QtCameraHandle() override
    {
        // The capture object is bound to the camera, so it goes first.
        delete m_capture;
        m_camera->stop();
        delete m_camera;
    }
    bool isReady() const override { return m_capture->isReadyForCapture(); }
    void stop() override { m_camera->stop(); }

private:
    QCamera* m_camera;
    QCameraImageCapture* m_capture;
};

// A camera that Qt cannot open by itself (the tests' test pattern, a camera
// behind another video service): opened as the rooms open it, through the
// live layer's preview, and ready once its first picture arrived.
class LiveCameraHandle : public CameraHandle, public liveav::LivePusherCallback {
public:
    LiveCameraHandle(int index, QWidget* viewfinder) : m_pusher(liveav::LivePusher::create())
    {
        // The picture goes into an opaque window of its own. The check's
        // window is translucent, and a window inside it made the usual way
        // takes its visual with the alpha channel, which the video sink
        // cannot draw into: made first as a top-level window it keeps the
        // screen's plain visual, and then moves into the viewfinder.
        viewfinder->winId();
        m_surface = new QWindow;
        m_surface->setFlags(Qt::FramelessWindowHint);
        m_surface->create();
        m_surface->setParent(viewfinder->windowHandle());
        m_surface->setGeometry(QRect(QPoint(0, 0), viewfinder->size()));
        m_surface->show();
        m_pusher->setCallback(this, nullptr);
        // The live layer draws by window id, so the creation and the move of the window have to
        // reach the window system before the preview starts.
        QGuiApplication::sync();
        m_pusher->startPreview(liveav::LiveWindow(m_surface->winId()), {0, 0, viewfinder->width(), viewfinder->height()},
                               index);
    }
    ~LiveCameraHandle() override
    {
        // The callback is removed first, so that no event reaches a handle being destroyed; the
        // preview stops before the window it draws into goes.
        m_pusher->setCallback(nullptr, nullptr);
        m_pusher->stopPreview();
        delete m_pusher;
        delete m_surface;
    }
    bool isReady() const override { return m_ready; }
    void stop() override { m_pusher->stopPreview(); }

    void onEventCallback(int eventId, int, const char**, const char**, void*) override
    {
        if (eventId != liveav::PushEvt::CameraStarted)
            return;
        // The event may come from a thread of the live layer. The call is passed to the thread
        // this handle lives in, where the page reads m_ready, and it is dropped if the handle is
        // deleted before it runs.
        QMetaObject::invokeMethod(this, [this] {
            m_ready = true;
            emit readyChanged(true);
        });
    }

private:
    liveav::LivePusher* m_pusher;
    // The viewfinder's window becomes the parent and may delete this window first; the pointer is
    // then null and the delete in the destructor does nothing.
    QPointer<QWindow> m_surface;
    bool m_ready = false;
};

// The cameras as the live layer lists them, so that the name stored here is
// the name the rooms look for.
class QtCameraBackend : public CameraBackend {
public:
    QStringList cameras() override
    {
        // Kept because open takes an index into this list. cameras() therefore has to be called
        // first, and a new call may change what an index means.
        m_cameras = liveav::cameras();
        QStringList names;
        for (const liveav::LiveCamera& camera : qAsConst(m_cameras))
            names.append(camera.name);
        return names;
    }
    CameraHandle* open(int index, QCameraViewfinder* viewfinder) override
    {
        // Covers the -1 of an empty combo box as well as an index beyond the last listing.
        if (index < 0 || index >= m_cameras.size())
            return nullptr;
        const QCameraInfo info(m_cameras.at(index).devicePath.toUtf8());
        // Qt does not know this device path, so the camera is opened through the live layer.
        if (info.isNull())
            return new LiveCameraHandle(index, viewfinder);
        return new QtCameraHandle(info, viewfinder);
    }

private:
    QList<liveav::LiveCamera> m_cameras;
};

CameraBackend* g_cameraBackend = nullptr;

} // namespace

CameraBackend& CameraBackend::instance()
{
    if (g_cameraBackend)
        return *g_cameraBackend;
    static QtCameraBackend real;
    return real;
}

// The replacement is not owned and must outlive its use. Passing null brings back the real
// backend.
void CameraBackend::setInstance(CameraBackend* replacement)
{
    g_cameraBackend = replacement;
}

TestDevCameraUI::TestDevCameraUI(QWidget* parent) : QWidget(parent)
{
    m_frame = buildTestPageFrame(this, true);
    QWidget* box = m_frame.content;

    auto* picture = new QLabel(box);
    picture->setStyleSheet(QStringLiteral("border-image:url(:/window/big_camera);"));
    picture->setGeometry(430, 22, 60, 68);
    auto* title = new QLabel(QStringLiteral("检测摄像头"), box);
    title->setStyleSheet(QStringLiteral("font-size:18px;color:#666666;"));
    title->setGeometry(415, 102, 110, 18);
    m_status = new QLabel(box);
    m_status->setStyleSheet(QStringLiteral("font-size:21px;color:#333333;"));
    m_status->setGeometry(386, 140, 350, 20);
    m_status->hide();
    m_viewfinderBox = new QWidget(box);
    m_viewfinderBox->setGeometry(356, 170, 200, 100);
    auto* vfLayout = new QVBoxLayout(m_viewfinderBox);
    vfLayout->setContentsMargins(0, 0, 0, 0);
    m_viewfinder = new QCameraViewfinder(m_viewfinderBox);
    vfLayout->addWidget(m_viewfinder);
    m_combo = new QComboBox(box);
    m_combo->setStyleSheet(QStringLiteral(
        "QComboBox{font-size:12px; color: #000000;border-image:url(:/window/combox_camera)}"
        "QComboBox:drop-down{border-right-width: 10px; color: rgb(250, 213, 212);}"
        "QComboBox:down-arrow{image:url(:/window/combox_drop_camera);}"));
    m_combo->setGeometry(356, 280, 200, 20);
    m_next = new QPushButton(QStringLiteral("下一步"), box);
    m_next->setStyleSheet(QStringLiteral(
        "QPushButton{font-size:16px; color: #ce3d3a;border-radius: 20px; border:none;"
        "border-image:url(:/window/click_no_pushbutton)}"
        "QPushButton:hover{color: #ffffff;border-image:url(:/window/click_yes_pushbutton)}"));
    m_next->setCursor(Qt::PointingHandCursor);
    m_next->setGeometry(411, 310, 96, 30);

    // The list is filled before currentIndexChanged is connected below. Otherwise adding the first
    // name, which moves the index from -1 to 0, would already open the camera while the page is
    // being built.
    const QStringList cameras = CameraBackend::instance().cameras();
    for (const QString& name : cameras) {
        qDebug() << "cam: " << name;
        m_combo->addItem(name);
    }

    m_readyTimer.setSingleShot(true);
    connect(&m_readyTimer, &QTimer::timeout, this, [this] {
        // Not ready in time: in use elsewhere or broken.
        if (m_camera)
            m_camera->stop();
        displayCameraError();
    });
    connect(m_combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &TestDevCameraUI::updateCamreaInfo);
    connect(m_frame.network, &ProcessNetwork::sigNetworkAbnormal, this,
            [this] { emit sigAbnormalNetwork(ExceptionNetwork, StackResult); });
    connect(m_next, &QPushButton::clicked, this, &TestDevCameraUI::nextStep);
}

TestDevCameraUI::~TestDevCameraUI()
{
    // Done here, before the base class deletes the child widgets, because the handle still draws
    // into the viewfinder.
    delete m_camera;
}

void TestDevCameraUI::startCameraOption()
{
    m_frame.network->startNetworkCheck();
    m_status->show();
    m_frame.header->setStep(5);
    if (m_combo->count() > 0) {
        // Called directly, because the index has not changed and the combo box sends no signal.
        updateCamreaInfo(m_combo->currentIndex());
    } else {
        m_status->setText(QStringLiteral("摄像头无法正常工作"));
        m_status->setGeometry(366, 140, 350, 20);
    }
}

// Switches to another camera. The timer stops first so that the wait for the old camera cannot
// report an error for the new one, and the old handle is deleted before the next is opened, which
// frees a device that may be the same.
void TestDevCameraUI::updateCamreaInfo(int index)
{
    m_readyTimer.stop();
    delete m_camera;
    m_camera = nullptr;
    // Until the camera has proved ready the page claims nothing.
    m_status->setGeometry(386, 140, 350, 20);
    m_status->clear();

    // Has to come before open: LiveCameraHandle copies the viewfinder's size once for its own
    // window.
    m_viewfinder->setFixedSize(m_viewfinderBox->size());
    m_camera = CameraBackend::instance().open(index, m_viewfinder);
    if (!m_camera) {
        displayCameraError();
        return;
    }
    // A camera that is ready at once may not signal a change any more, so it is asked before the
    // wait begins.
    if (m_camera->isReady()) {
        cameraReady();
        return;
    }
    connect(m_camera, &CameraHandle::readyChanged, this, [this](bool ready) {
        // Only a change during the wait counts. Once the timeout has shown the error, a late
        // signal does not turn it into a success.
        if (ready && m_readyTimer.isActive())
            cameraReady();
    });
    m_readyTimer.start(devcheck::timings().cameraReady);
}

void TestDevCameraUI::cameraReady()
{
    m_readyTimer.stop();
    m_status->setGeometry(386, 140, 350, 20);
    // nextStep looks for part of this wording, so the two have to change together.
    m_status->setText(QStringLiteral("摄像头没有问题"));
}

void TestDevCameraUI::displayCameraError()
{
    m_status->setGeometry(336, 140, 350, 20);
    m_status->setText(QString::fromUtf8(kBusy));
}

void TestDevCameraUI::saveCameraName()
{
    DeviceFile::write({{QStringLiteral("Camera/name"), m_combo->currentText()}});
}

// Anything but the success text counts as a camera failure, including the empty status while the
// wait is still running. The name is stored only on success.
void TestDevCameraUI::nextStep()
{
    if (m_status->text().contains(QStringLiteral("没有问题"))) {
        saveCameraName();
        emit sigNextStack(ExceptionNone, StackResult);
    } else {
        emit sigNextStack(ExceptionCamera, StackResult);
    }
}
