/*
 * Shows the outcome of the device check in four rows and records it in the device file. showResult
 * is the normal way in: it sets the picture, headline, button and rows for the given exception and
 * then saves. showNetworkError builds on it and afterwards replaces the network row. The button
 * either ends the program or sends the user back to the wait page, depending on its caption.
 */
#include "StackDetectResult.h"

#include <QCoreApplication>
#include <QFrame>

#include "DeviceFile.h"

namespace {
// Indexed by RowIndex, so the order has to stay speaker, microphone, camera, network.
const char* const kPassedTitles[4] = {
    "扬声器<font color=\"#72d72e\">（正常）</font>",
    "麦克风<font color=\"#72d72e\">（正常）</font>",
    "摄像头<font color=\"#72d72e\">（正常）</font>",
    "网络<font color=\"#72d72e\">（良好）</font>",
};
const char* const kNotTestedNote = "<font color=\"#000000\"> 没有测试 </font>";
} // namespace

StackDetectResult::StackDetectResult(QWidget* parent) : QWidget(parent)
{
    m_picture = new QLabel(this);
    m_picture->setGeometry(429, 40, 104, 104);
    m_headline = new QLabel(this);
    m_headline->setStyleSheet(QStringLiteral("QLabel{font:18px;微软雅黑;color:#333333;}"));
    m_headline->setGeometry(338, 164, 300, 18);
    m_button = new QPushButton(this);
    m_button->setStyleSheet(QStringLiteral(
        "QPushButton{font:13px;微软雅黑;color:#73d72f;border-image:url(:/window/result_pushbutton);}"));
    m_button->setCursor(Qt::PointingHandCursor);
    m_button->setGeometry(410, 216, 142, 42);
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(90, 282, 780, 2);

    struct Layout {
        const char* image;
        QRect picture, title, note;
    };
    // The same order as RowIndex, because the loop below uses one index for the layout and for
    // m_rows.
    const Layout layouts[4] = {
        {"result_speaker", {200, 314, 40, 30}, {276, 318, 140, 22}, {276, 346, 150, 22}},
        {"result_mic", {587, 314, 22, 36}, {645, 318, 140, 22}, {645, 346, 150, 22}},
        {"result_camera", {200, 440, 32, 36}, {276, 443, 140, 22}, {276, 468, 150, 22}},
        {"result_network", {587, 440, 34, 26}, {645, 443, 140, 22}, {645, 468, 150, 22}},
    };
    // The rows are a little taller than the 16-pixel text: CJK glyphs of our
    // font reach below a 16-pixel box.
    const QString textStyle = QStringLiteral("QLabel{font:16px;微软雅黑;}");
    for (int i = 0; i < 4; ++i) {
        Row& row = m_rows[i];
        row.picture = new QLabel(this);
        row.picture->setStyleSheet(QStringLiteral("border-image:url(:/window/%1)").arg(QLatin1String(layouts[i].image)));
        row.picture->setGeometry(layouts[i].picture);
        row.title = new QLabel(this);
        row.title->setStyleSheet(textStyle);
        row.title->setGeometry(layouts[i].title);
        row.note = new QLabel(this);
        row.note->setStyleSheet(textStyle);
        row.note->setGeometry(layouts[i].note);
    }

    // Gives the page a defined state before the first result. Nothing is written to the device
    // file here, since saving is left to showResult.
    showAllOk();
    connect(m_button, &QPushButton::clicked, this, &StackDetectResult::onButtonClicked);
}

// The row must be 0 to 3; it is not checked. Hiding the note is enough, because rowNote returns an
// empty string for a hidden one.
void StackDetectResult::setPassed(int row)
{
    m_rows[row].title->setText(QString::fromUtf8(kPassedTitles[row]));
    m_rows[row].note->hide();
}

void StackDetectResult::setNotTested(int row, const QString& title)
{
    m_rows[row].title->setText(title);
    m_rows[row].note->setText(QString::fromUtf8(kNotTestedNote));
    m_rows[row].note->show();
}

void StackDetectResult::showAllOk()
{
    m_picture->setStyleSheet(QStringLiteral("border-image:url(:/window/result_right)"));
    m_headline->setText(QStringLiteral("当前没有任何问题，可以继续上课"));
    m_button->setText(QStringLiteral("好的"));
    for (int row = 0; row < 4; ++row)
        setPassed(row);
}

// The failed test and those after it are shown as not tested, those before it as passed. With
// ExceptionMic the speaker row passes, while the microphone and camera rows get the note.
void StackDetectResult::showResult(ExceptionType e)
{
    if (e == ExceptionNone) {
        saveResult(true);
        showAllOk();
        return;
    }
    m_picture->setStyleSheet(QStringLiteral("border-image:url(:/window/result_error)"));
    m_headline->setText(QStringLiteral("存在以下问题，可能会影响正常上课"));
    m_button->setText(QStringLiteral("已解决，重新检查"));
    // Clears a network error left by an earlier showNetworkError; that method sets its own text
    // only after this call.
    setPassed(NetworkRow);

    const QString speakerUntested = QStringLiteral("扬声器<font color=\"#898989\">（未检测）</font>");
    const QString cameraUntested = QStringLiteral("摄像头<font color=\"#898989\">（未检测）</font>");
    switch (e) {
    case ExceptionSpeaker:
        setNotTested(SpeakerRow, speakerUntested);
        setNotTested(MicRow, QStringLiteral("麦克风<font color=\"#898989\">（未检测）</font>"));
        setNotTested(CameraRow, cameraUntested);
        break;
    case ExceptionMic:
        setPassed(SpeakerRow);
        setNotTested(MicRow, QStringLiteral("麦克风 <font color=\"#898989\">（未检测）</font>"));
        setNotTested(CameraRow, cameraUntested);
        break;
    case ExceptionCamera:
        setPassed(SpeakerRow);
        setPassed(MicRow);
        setNotTested(CameraRow, cameraUntested);
        break;
    default:
        break;
    }
    saveResult(false);
}

// The cast needs the ExceptionType values 1 to 3 to match the step numbers. showResult has to run
// first, because it sets the network row to passed and would otherwise wipe out the error text. It
// also saves the failure.
void StackDetectResult::showNetworkError(int step)
{
    // A step outside 1..3 (no test page entered yet) still is a failure.
    const ExceptionType e = step >= 1 && step <= 3 ? static_cast<ExceptionType>(step) : ExceptionSpeaker;
    showResult(e);
    m_rows[NetworkRow].title->setText(QStringLiteral("网络<font color=\"#ff3300\">（异常）</font>"));
    m_rows[NetworkRow].note->setText(QStringLiteral("<font color=\"#000000\"> 没有网络 </font>"));
    m_rows[NetworkRow].note->show();
}

void StackDetectResult::saveResult(bool ok)
{
    if (ok) {
        DeviceFile::write({{QStringLiteral("Other/flag"), true}});
    } else {
        // A failure empties the device names too, so a name stored by a page that had passed does
        // not outlive a failed check. Success writes only the flag.
        DeviceFile::write({{QStringLiteral("Speaker/name"), QString()},
                           {QStringLiteral("Mic/name"), QString()},
                           {QStringLiteral("Camera/name"), QString()},
                           {QStringLiteral("Other/flag"), false}});
    }
}

void StackDetectResult::onButtonClicked()
{
    // The caption serves as the state of the page: showAllOk sets this word and showResult another
    // text on failure. Changing the wording there means changing it here as well, or the button
    // would restart the check instead of quitting.
    if (m_button->text().contains(QStringLiteral("好的")))
        QCoreApplication::exit(0);
    else
        emit sigNextStack(ExceptionNone, StackPre);
}
