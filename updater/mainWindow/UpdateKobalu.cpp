/*
 * Takes the update window through three states: the offer, the running update and the installed
 * result. Construction first settles an installation that an interrupted run left, then builds the
 * widgets and connections, and only then applies the start mode. From there signals drive it: the
 * handlers change m_state, the size and the background as the body reports progress. Once the
 * files are installed, the completion button and a confirmed exit both record the version and
 * start the client for a known mode.
 */
#include "UpdateKobalu.h"

#include "BodyWidget.h"
#include "InstallJournal.h"
#include "TipMessageBox.h"
#include "TitleWidget.h"
#include "UpdaterEnv.h"

#include "Logger.h"
#include "Platform.h"

#include <QApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QPainter>
#include <QRegularExpression>
#include <QScreen>
#include <QSettings>
#include <QVBoxLayout>

namespace {
const QString kLoginMode = QStringLiteral("loginSelectUpdate");
const QString kHandleMode = QStringLiteral("handleSelectUpdate");
const QString kClientImage = QStringLiteral("Kobalu.exe");

std::function<QString(const QString&)>& fileVersionReader()
{
    static std::function<QString(const QString&)> reader;
    return reader;
}

QSize availableSize()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen a common size stands in, so the position arithmetic still has
    // numbers to work with.
    return screen ? screen->availableGeometry().size() : QSize(1920, 1080);
}
} // namespace

UpdateKobalu::UpdateKobalu(QString manifestUrl, QString mode, QWidget* parent)
    : QWidget(parent)
    , m_manifestUrl(std::move(manifestUrl))
    , m_mode(std::move(mode))
    , m_state(Offer)
{
    updater::initResources();
    // Recovery runs before the body exists, so its result is kept here and handed over below. The
    // body must have it before applyStartMode(), which can start the update at once.
    const bool installed = finishInterruptedInstall();
    InitGui();
    m_body->setInstalledAtStart(installed);
    applyStartMode(m_mode);
}

bool UpdateKobalu::finishInterruptedInstall()
{
    QString error;
    const updater::Recovery result = updater::recoverInstallation(updater::appDir(), &error);
    const QString text = updater::recoveryText(result, error);
    if (!text.isEmpty())
        LOG_INFO(L"%s", W(text).c_str());
    return result == updater::Recovery::Finished;
}

void UpdateKobalu::InitGui()
{
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowIcon(QIcon(":/UpdateKobalu/icon"));

    m_title = new TitleWidget(this);
    m_body = new BodyWidget(&m_manifestUrl, this);
    m_tipBox = new TipMessageBox(this);
    m_tipBox->setModal(true);
    m_tipBox->hide();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_title);
    layout->addWidget(m_body);
    layout->setSpacing(0);
    layout->setContentsMargins(15, 15, 15, 15);
    resize(442, 273);

    connect(m_title, &TitleWidget::closeSignal, this, &UpdateKobalu::onTitleClose);
    connect(m_body, &BodyWidget::cancelSignal, this, &UpdateKobalu::onNotUpdated);
    connect(m_body, &BodyWidget::updateSignal, this, &UpdateKobalu::onUpdateImmediately);
    connect(m_body, &BodyWidget::finishedDlFileSignal, this, &UpdateKobalu::onFilesInstalled);
    connect(m_body, &BodyWidget::updateFinishedSignal, this, &UpdateKobalu::onUpdateCompleted);
    connect(m_tipBox, &TipMessageBox::sureExeSignal, this, &UpdateKobalu::onExitUpdate);
}

void UpdateKobalu::applyStartMode(const QString& mode)
{
    // Puts the window in the lower right corner: an available area of 1920 x 1040 and a window of
    // 442 x 273 give (1478, 767). An unknown or empty mode just leaves the offer on show.
    if (mode == kLoginMode) {
        const QSize area = availableSize();
        move(area.width() - width(), area.height() - height());
    } else if (mode == kHandleMode) {
        // Takes the same path as a click on the update button, so it relies on the connections
        // made in InitGui().
        emit m_body->updateSignal();
    }
}

void UpdateKobalu::paintEvent(QPaintEvent*)
{
    // The picture depends on m_state alone, so a handler that changes the state also calls
    // update() to have it redrawn.
    const char* picture = m_state == Installed ? ":/UpdateKobalu/update_step3"
        : m_state == Updating                  ? ":/UpdateKobalu/update_step2"
                                               : ":/UpdateKobalu/update_step1";
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(rect(), QPixmap(QString::fromLatin1(picture)));
}

void UpdateKobalu::onUpdateImmediately()
{
    LOG_INFO(L"Update immediately --> 立即更新");
    m_state = Updating;
    // The client is stopped before the body starts, since its program files may be among those
    // replaced.
    if (isProcessRunning(kClientImage))
        killProcess(kClientImage);
    // Less the two 15-pixel margins this leaves the body 614 pixels, enough for the gray bar that
    // ends at 602.
    resize(644, 273);
    m_body->startUpdate();
    const QSize area = availableSize();
    // Centres the window with its new width, so it must follow the resize: 644 x 273 on 1920 x
    // 1080 gives (638, 403).
    move((area.width() - width()) / 2, (area.height() - height()) / 2);
    update();
}

// Only the client of the installation being updated: another installation's,
// or another session's, runs from another folder.
bool UpdateKobalu::isProcessRunning(const QString& imageName)
{
    return platform::ProcessControl::instance().isRunning(platform::programFileName(imageName), updater::appDir());
}

void UpdateKobalu::killProcess(const QString& imageName)
{
    platform::ProcessControl::instance().kill(platform::programFileName(imageName),
                                              platform::ProcessControl::killWaitMs, updater::appDir());
}

void UpdateKobalu::onNotUpdated()
{
    LOG_INFO(L"Not updated --> 暂不更新");
    // The body also sends cancelSignal when its failure dialog is closed. Only a refusal made
    // while the offer stands is recorded; a failed update just closes the window.
    if (m_state == Offer)
        writeSelectUpdate();
    close();
}

void UpdateKobalu::writeSelectUpdate()
{
    QSettings settings(updater::configFilePath(), QSettings::IniFormat);
    settings.setValue("Update/selectUpdate", true);
}

void UpdateKobalu::onTitleClose() { m_tipBox->show(); }

void UpdateKobalu::onExitUpdate()
{
    LOG_INFO(L"Exit update --> 退出更新");
    m_tipBox->close();
    // The files are already in place, so leaving now has to do the same work as the completion
    // button. In the earlier states there is no new version to record.
    if (m_state == Installed) {
        writeRegistryVersion();
        updateSelectStartKobalu();
    }
    close();
}

void UpdateKobalu::onFilesInstalled()
{
    // Set before update(), so that the repaint picks the last picture, and before an exit can be
    // confirmed for the installed state.
    m_state = Installed;
    resize(442, 243);
    m_body->showCompletion();
    update();
}

void UpdateKobalu::onUpdateCompleted()
{
    LOG_INFO(L"Update completed --> 更新完成");
    writeRegistryVersion();
    updateSelectStartKobalu();
    close();
}

void UpdateKobalu::setFileVersionReader(std::function<QString(const QString&)> reader)
{
    fileVersionReader() = std::move(reader);
}

QString UpdateKobalu::fileVersion(const QString& path)
{
    // A reader that has been set takes over completely, even for a path that does not exist.
    if (fileVersionReader())
        return fileVersionReader()(path);
    if (!QFileInfo(path).isFile())
        return {};
    // Our programs carry the version they were built with.
    const auto v = platform::fileVersion();
    return QString::asprintf("%d.%d.%d.%d", v[0], v[1], v[2], v[3]);
}

int UpdateKobalu::versionToInt(const QString& version)
{
    QString digits = version;
    digits.remove('.');
    static const QRegularExpression decimal(QStringLiteral("^[0-9]+$"));
    if (!decimal.match(digits).hasMatch())
        return 0;
    bool ok = false;
    const int value = digits.toInt(&ok, 10);
    return ok ? value : 0;
}

const char* UpdateKobalu::registryKey()
{
    return "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Kobalu";
}

void UpdateKobalu::writeRegistryVersion()
{
    const QString path = updater::appDir() + "/" + platform::programFileName(kClientImage);
    // Read from the program after installation. An empty version is stored as empty text, with 0
    // as its number.
    const QString version = fileVersion(path);
    platform::PolicyStore& store = platform::PolicyStore::instance();
    store.setValue(QString::fromLatin1(registryKey()), QStringLiteral("DisplayVersion"), version);
    store.setValue(QString::fromLatin1(registryKey()), QStringLiteral("DisplayVersionInt"), versionToInt(version));
}

void UpdateKobalu::updateSelectStartKobalu()
{
    // The client gets back the mode this run was started with; with another mode, or none, no
    // client is started.
    if (m_mode == kLoginMode) {
        LOG_INFO(L"启动Kobalu --> 登陆更新");
        m_body->startClient(kLoginMode);
    } else if (m_mode == kHandleMode) {
        LOG_INFO(L"启动Kobalu --> 手动更新");
        m_body->startClient(kHandleMode);
    }
}
