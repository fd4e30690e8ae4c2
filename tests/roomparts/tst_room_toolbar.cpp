// The room toolbar: switching the speaker and the microphone off and on by
// click and by slider, the volume popups on hover, the status line, the
// network icon and the device-status popup.
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QtTest>

#include "MainWindow/RoomParts/NetStatusUi.h"
#include "MainWindow/RoomParts/UIToolBar.h"
#include "widgets/UISliderVolume.h"

// Drives one toolbar through synthetic clicks, slider moves and hover events, then reads back
// style sheets, tooltips, popup visibility and the volume signals. QtTest runs init() and
// cleanup() around each test and each data row, so no row sees a device left switched off by
// another. The tests for both devices pick their widgets and spy through device(), and hover()
// stands in for the mouse pointer. The remaining tests act on the bar directly, and most first put
// it in a known state so that the checked call has something to change.
class tst_RoomToolbar : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void clickSwitchesOffAndOn_data();
    void clickSwitchesOffAndOn();
    void sliderSwitchesOffAndOn_data();
    void sliderSwitchesOffAndOn();
    void volumePopupOnHover();
    void popupStaysWhileTheMouseIsInIt();
    void statusText_data();
    void statusText();
    void netSpeed_data();
    void netSpeed();
    void statusPopupTexts_data();
    void statusPopupTexts();
    void statusPopupPlacesAboveTheIcon();
    void netIconHoverAndClose();

private:
    // Borrowed pointers into the current bar and its spies, valid only until cleanup(). The name
    // also forms part of the picture names in the button's style sheet, as in "mic_mute", and the
    // tip is the tooltip without its switched-off suffix.
    struct Device {
        QPushButton* button;
        UISliderVolume* slider;
        QSignalSpy* spy;
        QString name;
        QString tip;
    };
    Device device(const QString& which) const;
    // sendEvent() delivers before it returns, so a check right after hover() already sees what the
    // handler did directly; only effects on a timer need waiting. It does not take ownership, so
    // the event can live on the stack.
    static void hover(QWidget* widget, QEvent::Type type)
    {
        QEvent event(type);
        QApplication::sendEvent(widget, &event);
    }

    UIToolBar* m_bar = nullptr;
    QSignalSpy* m_speakerSpy = nullptr;
    QSignalSpy* m_micSpy = nullptr;
};

void tst_RoomToolbar::init()
{
    m_bar = new UIToolBar;
    m_bar->resize(900, 48);
    // The popups open upwards, so the bar needs free screen above it: the volume popup alone takes
    // 136 pixels over its button.
    m_bar->move(200, 600);
    m_bar->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_bar));
    // The spies are attached after the bar is shown, so they hold only volume signals sent from
    // here on.
    m_speakerSpy = new QSignalSpy(m_bar, &UIToolBar::sigSpeakerVolume);
    m_micSpy = new QSignalSpy(m_bar, &UIToolBar::sigMicVolume);
}

void tst_RoomToolbar::cleanup()
{
    // The spies have no parent, so deleting the bar would not free them.
    delete m_speakerSpy;
    delete m_micSpy;
    delete m_bar;
}

tst_RoomToolbar::Device tst_RoomToolbar::device(const QString& which) const
{
    // Any name other than "speaker" selects the microphone.
    if (which == QLatin1String("speaker"))
        return {m_bar->speakerButton(), m_bar->speakerSlider(), m_speakerSpy, which, QStringLiteral("扬声器")};
    return {m_bar->micButton(), m_bar->micSlider(), m_micSpy, which, QStringLiteral("麦克风")};
}

void tst_RoomToolbar::clickSwitchesOffAndOn_data()
{
    QTest::addColumn<QString>("which");
    QTest::newRow("speaker") << "speaker";
    QTest::newRow("microphone") << "mic";
}

// Off: the mute look, the "（禁用）" tooltip, volume 0 and no popup on hover.
// On again: the stored volume is sent once more.
void tst_RoomToolbar::clickSwitchesOffAndOn()
{
    QFETCH(QString, which);
    const Device d = device(which);
    // 20000 is the level the second click has to bring back. Clearing the spy drops the signal
    // from this setup, so the counts below cover the clicks alone.
    d.slider->slider()->setValue(20000);
    d.spy->clear();

    QTest::mouseClick(d.button, Qt::LeftButton);
    QCOMPARE(d.spy->count(), 1);
    // takeFirst() also removes the record, which is why the count after the second click is 1
    // again and not 2.
    QCOMPARE(d.spy->takeFirst().at(0).toInt(), 0);
    QVERIFY(d.button->styleSheet().contains(QStringLiteral("url(:/mianwindow_tutor/%1_mute)").arg(d.name)));
    QVERIFY(!d.button->styleSheet().contains(d.name + QStringLiteral("_normal")));
    QCOMPARE(d.button->toolTip(), d.tip + QStringLiteral("（禁用）"));
    QVERIFY(d.slider->isMuted());
    // Hovering normally opens the volume popup; a device that is switched off must keep it shut.
    hover(d.button, QEvent::Enter);
    QVERIFY(!d.slider->isVisible());

    QTest::mouseClick(d.button, Qt::LeftButton);
    QCOMPARE(d.spy->count(), 1);
    QCOMPARE(d.spy->takeFirst().at(0).toInt(), 20000);
    // Switching on by click gives the hover picture, whereas switching on by the slider gives the
    // normal one.
    QVERIFY(d.button->styleSheet().contains(QStringLiteral("url(:/mianwindow_tutor/%1_hover)").arg(d.name)));
    QCOMPARE(d.button->toolTip(), d.tip);
    QVERIFY(!d.slider->isMuted());
    QVERIFY(!d.slider->isVisible());
}

void tst_RoomToolbar::sliderSwitchesOffAndOn_data()
{
    // QtTest finds rows by the test's own name plus "_data", so sharing them takes this forwarding
    // function.
    clickSwitchesOffAndOn_data();
}

void tst_RoomToolbar::sliderSwitchesOffAndOn()
{
    QFETCH(QString, which);
    const Device d = device(which);
    d.slider->slider()->setValue(1000);
    // takeLast() looks at the newest signal only, so the test does not depend on how many a single
    // slider move sends.
    QCOMPARE(d.spy->takeLast().at(0).toInt(), 1000);
    QVERIFY(!(which == "speaker" ? m_bar->isSpeakerOff() : m_bar->isMicOff()));

    // Dragging to zero counts as switching off and has to give the same look, tooltip and muted
    // state as a click.
    d.slider->slider()->setValue(0);
    QCOMPARE(d.spy->takeLast().at(0).toInt(), 0);
    QVERIFY(d.button->styleSheet().contains(d.name + QStringLiteral("_mute")));
    QCOMPARE(d.button->toolTip(), d.tip + QStringLiteral("（禁用）"));
    QVERIFY(d.slider->isMuted());

    // Any move above zero switches the device on again, with the new value sent rather than the
    // earlier 1000.
    d.slider->slider()->setValue(5000);
    QCOMPARE(d.spy->takeLast().at(0).toInt(), 5000);
    QVERIFY(d.button->styleSheet().contains(d.name + QStringLiteral("_normal")));
    QCOMPARE(d.button->toolTip(), d.tip);
    QVERIFY(!d.slider->isMuted());
    // The other device heard nothing.
    QCOMPARE((which == "speaker" ? m_micSpy : m_speakerSpy)->count(), 0);
}

void tst_RoomToolbar::volumePopupOnHover()
{
    QPushButton* button = m_bar->speakerButton();
    UISliderVolume* slider = m_bar->speakerSlider();
    hover(button, QEvent::Enter);
    QVERIFY(slider->isVisible());
    const QPoint origin = button->mapToGlobal(QPoint(0, 0));
    // The popup sits 2 pixels right of the button's left edge and ends 6 above its top. With the
    // button at (300, 610) on the screen, it starts at (302, 474) and covers 130 pixels down to
    // 604.
    QCOMPARE(slider->geometry(), QRect(origin.x() + 2, origin.y() - 6 - 130, 30, 130));
    QVERIFY(!m_bar->micSlider()->isVisible());

    hover(button, QEvent::Leave);
    // Still open directly after the leave event: closing is delayed, which gives the mouse time to
    // reach the popup. The next line polls until it has closed.
    QVERIFY(slider->isVisible());
    QTRY_VERIFY(!slider->isVisible());
}

// Leaving the button for the popup within 100 ms keeps the popup open.
void tst_RoomToolbar::popupStaysWhileTheMouseIsInIt()
{
    UISliderVolume* slider = m_bar->micSlider();
    hover(m_bar->micButton(), QEvent::Enter);
    hover(m_bar->micButton(), QEvent::Leave);
    // This must follow the leave event without a wait in between, or the closing delay could run
    // out first.
    hover(slider, QEvent::Enter);
    QTest::qWait(300); // the popup does not close within this time
    QVERIFY(slider->isVisible());
    hover(slider, QEvent::Leave);
    // Leaving the popup itself closes it with no delay, so nothing is waited for here.
    QVERIFY(!slider->isVisible());
}

void tst_RoomToolbar::statusText_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("colour");
    QTest::newRow("progress") << 0 << "#FFFFFF";
    // Red here is the colour left by the error message that the test sets first; kind 1 sets none
    // of its own.
    QTest::newRow("stopped keeps the colour") << 1 << "#FF0000";
    QTest::newRow("notice") << 2 << "#FF0000";
    QTest::newRow("error") << 3 << "#FF0000";
}

void tst_RoomToolbar::statusText()
{
    QFETCH(int, kind);
    QFETCH(QString, colour);
    // Starting from red makes the progress row prove a real change to white, and gives the
    // "stopped" row a colour to keep.
    m_bar->setStatusText(MsgError, QStringLiteral("before"));
    // The tags must appear literally in the label, so server or user text cannot turn into
    // formatting.
    m_bar->setStatusText(MsgType(kind), QStringLiteral("<b>连接成功</b>"));
    QCOMPARE(m_bar->statusLabel()->text(), QStringLiteral("<b>连接成功</b>"));
    QCOMPARE(m_bar->statusLabel()->textFormat(), Qt::PlainText);
    QVERIFY2(m_bar->statusLabel()->styleSheet().contains("color:" + colour), qPrintable(m_bar->statusLabel()->styleSheet()));
}

void tst_RoomToolbar::netSpeed_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("flag");
    QTest::addColumn<QString>("icon");
    QTest::addColumn<QString>("shown");
    // The closing bracket belongs to the expected value: "netspeed)" is the picture without a
    // number, used for empty text with flag 1.
    QTest::newRow("reset") << "" << 1 << "netspeed)" << "";
    QTest::newRow("no text, other flag") << "" << 3 << "netspeed_3)" << "";
    QTest::newRow("good") << QStringLiteral("良好") << 5 << "netspeed_5)" << QStringLiteral("良好");
    QTest::newRow("no service") << QStringLiteral("无服务") << 0 << "netspeed_0)" << QStringLiteral("无服务");
}

void tst_RoomToolbar::netSpeed()
{
    QFETCH(QString, text);
    QFETCH(int, flag);
    QFETCH(QString, icon);
    QFETCH(QString, shown);
    // Sets a text and picture 3 beforehand, so the rows with empty text show that the old text is
    // really removed.
    m_bar->setNetSpeed(QStringLiteral("一般"), 3);
    m_bar->setNetSpeed(text, flag);
    // For flag 5 the sheet has to end in "border-image: url(:/mianwindow_tutor/netspeed_5);}".
    QVERIFY2(m_bar->netButton()->styleSheet().endsWith("border-image: url(:/mianwindow_tutor/" + icon + ";}"),
             qPrintable(m_bar->netButton()->styleSheet()));
    QCOMPARE(m_bar->netText()->text(), shown);
}

void tst_RoomToolbar::statusPopupTexts_data()
{
    QTest::addColumn<bool>("speakerOff");
    QTest::addColumn<bool>("micOff");
    QTest::addColumn<bool>("camera");
    QTest::addColumn<QString>("audio");
    QTest::addColumn<bool>("audioTick");
    QTest::addColumn<bool>("hint");
    QTest::newRow("all well") << false << false << true << QStringLiteral("麦克风和扬声器正常") << true << false;
    QTest::newRow("microphone off") << false << true << true << QStringLiteral("麦克风静音") << false << false;
    QTest::newRow("both off") << true << true << false << QStringLiteral("麦克风和扬声器都静音") << false << false;
    // The red text and the hint belong to the speaker being off alone; with both devices off the
    // text is plain and the hint stays hidden.
    QTest::newRow("speaker off") << true << false << false
                                 << QStringLiteral("<font color=\"#FF0000\">扬声器静音</font>") << false << true;
}

// The camera flag pops the status up with the current device states.
void tst_RoomToolbar::statusPopupTexts()
{
    QFETCH(bool, speakerOff);
    QFETCH(bool, micOff);
    QFETCH(bool, camera);
    QFETCH(QString, audio);
    QFETCH(bool, audioTick);
    QFETCH(bool, hint);
    // A new bar has both devices on, so one click each switches them off.
    if (speakerOff)
        QTest::mouseClick(m_bar->speakerButton(), Qt::LeftButton);
    if (micOff)
        QTest::mouseClick(m_bar->micButton(), Qt::LeftButton);
    NetStatusUi* popup = m_bar->statusPopup();
    // Switching devices must not open the status popup; only the camera flag below does.
    QVERIFY(!popup->isVisible());
    m_bar->setCameraFlag(camera);
    QVERIFY(popup->isVisible());
    QVERIFY(!popup->backgroundImage().isNull());
    QCOMPARE(popup->audioText()->text(), audio);
    QCOMPARE(popup->audioIconIsTick(), audioTick);
    // isVisible() is true only if the parents are visible too, so this check works only once the
    // popup is open.
    QCOMPARE(popup->audioHint()->isVisible(), hint);
    if (hint)
        QVERIFY(popup->audioHint()->text().startsWith(QStringLiteral("检测到电脑声音已关闭")));
    QCOMPARE(popup->cameraText()->text(), camera ? QStringLiteral("摄像头正常") : QStringLiteral("摄像头未开启"));
    QVERIFY(popup->cameraText()->styleSheet().contains(camera ? "color:black" : "color:red"));
    QCOMPARE(popup->cameraIconIsTick(), camera);
    // Every text fits: nothing of a line is cut.
    for (QLabel* label : {popup->audioText(), popup->audioHint(), popup->cameraText()})
        if (label->isVisible())
            QVERIFY2(label->width() >= label->sizeHint().width(), qPrintable(label->text()));
}

// The popup stands just above the network icon, its left edge by the icon's.
void tst_RoomToolbar::statusPopupPlacesAboveTheIcon()
{
    m_bar->showStatusPopup(true);
    NetStatusUi* popup = m_bar->statusPopup();
    QVERIFY(popup->isVisible());
    // Mapped to screen coordinates, because the popup's geometry is compared with it directly.
    const QRect icon(m_bar->netButton()->mapToGlobal(QPoint(0, 0)), m_bar->netButton()->size());
    // The gap is under 10 pixels and there is no overlap: with the icon's top at 610, the popup's
    // bottom must lie between 601 and 609.
    QVERIFY2(popup->geometry().bottom() < icon.top() && popup->geometry().bottom() > icon.top() - 10,
             qPrintable(QStringLiteral("popup %1,%2 %3x%4, icon top %5")
                            .arg(popup->x()).arg(popup->y()).arg(popup->width()).arg(popup->height()).arg(icon.top())));
    QVERIFY(qAbs(popup->x() - icon.left()) <= 10);
    m_bar->showStatusPopup(false);
    QVERIFY(!popup->isVisible());
}

void tst_RoomToolbar::netIconHoverAndClose()
{
    NetStatusUi* popup = m_bar->statusPopup();
    // Opens the popup and stores the "off" flag, which the later hover has to show without being
    // told again.
    m_bar->setCameraFlag(false);
    hover(m_bar->netButton(), QEvent::Leave);
    QVERIFY(!popup->isVisible());
    // Hovering fills the popup with the last camera flag.
    hover(m_bar->netButton(), QEvent::Enter);
    QVERIFY(popup->isVisible());
    QCOMPARE(popup->cameraText()->text(), QStringLiteral("摄像头未开启"));
    // The pointing hand is set on the bar, not just on the icon, so leaving the icon has to
    // restore the arrow.
    QCOMPARE(m_bar->cursor().shape(), Qt::PointingHandCursor);
    hover(m_bar->netButton(), QEvent::Leave);
    QVERIFY(!popup->isVisible());
    QCOMPARE(m_bar->cursor().shape(), Qt::ArrowCursor);

    // Opened by call instead of by hover, so the close button alone accounts for the popup
    // disappearing.
    m_bar->showStatusPopup(true);
    QTest::mouseClick(popup->closeButton(), Qt::LeftButton);
    QVERIFY(!popup->isVisible());
}

QTEST_MAIN(tst_RoomToolbar)
#include "tst_room_toolbar.moc"
