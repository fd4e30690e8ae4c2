/*
 * Shows one fixed-size, frameless dialog in three states and, from the upgrade state, hands over
 * to the external Updater and ends the client. The caller stores the notes and version first;
 * showMode then copies them into the widgets, shows the ones the mode needs and opens the window.
 * A later setVersionInfo does not change a dialog already on screen, while the update path is read
 * only at the click. The main button's text, not the stored mode, decides what that click does.
 * The mouse handlers stand in for the missing title bar, so the window can still be dragged.
 */
#include "TitleBar/UITitleUpdateVersion.h"

#include "Utils/Utils.h"
#include "log/Logger.h"
#include "widgets/ScaledPixmap.h"
#include "widgets/WidgetStyle.h"
#include "Platform.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {
// One handler shared by all dialogs, created empty on the first call. It is returned by reference
// so that setExitHandler can assign through it; while it is empty, the upgrade click falls back to
// QCoreApplication::exit(0).
UITitleUpdateVersion::ExitHandler& exitHandler()
{
    static UITitleUpdateVersion::ExitHandler handler;
    return handler;
}

// The outcome over the version ("%1"), sized for the 140 x 50 result box: a
// CJK line is nearly one and a half times its type high, so two lines with a
// blank one between them, at the sizes they once had, were cut at the bottom
// and the longer heading at the side.
QString resultText(const QString& outcome)
{
    // Both arguments go in at once: %1 becomes the escaped outcome and %2 becomes a literal %1,
    // which the caller's own arg() fills with the version. The caller must escape that version
    // itself, because the label renders HTML. For version 2.5 the second line ends in v2.5.
    return QStringLiteral("<span style='font-size:13px; color:#333333;'>%1</span><br>"
                          "<span style='font-size:12px; color:#666666;'>版本号：v%2</span>")
        .arg(outcome.toHtmlEscaped(), QStringLiteral("%1"));
}
} // namespace

#ifdef KOBALU_TEST_HOOKS
void UITitleUpdateVersion::setExitHandler(ExitHandler handler)
{
    exitHandler() = std::move(handler);
}
#endif

UITitleUpdateVersion::UITitleUpdateVersion(QWidget* parent)
    : QWidget(parent)
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    // The window blocks input to the client's other windows, yet show() returns at once, so
    // showMode does not wait for the user's answer.
    setAttribute(Qt::WA_ShowModal);
    setFixedSize(415, 245);
    initUi();
    hide();
}

void UITitleUpdateVersion::initUi()
{
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("title_label"));
    m_title->setFixedSize(145, 16);
    m_title->setStyleSheet(QStringLiteral("QLabel{font: 16px normal \"微软雅黑\";color: #666666;}"));

    m_closeButton = new QPushButton(this);
    m_closeButton->setObjectName(QStringLiteral("close_button"));
    m_closeButton->setFixedSize(10, 10);
    m_closeButton->setToolTip(QStringLiteral("关闭"));
    m_closeButton->setFocusPolicy(Qt::NoFocus);
    m_closeButton->setStyleSheet(
        QStringLiteral("QPushButton{background: transparent;border-image: url(:/titlebar/upgrade_button_close);}"));

    m_notes = new QTextEdit(this);
    m_notes->setObjectName(QStringLiteral("notes_textEdit"));
    m_notes->setFixedSize(240, 100);
    m_notes->setReadOnly(true);
    m_notes->setContextMenuPolicy(Qt::NoContextMenu);
    m_notes->setStyleSheet(QStringLiteral(
        "QTextEdit{font: 13px normal \"微软雅黑\";background: transparent;border-width: 0;border-style: outset;}"));

    m_result = new QLabel(this);
    m_result->setObjectName(QStringLiteral("result_label"));
    m_result->setFixedSize(140, 50);
    m_result->setAlignment(Qt::AlignCenter);
    m_result->setTextFormat(Qt::RichText);

    m_mainButton = new QPushButton(this);
    m_mainButton->setObjectName(QStringLiteral("upgrade_button"));
    m_mainButton->setFixedSize(128, 32);
    m_mainButton->setCursor(Qt::PointingHandCursor);
    m_mainButton->setFocusPolicy(Qt::NoFocus);
    m_mainButton->setStyleSheet(QStringLiteral(
        "QPushButton{font: 13px normal \"微软雅黑\";color: #FFFFFF;border-image: url(:/titlebar/upgrade_button);}"));

    auto* header = new QHBoxLayout;
    header->addSpacing(10);
    header->addWidget(m_title);
    header->addStretch();
    header->addWidget(m_closeButton);
    header->addSpacing(10);

    // Notes and result share the space between the two stretches. A hidden widget takes no room in
    // a layout, so the one that updateVisibility leaves visible gets the middle to itself.
    auto* column = new QVBoxLayout(this);
    column->addSpacing(10);
    column->addLayout(header);
    column->addStretch();
    column->addWidget(m_notes, 0, Qt::AlignHCenter);
    column->addWidget(m_result, 0, Qt::AlignHCenter);
    column->addStretch();
    column->addWidget(m_mainButton, 0, Qt::AlignHCenter);
    column->addSpacing(10);
    column->setContentsMargins(10, 10, 10, 10);

    connect(m_closeButton, &QPushButton::clicked, this, &QWidget::hide);
    connect(m_mainButton, &QPushButton::clicked, this, &UITitleUpdateVersion::on_btnUpgrade_clicked);
}

void UITitleUpdateVersion::setUpdatePath(const QString& path)
{
    m_updatePath = path;
}

void UITitleUpdateVersion::setVersionInfo(const QString& info, const QString& version)
{
    m_info = info;
    m_version = version;
}

void UITitleUpdateVersion::showMode(int mode)
{
    m_mode = mode;
    setMode();
    updateVisibility();
    // With 1920 x 1040 available, the corner lands at ((1920 - 415) / 2, (1040 - 245) / 2) = (752,
    // 397). Without a primary screen the move is left out and the dialog still opens.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move((area.width() - width()) / 2, (area.height() - height()) / 2);
    }
    show();
}

void UITitleUpdateVersion::setMode()
{
    switch (m_mode) {
    case 0:
        m_title->setText(QStringLiteral("发现Kobalu新版本"));
        m_notes->setText(widgets::shownText(m_info));
        m_mainButton->setText(QStringLiteral("一键升级"));
        break;
    case 1:
        // No title is set for this mode, because updateVisibility hides the title label.
        m_result->setText(resultText(QStringLiteral("升级成功")).arg(m_version.toHtmlEscaped()));
        m_mainButton->setText(QStringLiteral("完成"));
        break;
    case 2:
        m_title->setText(QStringLiteral("Kobalu"));
        m_result->setText(resultText(QStringLiteral("当前版本已是最新版本")).arg(m_version.toHtmlEscaped()));
        m_mainButton->setText(QStringLiteral("知道了"));
        break;
    // An unknown mode keeps the texts of the previous call, and updateVisibility then changes
    // nothing but the main button, which it shows.
    default:
        break;
    }
}

void UITitleUpdateVersion::updateVisibility()
{
    switch (m_mode) {
    case 0:
        m_title->show();
        m_notes->show();
        m_closeButton->show();
        m_result->hide();
        break;
    case 1:
        m_title->hide();
        m_notes->hide();
        // With the close button gone, the main button is the dialog's own way out of this mode.
        m_closeButton->hide();
        m_result->show();
        break;
    case 2:
        m_title->show();
        m_notes->hide();
        m_closeButton->show();
        m_result->show();
        break;
    default:
        break;
    }
    m_mainButton->show();
}

void UITitleUpdateVersion::on_btnUpgrade_clicked()
{
    // Only mode 0 puts this text on the button, so the literal here and the one in setMode must
    // change together; otherwise an upgrade click would merely hide the dialog. The texts of modes
    // 1 and 2 take this branch.
    if (m_mainButton->text() != QStringLiteral("一键升级")) {
        hide();
        return;
    }
    LOG_INFO(L"%s", L"Update : update file");
    if (Utils::isProcessRunning(QStringLiteral("Updater.exe")))
        Utils::killProcess(QStringLiteral("Updater.exe"));
    const QString program = Utils::appDir() + QLatin1Char('/') + platform::programFileName(QStringLiteral("Updater"));
    // A detached process outlives its parent, which matters because the client ends a few lines
    // below. m_updatePath is placed between the scheme and /config/updateCfg.json, so it must not
    // bring a scheme of its own.
    QProcess::startDetached(program, {QStringLiteral("http://") + m_updatePath + QStringLiteral("/config/updateCfg.json"),
                                      QStringLiteral("handleSelectUpdate")});
    LOG_INFO(L"%s", L"--------------------------Update End-----------------------------");
    // The client ends here without the usual quit; the screen still must not
    // stay tinted by the eye-care mode.
    Utils::setEyeCare(false);
    // The second pair of parentheses calls the stored handler with exit code 0.
    if (exitHandler())
        exitHandler()(0);
    else
        QCoreApplication::exit(0);
}

void UITitleUpdateVersion::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_dragging = true;
        m_pressPoint = event->pos();
    }
}

void UITitleUpdateVersion::mouseReleaseEvent(QMouseEvent* event)
{
    Q_UNUSED(event);
    m_dragging = false;
}

// Both points are relative to the dialog, so their difference is how far the cursor has left the
// grabbed spot. Pressed at (20, 10) and moved to (25, 13), the window shifts by (5, 3), which puts
// the cursor back over (20, 10).
void UITitleUpdateVersion::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragging)
        move(pos() + event->pos() - m_pressPoint);
}

void UITitleUpdateVersion::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    drawScaled(painter, rect(), QPixmap(QStringLiteral(":/titlebar/upgrade_bg")));
}
