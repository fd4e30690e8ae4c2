/*
 * Drives small dialogs, popups, labels and pixmap helpers directly and compares their sizes,
 * texts, signals and pixels with exact values. A slot whose name ends in _data fills a table, and
 * Qt Test then runs the slot of the same name once per row, which fetches its values by column
 * name. Child widgets are found by object name, so renaming contentLabel or okButton breaks tests
 * though nothing visible changes. Mouse and hover events are built by hand and sent straight to
 * the widget, so no real pointer takes part. Some dialogs delete themselves on close, so the tests
 * watch those through a QPointer and delete by hand just the ones left open.
 */
#include "widgets/DialogMessage.h"
#include "widgets/FittedLabel.h"
#include "widgets/ScaledPixmap.h"
#include "widgets/UICommon.h"
#include "widgets/UIEditControl.h"
#include "widgets/UIFramelessWindow.h"
#include "widgets/UILoadPage.h"
#include "widgets/UISliderVolume.h"
#include "widgets/UIToast.h"
#include "widgets/UIViewControl.h"
#include "widgets/WidgetStyle.h"

#include <QClipboard>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFontInfo>
#include <QLabel>
#include <QMovie>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTextEdit>
#include <QTranslator>
#include <QtTest>
#include <memory>

class tst_SmallWidgets : public QObject {
    Q_OBJECT

private slots:
    void toastGoesAfterItsTime();
    void toastLook();
    void loadPageAnimates();
    void editLimit_data();
    void editLimit();
    void editButtons_data();
    void editButtons();
    void viewButtons_data();
    void viewButtons();
    void lessonDialogsDrag_data();
    void lessonDialogsDrag();
    void commonPanelPaint();
    void sliderReportsPreviousAndNew();
    void sliderClosesWhenLeft();
    void framelessWindowDrags();
    void chineseUiFontResolves();
    void fittedLabelShowsWholeText_data();
    void fittedLabelShowsWholeText();
    void scaledPixmapScalesOncePerSize();
    void scaledPixmapLetsItsSourceGo();
    void drawScaledStretchesOverTheTarget();
    void shownTextCut_data();
    void shownTextCut();
    void longTextsShownElided_data();
    void longTextsShownElided();
    void qtDialogsSpeakChinese();
};

// The toast is asked to live 300 ms. Nothing is returned to the test, so it looks the toast up
// among the parent's children.
void tst_SmallWidgets::toastGoesAfterItsTime()
{
    QWidget parent;
    parent.resize(600, 500);
    parent.show();
    UIToast::showToast("已复制", &parent, 300);
    QPointer<UIToast> toast = parent.findChild<UIToast*>();
    QVERIFY(toast);
    QVERIFY(toast->isVisible());
    QCOMPARE(toast->size(), QSize(270, 60));
    QCOMPARE(toast->findChild<QLabel*>("contentLabel")->text(), QString("已复制"));
    QTest::qWait(100); // the toast stays at least this long
    QVERIFY(toast);
    // A QPointer turns null when its object is destroyed, so this demands deletion and not mere
    // hiding. The macro keeps running the event loop while it waits, which timers and deferred
    // deletes need.
    QTRY_VERIFY_WITH_TIMEOUT(toast.isNull(), 2000);
}

void tst_SmallWidgets::toastLook()
{
    UIToast toast("提示", 10000, nullptr);
    QImage img(toast.size(), QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    // DrawChildren without DrawWindowBackground keeps Qt from filling the window background first.
    // With that fill the corner pixel could not prove that the panel leaves it empty.
    toast.render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
    // The dark translucent panel, rounded corners left empty.
    QCOMPARE(img.pixelColor(135, 5).alpha(), 200);
    QCOMPARE(img.pixelColor(0, 0).alpha(), 0);
    auto* label = toast.findChild<QLabel*>("contentLabel");
    // The 30 px label sits in the middle of the 60 px toast: (60 - 30) / 2 = 15 above and below.
    QCOMPARE(label->geometry(), QRect(0, 15, 270, 30));
    QCOMPARE(label->alignment(), Qt::AlignHCenter | Qt::AlignVCenter);
    // White text somewhere in the label's band.
    bool white = false;
    // Where glyphs fall depends on the font, so one bright pixel in a 70 by 30 area around the
    // centre column 135 is enough. The search stops at the first hit.
    for (int x = 100; x < 170 && !white; ++x)
        for (int y = 15; y < 45 && !white; ++y)
            white = img.pixelColor(x, y).lightness() > 200;
    QVERIFY(white);
}

// The page is never shown here, so the movie must already be running once the constructor returns.
void tst_SmallWidgets::loadPageAnimates()
{
    UILoadPage page;
    QVERIFY(page.movie()->isValid());
    QCOMPARE(page.movie()->state(), QMovie::Running);
    QCOMPARE(page.findChild<QLabel*>("contentLabel")->text(), QString("正在疯狂加载中，请稍等..."));
    QCOMPARE(page.palette().color(QPalette::Window), QColor("#EEEEEE"));
}

void tst_SmallWidgets::editLimit_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("insert");
    QTest::addColumn<int>("at");
    QTest::addColumn<QString>("expected");
    const QString a200(200, 'a');
    QTest::newRow("250 pasted") << "" << QString(250, 'x') << 0 << QString(200, 'x');
    QTest::newRow("20000 pasted") << "" << QString(20000, 'y') << 0 << QString(200, 'y');
    // The text is full and b goes in at position 10: 10 + 1 + 189 = 200. What falls off is the
    // last a, not the character just typed.
    QTest::newRow("typed into full middle") << a200 << "b" << 10 << (QString(10, 'a') + "b" + QString(189, 'a'));
    QTest::newRow("exactly 200 kept") << "" << a200 << 0 << a200;
    // The leading a shifts the pairs to odd positions: one unit plus 150 characters of two UTF-16
    // units makes 301. A cut at 200 would keep the first half of the pair at 199 and 200, so the
    // expected text stops at 199 units, an a and 99 whole characters.
    QString pairs("a");
    for (int i = 0; i < 150; ++i)
        pairs += QString::fromUtf8("\xF0\x9F\x98\x80");
    QTest::newRow("no half character") << "" << pairs << 0 << pairs.left(199);
}

void tst_SmallWidgets::editLimit()
{
    QFETCH(QString, start);
    QFETCH(QString, insert);
    QFETCH(int, at);
    QFETCH(QString, expected);
    auto* dialog = new UIEditControl(start);
    QTextEdit* edit = dialog->inputEdit();
    QTextCursor cursor = edit->textCursor();
    // The cursor must be placed in a copy and handed back with setTextCursor; changing the copy
    // alone does not move the editor's own cursor.
    cursor.setPosition(at);
    edit->setTextCursor(cursor);
    QElapsedTimer clock;
    clock.start();
    edit->insertPlainText(insert);
    // Guards the 20000 row: cutting a long paste must not take time that grows out of hand with
    // its length.
    QVERIFY(clock.elapsed() < 2000);
    QCOMPARE(edit->toPlainText(), expected);
    // The cursor ends behind the last kept character, even when the insertion was in the middle:
    // the row that types at 10 expects 200, not 11.
    QCOMPARE(edit->textCursor().position(), expected.size());
    delete dialog;
}

void tst_SmallWidgets::editButtons_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("oks");
    QTest::addColumn<int>("cancels");
    QTest::addColumn<bool>("closed");
    QTest::newRow("ok with text") << "数学" << "okButton" << 1 << 0 << true;
    // OK with no text still sends its signal once, carrying the empty string, but the dialog stays
    // open. The close button differs from cancel in sending neither signal.
    QTest::newRow("ok when empty") << "" << "okButton" << 1 << 0 << false;
    QTest::newRow("cancel") << "数学" << "cancelButton" << 0 << 1 << true;
    QTest::newRow("close button") << "数学" << "closeButton" << 0 << 0 << true;
}

void tst_SmallWidgets::editButtons()
{
    QFETCH(QString, text);
    QFETCH(QString, button);
    QFETCH(int, oks);
    QFETCH(int, cancels);
    QFETCH(bool, closed);
    // The dialog may delete itself, so a plain pointer would dangle by the end of the test.
    QPointer<UIEditControl> dialog = new UIEditControl(text);
    QCOMPARE(dialog->size(), QSize(620, 285));
    QCOMPARE(dialog->inputEdit()->placeholderText(), QString("请输入200字以内的上课信息"));
    QSignalSpy ok(dialog.data(), &UIEditControl::sigEditOk);
    QSignalSpy cancel(dialog.data(), &UIEditControl::sigEditCancel);
    dialog->show();
    dialog->findChild<QPushButton*>(button)->click();
    // click() runs the handlers before it returns, so the signals can be counted at once. The
    // deletion checked further down needs the event loop and is polled for.
    QCOMPARE(ok.count(), oks);
    QCOMPARE(cancel.count(), cancels);
    // Without an emission the spy is empty and first() would have nothing to return.
    if (oks)
        QCOMPARE(ok.first().first().toString(), text);
    if (closed) {
        QTRY_VERIFY(dialog.isNull()); // deleted on close
    } else {
        QVERIFY(dialog->isVisible());
        delete dialog;
    }
}

void tst_SmallWidgets::viewButtons_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("edits");
    QTest::addColumn<int>("cancels");
    QTest::newRow("edit") << "editButton" << 1 << 0;
    QTest::newRow("cancel") << "cancelButton" << 0 << 1;
    QTest::newRow("close button") << "closeButton" << 0 << 0;
}

void tst_SmallWidgets::viewButtons()
{
    QFETCH(QString, button);
    QFETCH(int, edits);
    QFETCH(int, cancels);
    QPointer<UIViewControl> dialog = new UIViewControl("请讲一下函数");
    QCOMPARE(dialog->size(), QSize(620, 270));
    QCOMPARE(dialog->findChild<QLabel*>("contentLabel")->text(), QString("请讲一下函数"));
    dialog->show();
    bool closedBeforeEdit = false;
    // The handler runs during the emission, so it records whether the dialog was already hidden
    // when sigEdit went out. Looking after click() returned would not tell the order. The dialog
    // must still exist at that moment, since the handler reads it.
    connect(dialog.data(), &UIViewControl::sigEdit, this, [&] { closedBeforeEdit = !dialog->isVisible(); });
    QSignalSpy edit(dialog.data(), &UIViewControl::sigEdit);
    QSignalSpy cancel(dialog.data(), &UIViewControl::sigCancel);
    dialog->findChild<QPushButton*>(button)->click();
    QCOMPARE(edit.count(), edits);
    QCOMPARE(cancel.count(), cancels);
    if (edits)
        QVERIFY(closedBeforeEdit);
    QTRY_VERIFY(dialog.isNull());
}

void tst_SmallWidgets::lessonDialogsDrag_data()
{
    QTest::addColumn<bool>("editor");
    QTest::newRow("edit") << true;
    QTest::newRow("view") << false;
}

void tst_SmallWidgets::lessonDialogsDrag()
{
    QFETCH(bool, editor);
    // The two branches have different types, so both are cast to the QDialog base they share.
    QDialog* dialog = editor ? static_cast<QDialog*>(new UIEditControl("x"))
                             : static_cast<QDialog*>(new UIViewControl("x"));
    QVERIFY(dialog->windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(!(dialog->windowFlags() & Qt::WindowContextHelpButtonHint));
    dialog->move(100, 100);
    dialog->show();
    // Read back after show(), because a window system may put the window elsewhere than asked. The
    // later positions are measured from here.
    const QPoint start = dialog->pos();
    const QPoint inside(300, 8);
    // The local position is worked out anew for each event, as a real one would be: once the
    // dialog has moved, the same global point lies elsewhere inside it.
    auto send = [&](QEvent::Type type, QPoint global, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent e(type, dialog->mapFromGlobal(global), global, button, buttons, Qt::NoModifier);
        QApplication::sendEvent(dialog, &e);
    };
    const QPoint pressed = dialog->mapToGlobal(inside);
    send(QEvent::MouseButtonPress, pressed, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, pressed + QPoint(-30, 45), Qt::NoButton, Qt::LeftButton);
    // The dialog moves by as much as the pointer did. From (100, 100), for instance, it would land
    // at (70, 145).
    QCOMPARE(dialog->pos(), start + QPoint(-30, 45));
    send(QEvent::MouseButtonRelease, pressed + QPoint(-30, 45), Qt::LeftButton, Qt::NoButton);
    // After the release the pointer moves with no button held, and the dialog must stay where the
    // drag left it.
    send(QEvent::MouseMove, pressed + QPoint(80, 80), Qt::NoButton, Qt::NoButton);
    QCOMPARE(dialog->pos(), start + QPoint(-30, 45));
    delete dialog;
}

// Samples the panel at its centre, edges and corners. The picture starts transparent, so an alpha
// of 0 means that nothing was painted there.
void tst_SmallWidgets::commonPanelPaint()
{
    UICommon panel;
    panel.resize(100, 50);
    QImage img(100, 50, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    panel.render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
    QCOMPARE(img.pixelColor(50, 25), QColor(Qt::white));
    QCOMPARE(img.pixelColor(50, 0), QColor(Qt::white));
    QCOMPARE(img.pixelColor(0, 0).alpha(), 0);  // rounded corner
    QCOMPARE(img.pixelColor(99, 49).alpha(), 0);
    QCOMPARE(img.pixelColor(99, 25).alpha(), 0); // the rectangle ends one pixel early
    QCOMPARE(img.pixelColor(98, 25), QColor(Qt::white));
}

void tst_SmallWidgets::sliderReportsPreviousAndNew()
{
    UISliderVolume speaker(UISliderVolume::Speaker, nullptr);
    QCOMPARE(speaker.size(), QSize(30, 130));
    // The slider starts in the middle of its range: 65535 / 2, rounded down, is 32767.
    QCOMPARE(speaker.speakerVolume(), 32767);
    QCOMPARE(speaker.micVolume(), 32767);
    QCOMPARE(speaker.slider()->maximum(), 65535);
    QSignalSpy spk(&speaker, &UISliderVolume::sigSpeakerVolume);
    QSignalSpy mic(&speaker, &UISliderVolume::sigMicVolume);
    speaker.slider()->setValue(100);
    speaker.slider()->setValue(200);
    QCOMPARE(spk.count(), 2);
    // The signal carries the old value first, then the new one. Two changes in a row must link up:
    // 32767 to 100, then 100 to 200.
    QCOMPARE(spk.at(0), (QList<QVariant>{32767, 100}));
    QCOMPARE(spk.at(1), (QList<QVariant>{100, 200}));
    QCOMPARE(mic.count(), 0);
    // Both getters report the one slider position whatever the kind of the popup; the kind decides
    // which signal is sent.
    QCOMPARE(speaker.micVolume(), 200);

    UISliderVolume microphone(UISliderVolume::Microphone, nullptr);
    QSignalSpy mic2(&microphone, &UISliderVolume::sigMicVolume);
    microphone.slider()->setValue(0);
    QCOMPARE(mic2.at(0), (QList<QVariant>{32767, 0}));
    // Muting is a state of its own: volume 0 does not set it.
    QVERIFY(!microphone.isMuted());
    microphone.setMuted(true);
    QVERIFY(microphone.isMuted());
}

// Leaving must hide the popup without deleting it, since here it lives on the stack.
void tst_SmallWidgets::sliderClosesWhenLeft()
{
    UISliderVolume popup(UISliderVolume::Speaker, nullptr);
    popup.show();
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(&popup, &enter);
    QVERIFY(popup.isHovered());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&popup, &leave);
    QVERIFY(!popup.isHovered());
    QVERIFY(!popup.isVisible());
}

void tst_SmallWidgets::framelessWindowDrags()
{
    // Made with new because the window becomes its parent and deletes it; a label on the stack
    // would be destroyed twice.
    auto* content = new QLabel("内容");
    UIFramelessWindow window(content);
    QVERIFY(window.windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(content->parentWidget(), &window);
    window.move(100, 100);
    window.show();
    const QPoint start = window.pos();
    auto send = [&](QEvent::Type type, QPoint global) {
        // The left button is reported as held in every event sent here, even the move after the
        // release. So the drag has to end because of the release itself, not because a later move
        // shows no button.
        QMouseEvent e(type, window.mapFromGlobal(global), global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&window, &e);
    };
    send(QEvent::MouseButtonPress, QPoint(300, 300));
    send(QEvent::MouseMove, QPoint(330, 320));
    // The pointer went from (300, 300) to (330, 320), so the window shifts by (30, 20).
    QCOMPARE(window.pos(), start + QPoint(30, 20));
    send(QEvent::MouseButtonRelease, QPoint(330, 320));
    send(QEvent::MouseMove, QPoint(400, 400));
    QCOMPARE(window.pos(), start + QPoint(30, 20));
}

void tst_SmallWidgets::chineseUiFontResolves()
{
    widgets::installFontSubstitutions();
    for (const char* family : {"微软雅黑", "Microsoft YaHei"}) {
        QFont font(QString::fromUtf8(family));
        // QFont keeps the family asked for, while QFontInfo tells which one was really matched.
        // The test therefore needs a Noto Sans CJK font installed on the machine.
        QVERIFY2(QFontInfo(font).family().contains("Noto Sans CJK"), qPrintable(QFontInfo(font).family()));
    }
    // The user card and the update dialog put the keyword after the size.
    for (const char* style : {"QLabel{font: 12px normal \"微软雅黑\";}", "QLabel{font: normal 14px \"微软雅黑\";}"}) {
        QLabel label(QStringLiteral("小学"));
        label.setStyleSheet(QString::fromUtf8(style));
        // A style sheet font is applied when the widget is polished, which normally waits for the
        // first show. This label is never shown, so it is polished by hand.
        label.ensurePolished();
        const QString used = QFontInfo(label.font()).family();
        // Stricter than the loop above: the simplified Chinese variant is required, not just some
        // Noto CJK font.
        QVERIFY2(used.contains("Noto Sans CJK SC"), qPrintable(QString::fromUtf8(style) + " -> " + used));
    }
}

void tst_SmallWidgets::shownTextCut_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    const int max = widgets::kMaxShownChars;
    const QString ellipsis(QChar(0x2026));
    QTest::newRow("short") << "班级信息" << "班级信息";
    QTest::newRow("at the limit") << QString(max, 'a') << QString(max, 'a');
    // The ellipsis counts towards the limit: max + 1 characters become max - 1 plus the ellipsis,
    // max in all.
    QTest::newRow("one over") << QString(max + 1, 'a') << QString(max - 1, 'a') + ellipsis;
    // A character outside the basic plane is never cut in half.
    const QString pair = QString::fromUcs4(U"\U0001F600");
    // The pair takes positions max - 2 and max - 1, and a cut after max - 1 units would split it.
    // It is dropped whole, so the result is one unit shorter than the limit.
    QTest::newRow("pair at the cut") << QString(max - 2, 'a') + pair + "bb" << QString(max - 2, 'a') + ellipsis;
}

void tst_SmallWidgets::shownTextCut()
{
    QFETCH(QString, text);
    // QTEST fetches the expected value from the named column itself, so no QFETCH is needed for
    // it.
    QTEST(widgets::shownText(text), "shown");
}

void tst_SmallWidgets::longTextsShownElided_data()
{
    QTest::addColumn<QString>("widget");
    QTest::newRow("message box") << "box";
    QTest::newRow("toast") << "toast";
    QTest::newRow("lesson information") << "view";
}

// Eight million characters from the service reach the screen as a short text,
// at once, instead of being laid out for seconds.
void tst_SmallWidgets::longTextsShownElided()
{
    QFETCH(QString, widget);
    // Five characters repeated 1600000 times give the eight million. The string is built before
    // the clock starts, so its cost is not counted.
    const QString text = QStringLiteral("很长的说明").repeated(1600000);
    QElapsedTimer clock;
    clock.start();
    std::unique_ptr<QWidget> shown;
    QString label;
    if (widget == "box") {
        auto* box = new DialogMessage;
        box->setText(text);
        shown.reset(box);
        // Read back from the box itself, so the text has to be shortened when it is set and not
        // while painting.
        label = box->text();
    } else if (widget == "toast") {
        shown = std::make_unique<UIToast>(text, 10000, nullptr);
        label = shown->findChild<QLabel*>("contentLabel")->text();
    } else {
        shown = std::make_unique<UIViewControl>(text);
        label = shown->findChild<QLabel*>("contentLabel")->text();
    }
    shown->show();
    // Layout and painting may wait for the event loop, so pending events are run inside the timed
    // stretch.
    QCoreApplication::processEvents();
    QVERIFY2(clock.elapsed() < 1000, qPrintable(QStringLiteral("%1 ms").arg(clock.elapsed())));
    QCOMPARE(label, widgets::shownText(text));
    QCOMPARE(label.size(), widgets::kMaxShownChars);
}

namespace {
// Pixels of a label's picture that differ from its background: its ink.
int inkOf(QLabel& label, const QSize& box)
{
    label.setStyleSheet(QStringLiteral("background: white;"));
    label.setFixedSize(box);
    const QImage picture = label.grab().toImage();
    int ink = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            ink += qGray(picture.pixel(x, y)) < 200;
    return ink;
}
} // namespace

void tst_SmallWidgets::fittedLabelShowsWholeText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QSize>("box");
    QTest::addColumn<int>("minPixels");  // the smallest size the text may take
    // The login page's links: 13 px type in a box 13 px high.
    QTest::newRow("forgotten password") << "忘记密码？" << QSize(80, 13) << 11;
    QTest::newRow("new user") << "新用户注册" << QSize(80, 13) << 11;
    QTest::newRow("latin with descenders") << "typing" << QSize(80, 13) << 11;
    // Five Chinese characters are each about as wide as the type size: 5 x 13 = 65 px does not fit
    // in 50, while 5 x 10 = 50 just does. Hence the lower minimum of 8; the other boxes are 80
    // wide and limit the height alone.
    QTest::newRow("too narrow") << "新用户注册" << QSize(50, 13) << 8;
}

// A plain label cuts the text in such a box; the fitted one shows exactly the
// ink it shows in a box high enough, at the size the style asks for or close.
void tst_SmallWidgets::fittedLabelShowsWholeText()
{
    QFETCH(QString, text);
    QFETCH(QSize, box);
    QFETCH(int, minPixels);
    widgets::installFontSubstitutions();
    QFont font(QStringLiteral("微软雅黑"));
    font.setPixelSize(13);

    QLabel plain(text);
    plain.setFont(font);
    QLabel tallPlain(text);
    tallPlain.setFont(font);
    // Makes sure that the box really is too low for this font. If the plain label lost nothing
    // here, the comparison at the end would prove nothing.
    QVERIFY(inkOf(plain, box) < inkOf(tallPlain, QSize(box.width(), 60)));

    FittedLabel fitted(text);
    fitted.setFont(font);
    fitted.setFixedSize(box);
    // Asked for after the text, font and size are set, since the fit depends on all three.
    const QFont used = fitted.fittedFont();
    QVERIFY2(used.pixelSize() >= minPixels, qPrintable(QString::number(used.pixelSize())));
    FittedLabel tall(text);
    // The reference label gets the fitted font and room to spare, at the same width. Equal ink
    // then means that the low box cut nothing off.
    tall.setFont(used);
    QCOMPARE(inkOf(fitted, box), inkOf(tall, QSize(box.width(), 60)));
}

void tst_SmallWidgets::scaledPixmapScalesOncePerSize()
{
    QPixmap source(40, 20);
    source.fill(Qt::red);
    ScaledPixmap picture(source);
    // Pixmaps that share their data have the same cacheKey, so equal keys prove that no new
    // picture was made.
    QCOMPARE(picture.at(QSize(40, 20)).cacheKey(), source.cacheKey());  // no copy at its own size
    const qint64 first = picture.at(QSize(80, 40)).cacheKey();
    QCOMPARE(picture.at(QSize(80, 40)).size(), QSize(80, 40));
    QCOMPARE(picture.at(QSize(80, 40)).cacheKey(), first);  // kept, not made again
    // To cover 80 by 60 the 40 by 20 source must grow by the larger of 2 and 3: three times gives
    // 120 by 60.
    QCOMPARE(picture.at(QSize(80, 60), Qt::KeepAspectRatioByExpanding).size(), QSize(120, 60));
    // One scaled copy is kept at a time. The request for another size replaced it, so 80 by 40 has
    // to be made again and gets a new key.
    QVERIFY(picture.at(QSize(80, 40)).cacheKey() != first);  // another size in between
    QPixmap other(40, 20);
    other.fill(Qt::blue);
    picture.setSource(other);
    // The size is the one last asked for, so a red copy is at hand. The new source must discard
    // it, or this pixel would still be red.
    QCOMPARE(picture.at(QSize(80, 40)).toImage().pixelColor(5, 5), QColor(Qt::blue));
}

// Let go, the source leaves the copy it was drawn at as the only picture;
// a source drawn at its own size has no copy to fall back on and stays.
void tst_SmallWidgets::scaledPixmapLetsItsSourceGo()
{
    QPixmap source(40, 20);
    source.fill(Qt::red);
    ScaledPixmap own(source);
    own.at(QSize(80, 40));
    // The last request decides: after a draw at the source's own size the source may not be
    // released, although a scaled copy was made before.
    own.at(QSize(40, 20));
    own.releaseSource();
    QVERIFY(own.hasSource());
    QCOMPARE(own.at(QSize(40, 20)).cacheKey(), source.cacheKey());

    ScaledPixmap picture(source);
    const qint64 copy = picture.at(QSize(80, 40)).cacheKey();
    picture.releaseSource();
    QVERIFY(!picture.hasSource());
    // A picture without its source is not null as long as the copy remains.
    QVERIFY(!picture.isNull());
    QCOMPARE(picture.picture().cacheKey(), copy);
    QCOMPARE(picture.at(QSize(120, 60)).cacheKey(), copy);  // nothing to scale from: the copy as it is

    QPixmap other(30, 30);
    other.fill(Qt::blue);
    // A new source makes scaling possible again after the old one was released.
    picture.setSource(other);
    QCOMPARE(picture.at(QSize(60, 60)).toImage().pixelColor(5, 5), QColor(Qt::blue));
}

// The stretched background comes out as the picture scaled to the target,
// the first time and from the kept copy alike.
void tst_SmallWidgets::drawScaledStretchesOverTheTarget()
{
    QImage gradient(30, 10, QImage::Format_RGB32);
    // Red grows with x up to 232 and green with y up to 180, so no two pixels are alike and a
    // shifted or flipped result would show.
    for (int x = 0; x < 30; ++x)
        for (int y = 0; y < 10; ++y)
            gradient.setPixel(x, y, qRgb(x * 8, y * 20, 100));
    const QPixmap picture = QPixmap::fromImage(gradient);
    const QImage expected = picture.scaled(90, 50, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).toImage();
    for (int pass = 0; pass < 2; ++pass) {
        QImage canvas(100, 60, QImage::Format_RGB32);
        canvas.fill(Qt::black);
        QPainter painter(&canvas);
        // The target lies 10 px in and 5 px down, so a picture drawn at the origin or over the
        // whole canvas fails.
        drawScaled(painter, QRect(10, 5, 90, 50), picture);
        painter.end();
        // Images of different formats do not compare equal as such, so the expected one is brought
        // to the canvas's format.
        QCOMPARE(canvas.copy(10, 5, 90, 50), expected.convertToFormat(QImage::Format_RGB32));
        QCOMPARE(canvas.pixelColor(5, 2), QColor(Qt::black));
    }
}

// Qt's own standard buttons and file chooser read Chinese, and the client's
// edit-menu texts win over Qt's own where both have one.
void tst_SmallWidgets::qtDialogsSpeakChinese()
{
    widgets::installTranslations();
    QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QCOMPARE(buttons.button(QDialogButtonBox::Ok)->text(), QStringLiteral("确定"));
    QCOMPARE(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("取消"));
    QFileDialog chooser;
    // A native chooser would bring its own labels; Qt's own dialog takes them from the installed
    // translations.
    chooser.setOption(QFileDialog::DontUseNativeDialog);
    QCOMPARE(chooser.labelText(QFileDialog::LookIn), QStringLiteral("查找范围："));
    QCOMPARE(QCoreApplication::translate("QLineEdit", "&Undo"), QStringLiteral("&撤销"));
    // The translators hang on the application and would otherwise affect whatever runs later.
    // findChildren returns a separate list, so deleting while looping over it is fine.
    for (QTranslator* translator : QCoreApplication::instance()->findChildren<QTranslator*>()) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
}

// Supplies main() with a QApplication. The .moc include below is needed because a Q_OBJECT class
// is defined in a source file.
QTEST_MAIN(tst_SmallWidgets)
#include "tst_smallwidgets.moc"
