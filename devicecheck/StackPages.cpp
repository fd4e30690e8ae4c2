/*
 * Builds the three pages around the tests and lets each ask for its successor through
 * sigNextStack. The wait page and the welcome page move on after a delay held in a PendingStep,
 * the introduction when its button is clicked. The wait page starts its timers in the constructor,
 * while the welcome page stays put until startTimer is called.
 */
#include "StackPages.h"

#include <QFrame>
#include <QMovie>
#include <QVBoxLayout>

#include "ProcessNetwork.h"

// ---- Wait page -----------------------------------------------------------

StackDetectPre::StackDetectPre(QWidget* parent) : QWidget(parent), m_pending(this)
{
    m_animation = new QLabel(this);
    m_animation->setGeometry(440, 200, 84, 84);
    // QLabel does not take ownership of a movie, so the label is made its parent and deletes it.
    auto* movie = new QMovie(QStringLiteral(":/window/wait_circle"), QByteArray(), m_animation);
    movie->setScaledSize(QSize(84, 84));
    m_animation->setMovie(movie);
    movie->start();

    const QString style = QStringLiteral("font-size:21px;color:#333333;");
    m_textLabel = new QLabel(QStringLiteral("正在连接检测服务"), this);
    m_textLabel->setGeometry(400, 312, 167, 21);
    m_textLabel->setStyleSheet(style);
    m_dotLabel = new QLabel(QStringLiteral("."), this);
    m_dotLabel->setFixedWidth(50);
    m_dotLabel->setGeometry(567, 312, 50, 21);
    m_dotLabel->setStyleSheet(style);

    startTimers();
}

// Can be called again to restart the wait: the old dot timer is stopped and replaced, so two
// timers do not feed the same label.
void StackDetectPre::startTimers()
{
    if (m_dotTimer) {
        m_dotTimer->stop();
        m_dotTimer->deleteLater();
    }
    m_dotTimer = new QTimer(this);
    connect(m_dotTimer, &QTimer::timeout, this, &StackDetectPre::updateTipLabelSlot);
    m_dotTimer->start(devcheck::timings().waitDots);
    // Copied into a local so that the step stops the timer started together with it, not whichever
    // one m_dotTimer holds at that time.
    QTimer* dots = m_dotTimer;
    m_pending.schedule(devcheck::timings().waitPage, [this, dots] {
        dots->stop();
        emit sigNextStack(ExceptionNone, StackBegin);
    });
}

// Stops the pending page change as well as the dots, so a page that has been left does not emit
// sigNextStack later.
void StackDetectPre::cancelPending()
{
    m_pending.cancel();
    if (m_dotTimer)
        m_dotTimer->stop();
}

// Successive timeouts show one, two, three dots and then none. On the fourth the tick is 4, so the
// dots just extended are cleared and the tick goes to 0; the increment below makes it 1 again, the
// value the cycle began with.
void StackDetectPre::updateTipLabelSlot()
{
    m_dots.append(QLatin1Char('.'));
    if (m_tick > 3) {
        m_dots.clear();
        m_tick = 0;
    }
    m_dotLabel->setText(m_dots);
    ++m_tick;
}

// ---- Introduction --------------------------------------------------------

StackDetectBegin::StackDetectBegin(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 36, 20, 30);
    auto* box = new QWidget(this);
    // Without this the palette colour set below would not be painted, as a plain child widget does
    // not fill its background.
    box->setAutoFillBackground(true);
    QPalette pal = box->palette();
    pal.setColor(QPalette::Window, QColor(245, 245, 247));
    box->setPalette(pal);
    layout->addWidget(box);

    auto image = [box](const char* path, int x, int y, int w, int h) {
        auto* label = new QLabel(box);
        label->setGeometry(x, y, w, h);
        label->setPixmap(QPixmap(QLatin1String(path)).scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    };
    image(":/window/num1", 242, 55, 30, 30);
    image(":/window/num2", 444, 55, 30, 30);
    image(":/window/num3", 646, 55, 30, 30);
    // The lines join the number pictures without a gap: the first picture ends at 242 + 30 = 272,
    // and 272 + 172 = 444 is where the second starts. Their y of 70 is the middle of the 30-pixel
    // pictures at 55.
    for (int x : {272, 474}) {
        auto* line = new QFrame(box);
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Sunken);
        line->setGeometry(x, 70, 172, 2);
    }
    const QString captionStyle = QStringLiteral("font-size:16px; color: #333333");
    const std::pair<const char*, int> captions[] = {{"扬声器", 233}, {"麦克风", 435}, {"摄像头", 637}};
    for (const auto& caption : captions) {
        auto* label = new QLabel(QString::fromUtf8(caption.first), box);
        label->setStyleSheet(captionStyle);
        // No layout manages these labels, so they have to take the size of their text themselves.
        label->adjustSize();
        label->move(caption.second, 99);
    }
    image(":/window/speaker", 254, 147, 88, 88);
    image(":/window/mic", 414, 147, 88, 88);
    image(":/window/camera", 574, 147, 88, 88);
    auto* text = new QLabel(QStringLiteral("我们将对你的扬声器、麦克风、摄像头进行检测"), box);
    text->setStyleSheet(QStringLiteral("font-size:18px; color: #333333"));
    // Run only to learn the height of the text; the width is then fixed.
    text->adjustSize();
    text->setGeometry(272, 273, 920, text->height());

    m_start = new QPushButton(QStringLiteral("开始检测"), box);
    m_start->setStyleSheet(QStringLiteral(
        "font-size:21px; color: #ffffff;border:none;border-radius: 20px 20px; "
        "border-image:url(:/window/start_detect_pushbutton)"));
    m_start->setCursor(Qt::PointingHandCursor);
    m_start->setGeometry(390, 337, 140, 42);
    connect(m_start, &QPushButton::clicked, this, [this] { emit sigNextStack(ExceptionNone, StackWelcome); });
}

// ---- Welcome page --------------------------------------------------------

TestDevWelcomeUI::TestDevWelcomeUI(QWidget* parent) : QWidget(parent), m_pending(this)
{
    // Built without the network bar, so frame.network is null here and no ping runs during the
    // welcome.
    const TestPageFrame frame = buildTestPageFrame(this, false);
    QWidget* box = frame.content;
    auto* hi = new QLabel(box);
    hi->setGeometry(322, 114, 65, 68);
    hi->setPixmap(QPixmap(QStringLiteral(":/window/process_hi")).scaled(65, 68));
    auto text = [box](const QString& s, const char* style, int x, int y, int w, int h) {
        auto* label = new QLabel(s, box);
        label->setStyleSheet(QLatin1String(style));
        label->setGeometry(x, y, w, h);
    };
    text(QStringLiteral("见到你真好！"), "font-size:26px; color: #333333", 397, 136, 150, 25);
    text(QStringLiteral("在开始上课之前，"), "font-size:21px; color: #666666", 386, 227, 164, 20);
    text(QStringLiteral("我们先花一分钟做个小测试吧！"), "font-size:21px; color: #666666", 324, 265, 290, 20);
}

// Kept out of the constructor, so the delay counts from the moment the page is entered and not
// from when it was built.
void TestDevWelcomeUI::startTimer()
{
    m_pending.schedule(devcheck::timings().welcome,
                       [this] { emit sigNextStack(ExceptionNone, StackSpeaker); });
}
