// Renders the common widgets in real windows and writes PNGs for a person to
// look at: <build>/screenshots/*.png.
#include "Screenshots.h"
#include "widgets/DialogMessage.h"
#include "widgets/UIEditControl.h"
#include "widgets/UIImageViewer.h"
#include "widgets/UILoadPage.h"
#include "widgets/UIToast.h"
#include "widgets/UIViewControl.h"
#include "widgets/WidgetStyle.h"

#include <QDir>
#include <QLinearGradient>
#include <QPainter>
#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>

using screenshots::saveShot;

// The tests confirm that a window came up and its picture was saved, not how it looks. Widgets are
// shown and exposed before the shot, so that it holds a finished painting.
class tst_WidgetScreenshots : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void messageBoxes_data();
    void messageBoxes();
    void toast();
    void viewer();
    void lessonDialogs();
    void loadPage();
};

// Qt Test runs this once before the other slots, so the widgets they create find the fonts and the
// style sheet in place.
void tst_WidgetScreenshots::initTestCase()
{
    widgets::installFontSubstitutions();
    qApp->setStyleSheet(widgets::commonStyleSheet());
    QVERIFY(!qApp->styleSheet().isEmpty());
}

// The name is both the file name of the picture and the key by which the test chooses the box to
// show.
void tst_WidgetScreenshots::messageBoxes_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("question") << "message_box";
    QTest::newRow("large") << "message_box_large";
    QTest::newRow("invitation") << "message_box_invitation";
}

void tst_WidgetScreenshots::messageBoxes()
{
    QFETCH(QString, name);
    bool saved = false;
    // The hook gets hold of a box that the test never receives itself. The box is captured by
    // value, since the parameter is gone when the timer fires; saved and name are captured by
    // reference and must outlive it. As the timer's context, a destroyed box cancels the shot.
    DialogMessage::setModalHook([&](DialogMessage* box) {
        // After the fade-in has finished.
        QTimer::singleShot(400, box, [&, box] {
            saved = saveShot(box, name);
            box->done(0);
        });
    });
    if (name == "message_box")
        DialogMessage::showMessage("是否要退出登录？", 3);
    else if (name == "message_box_large")
        DialogMessage::showLargeMessage("当前科目的老师都在忙，<br>请稍后再提问，或者换一个科目试试。", 1, "确定", "取消");
    else
        SingletonInviteDlg::instance()->show("王老师邀请你进入辅导房间", 3, "接受", "拒绝", 60);
    // Cleared before the check, because a failing QVERIFY returns at once and would leave a hook
    // with references to dead locals.
    DialogMessage::setModalHook({});
    QVERIFY(saved);
}

void tst_WidgetScreenshots::toast()
{
    QWidget parent;
    parent.resize(500, 300);
    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));
    UIToast::showToast("请输入问题标题", &parent, 3000);
    QPointer<UIToast> toast = parent.findChild<UIToast*>();
    QVERIFY(toast);
    QVERIFY(QTest::qWaitForWindowExposed(toast));
    QVERIFY(saveShot(toast, "toast"));
}

void tst_WidgetScreenshots::viewer()
{
    QTemporaryDir dir;
    QImage picture(800, 500, QImage::Format_RGB32);
    QPainter painter(&picture);
    QLinearGradient sky(0, 0, 0, 500);
    sky.setColorAt(0, QColor("#7FB3E6"));
    sky.setColorAt(1, QColor("#F4E3C1"));
    painter.fillRect(picture.rect(), sky);
    painter.setBrush(QColor("#F2C14E"));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPoint(620, 120), 60, 60);
    painter.setBrush(QColor("#5A8F4E"));
    painter.drawPolygon(QPolygon({QPoint(0, 500), QPoint(250, 220), QPoint(520, 500)}));
    painter.end();
    const QString path = dir.filePath("photo.png");
    QVERIFY(picture.save(path));
    // Filled in by checkImageFile; the viewer is given this path rather than the original one.
    QString readable;
    QVERIFY(UIImageViewer::checkImageFile(path, &readable));

    // The viewer is one shared instance, so it is hidden before use to start from a known state
    // and hidden again at the end, not deleted.
    UIImageViewer* window = UIImageViewer::instance();
    window->hide();
    window->showImage(readable);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // An exposed window may still be loading its picture, so the shot waits for that too.
    QTRY_VERIFY(!window->view()->isLoading());
    QVERIFY(saveShot(window, "viewer"));
    window->on_turnright_btn_clicked();
    window->on_enlarge_btn_clicked();
    QVERIFY(saveShot(window, "viewer_turned"));
    window->hide();
}

void tst_WidgetScreenshots::lessonDialogs()
{
    auto* edit = new UIEditControl("这节课想复习一元二次方程和函数图像。");
    edit->show();
    QVERIFY(QTest::qWaitForWindowExposed(edit));
    QVERIFY(saveShot(edit, "lesson_edit"));
    // Closing also frees the dialog, so there is no delete here.
    edit->close();

    auto* view = new UIViewControl("这节课想复习一元二次方程和函数图像，另外请讲一下上次作业的第三题。");
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view));
    QVERIFY(saveShot(view, "lesson_view"));
    view->close();
}

void tst_WidgetScreenshots::loadPage()
{
    UILoadPage page;
    page.resize(600, 120);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QVERIFY(saveShot(&page, "load_page"));
}

// Written out instead of using QTEST_MAIN because the platform must be chosen before QApplication
// is constructed. A platform already set in the environment is left as it is.
int main(int argc, char** argv)
{
    // Without an X server the pictures are still drawn, just off screen.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    tst_WidgetScreenshots test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_widget_screenshots.moc"
