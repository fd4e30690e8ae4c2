// Draws the flat artwork of the live rooms' parts: toolbar buttons and
// network bars, the device-status bubble, queue icons, video placeholders,
// the chat's avatars and member mark, and the frames of two animations.
// Run once by hand (roomparts-art.sh does it):
//   g++ -std=c++17 -fPIC -I. roomparts-art.cpp $(pkg-config --cflags --libs Qt5Gui) -o roomparts-art
//   QT_QPA_PLATFORM=offscreen ./roomparts-art <out-dir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include "ArtCanvas.h"

// Each painter function opens a QImage, draws plain shapes into it in pixel coordinates and passes
// it to save with the output directory and a file name. They keep no state between calls and share
// just three colours and a small painter wrapper, so main may call them in any order. The toolbar
// pictures go through one more layer: deviceSet picks the colours of four states, and deviceButton
// draws the face and calls back the symbol it was given. The two animations write numbered still
// frames.
static const QColor kRed("#c62f2f");
static const QColor kGreen("#3fb45a");
static const QColor kBlue("#439cf4");

// Keeps an antialiased painter open on an image for the length of a scope. Declare it after the
// image: locals are destroyed in reverse order, and a QPainter has to end before the image it
// draws on goes away.
struct Pen {
    QPainter p;
    explicit Pen(QImage& img) : p(&img) { p.setRenderHint(QPainter::Antialiasing); }
};

// ---- Toolbar --------------------------------------------------------------

// A round button face on the dark bar with a device symbol; `off` adds a red
// slash.
template <typename Symbol>
static void deviceButton(const QString& dir, const QString& name, QColor face, QColor ink, bool off, Symbol symbol)
{
    // The face is 64 wide with a margin of 3 all round, so its centre is (35, 35). The symbol
    // functions use this same 70 x 70 grid; a change of size here means new coordinates in each of
    // them.
    QImage img = canvas(70, 70);
    Pen pen(img);
    QPainter& p = pen.p;
    p.setPen(Qt::NoPen);
    p.setBrush(face);
    p.drawEllipse(QRectF(3, 3, 64, 64));
    // The symbol sets its own pen and brush and leaves them changed, so the slash below must set
    // the pen it needs. It comes last to lie on top.
    symbol(p, ink);
    if (off) {
        p.setPen(QPen(kRed, 6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(18, 52), QPointF(52, 18));
    }
    save(img, dir, name);
}

static void speakerSymbol(QPainter& p, QColor ink)
{
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    QPolygonF body({QPointF(17, 29), QPointF(25, 29), QPointF(35, 20), QPointF(35, 50), QPointF(25, 41),
                    QPointF(17, 41)});
    p.drawPolygon(body);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(ink, 3.5, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arc angles in sixteenths of a degree, with 0 at three o'clock and positive values
    // running counter-clockwise. From -55 over 110 degrees gives an arc that opens evenly above
    // and below y = 35, where both rectangles have their centre.
    p.drawArc(QRectF(30, 26, 12, 18), -55 * 16, 110 * 16);
    p.drawArc(QRectF(30, 19, 22, 32), -55 * 16, 110 * 16);
}

static void micSymbol(QPainter& p, QColor ink)
{
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawRoundedRect(QRectF(28, 15, 14, 26), 7, 7);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(ink, 3.5, Qt::SolidLine, Qt::RoundCap));
    // Starts at nine o'clock and runs 180 degrees through the bottom, so only the lower half of
    // the ellipse is drawn. Its lowest point is y = 24 + 24 = 48, where the stem begins.
    p.drawArc(QRectF(22, 24, 26, 24), 180 * 16, 180 * 16);
    p.drawLine(QPointF(35, 48), QPointF(35, 55));
    p.drawLine(QPointF(28, 55), QPointF(42, 55));
}

static void cameraSymbol(QPainter& p, QColor ink)
{
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawRoundedRect(QRectF(15, 24, 28, 22), 4, 4);
    QPolygonF lens({QPointF(45, 31), QPointF(56, 25), QPointF(56, 45), QPointF(45, 39)});
    p.drawPolygon(lens);
}

// A template, so that a drawing function can be passed straight through to deviceButton. The
// suffix added to the device name makes the file name, and only the mute picture asks for the
// slash.
template <typename Symbol>
static void deviceSet(const QString& dir, const QString& device, Symbol symbol)
{
    deviceButton(dir, device + "_normal", QColor("#4a4a4a"), QColor("#E6E6E6"), false, symbol);
    deviceButton(dir, device + "_hover", QColor("#5c5c5c"), Qt::white, false, symbol);
    deviceButton(dir, device + "_press", QColor("#3a3a3a"), QColor("#BDBDBD"), false, symbol);
    deviceButton(dir, device + "_mute", QColor("#4a4a4a"), QColor("#8A8A8A"), true, symbol);
}

// Five rising bars; the first `lit` of them in the level's colour. Level 0
// (no service) is a red cross over grey bars.
static void netBars(const QString& dir, const QString& name, int lit, QColor colour, bool cross)
{
    QImage img = canvas(40, 40);
    Pen pen(img);
    QPainter& p = pen.p;
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 5; ++i) {
        // Heights run 8, 14.5, 21, 27.5 and 34. The top is taken as 37 - h, so all bars stand on y
        // = 37 and the tallest reaches up to y = 3.
        const double h = 8 + i * 6.5;
        p.setBrush(i < lit ? colour : QColor("#6a6a6a"));
        p.drawRoundedRect(QRectF(3 + i * 7.4, 37 - h, 5.2, h), 1.5, 1.5);
    }
    if (cross) {
        p.setPen(QPen(kRed, 4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(6, 6), QPointF(18, 18));
        p.drawLine(QPointF(18, 6), QPointF(6, 18));
    }
    save(img, dir, name);
}

// The status popup's bubble: white, rounded, with a pointer at the bottom
// left that points at the network icon below it.
static void statusBubble(const QString& dir)
{
    QImage img = canvas(280, 140);
    Pen pen(img);
    QPainter& p = pen.p;
    QPainterPath bubble;
    bubble.addRoundedRect(QRectF(2, 2, 276, 120), 8, 8);
    QPainterPath pointer;
    // The pointer begins at y = 118, 4 above the bubble's lower edge at 122. The overlap lets
    // united() join both into one outline, so no border line is drawn between bubble and pointer.
    pointer.moveTo(10, 118);
    pointer.lineTo(30, 118);
    pointer.lineTo(14, 138);
    pointer.closeSubpath();
    p.setPen(QPen(QColor("#D0D0D0"), 1.5));
    p.setBrush(Qt::white);
    p.drawPath(bubble.united(pointer));
    save(img, dir, "netStatusUi");
}

static void closeMark(const QString& dir)
{
    QImage img = canvas(20, 20);
    Pen pen(img);
    pen.p.setPen(QPen(QColor("#999999"), 2.5, Qt::SolidLine, Qt::RoundCap));
    pen.p.drawLine(QPointF(4, 4), QPointF(16, 16));
    pen.p.drawLine(QPointF(16, 4), QPointF(4, 16));
    save(img, dir, "closeNetStatus");
}

static void tick(const QString& dir)
{
    QImage img = canvas(28, 28);
    Pen pen(img);
    QPainter& p = pen.p;
    p.setPen(Qt::NoPen);
    p.setBrush(kGreen);
    p.drawEllipse(QRectF(1, 1, 26, 26));
    p.setPen(QPen(Qt::white, 3.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF({QPointF(8, 14.5), QPointF(12.5, 19), QPointF(20, 9.5)}));
    save(img, dir, "tick");
}

static void alarm(const QString& dir)
{
    QImage img = canvas(28, 28);
    Pen pen(img);
    QPainter& p = pen.p;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor("#F08A24"));
    p.drawPolygon(QPolygonF({QPointF(14, 1.5), QPointF(27, 26), QPointF(1, 26)}));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(12.4, 9, 3.2, 10), 1.5, 1.5);
    p.drawEllipse(QRectF(12.4, 20.5, 3.2, 3.2));
    save(img, dir, "alarm");
}

// ---- Queues -----------------------------------------------------------------

// Terminal marks on a rounded square: a monitor (desktop client), a tower
// with a screen (pc), and two phones.
static void terminal(const QString& dir, const QString& kind)
{
    QImage img = canvas(36, 36);
    Pen pen(img);
    QPainter& p = pen.p;
    // A kind other than the three named here ends up green, and is drawn below as a phone with a
    // flat bar; main passes "android" for that.
    QColor colour = kind == "client" ? kRed : kind == "pc" ? kBlue : kind == "ios" ? QColor("#555555") : kGreen;
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawRoundedRect(QRectF(1, 1, 34, 34), 7, 7);
    p.setBrush(Qt::white);
    if (kind == "client" || kind == "pc") {
        p.drawRoundedRect(QRectF(7, 8, 22, 15), 2, 2);
        p.drawRect(QRectF(16, 23, 4, 4));
        p.drawRoundedRect(QRectF(11, 26.5, 14, 2.5), 1, 1);
        // Back to the square's own colour, so that the mark on the white screen looks cut out. The
        // client gets a disc, the pc a smaller rectangle that leaves a white frame.
        p.setBrush(colour);
        if (kind == "client")
            p.drawEllipse(QRectF(14.5, 11.5, 7, 7));
        else
            p.drawRect(QRectF(10, 11, 16, 9));
    } else {
        p.drawRoundedRect(QRectF(11, 5, 14, 26), 3, 3);
        p.setBrush(colour);
        p.drawRect(QRectF(13, 9, 10, 16));
        if (kind == "ios")
            p.drawEllipse(QRectF(16.5, 26, 3, 3));
        else
            p.drawRect(QRectF(15, 27, 6, 1.5));
    }
    save(img, dir, "terminal_" + kind);
}

// A small gold crown with a "V": the member mark.
static void crown(const QString& dir, const QString& name, int size)
{
    QImage img = canvas(size, size);
    Pen pen(img);
    QPainter& p = pen.p;
    // The shape is written for a 36 x 36 grid and scaled to the wanted size. At size 16 the factor
    // is 0.444, and the pen of 3 shrinks with it to about 1.3 pixels.
    p.scale(size / 36.0, size / 36.0);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor("#F5B400"));
    p.drawPolygon(QPolygonF({QPointF(3, 10), QPointF(11, 17), QPointF(18, 5), QPointF(25, 17), QPointF(33, 10),
                             QPointF(30, 30), QPointF(6, 30)}));
    p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF({QPointF(13, 17), QPointF(18, 26), QPointF(23, 17)}));
    save(img, dir, name);
}

static void scrollArrow(const QString& dir, const QString& name, bool down)
{
    QImage img = canvas(9, 6);
    Pen pen(img);
    pen.p.setPen(Qt::NoPen);
    pen.p.setBrush(QColor("#b0b0b0"));
    if (down)
        pen.p.drawPolygon(QPolygonF({QPointF(0.5, 0.5), QPointF(8.5, 0.5), QPointF(4.5, 5.5)}));
    else
        pen.p.drawPolygon(QPolygonF({QPointF(0.5, 5.5), QPointF(8.5, 5.5), QPointF(4.5, 0.5)}));
    save(img, dir, name);
}

// ---- Videos -------------------------------------------------------------------
// (The tutor's camera background is the live videos' own, scripts/artwork/liveview-art.)

// Voice only: a microphone on a dark panel.
static void voiceOnlyBackground(const QString& dir)
{
    // A new QImage holds undefined pixels. This one needs no clearing, because fillRect covers the
    // whole picture before anything else is drawn.
    QImage img(260, 194, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(img.rect(), QColor("#2f3540"));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor("#3b4452"));
    p.drawEllipse(QPointF(130, 90), 44, 44);
    p.setBrush(QColor("#DDE3EA"));
    p.drawRoundedRect(QRectF(121, 62, 18, 36), 9, 9);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor("#DDE3EA"), 4, Qt::SolidLine, Qt::RoundCap));
    p.drawArc(QRectF(113, 74, 34, 34), 180 * 16, 180 * 16);
    p.drawLine(QPointF(130, 108), QPointF(130, 118));
    save(img, dir, "camera_audio_bk");
}

// ---- Chat -------------------------------------------------------------------

// A round avatar: a head and shoulders on the tutor's red or the student's blue.
static void avatar(const QString& dir, const QString& name, QColor colour)
{
    QImage img = canvas(64, 64);
    Pen pen(img);
    QPainter& p = pen.p;
    QPainterPath round;
    round.addEllipse(QRectF(0, 0, 64, 64));
    // Clipping comes before the fill, so the colour reaches just the circle. It also cuts the
    // shoulders, an ellipse that runs down to y = 75 in a picture 64 high.
    p.setClipPath(round);
    p.fillRect(img.rect(), colour);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 235));
    p.drawEllipse(QRectF(21, 13, 22, 22));
    p.drawEllipse(QRectF(10, 39, 44, 36));
    save(img, dir, name);
}

// A picture with a plus: send a picture from disk.
static void uploadImage(const QString& dir, const QString& name, QColor ink)
{
    QImage img = canvas(48, 48);
    Pen pen(img);
    QPainter& p = pen.p;
    // The ink is the sole difference between the normal and the hover picture: frame, ridge line
    // and filled disc all take it.
    p.setPen(QPen(ink, 3.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(5, 9, 38, 30), 4, 4);
    p.drawPolyline(QPolygonF({QPointF(9, 35), QPointF(19, 23), QPointF(26, 30), QPointF(31, 25), QPointF(39, 35)}));
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawEllipse(QRectF(29, 14, 7, 7));
    save(img, dir, name);
}

// ---- Animations (frames; the shell script makes the GIFs) ---------------------

// Three dots that light up in turn on black, the loading page's animation.
static void loadingFrames(const QString& dir)
{
    for (int f = 0; f < 6; ++f) {
        QImage img(78, 31, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::black);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        for (int i = 0; i < 3; ++i) {
            // Frames 0 to 2 light one dot each, in the order 0, 1, 2. Frames 3 to 5 light the same
            // dot plus the next: f = 3 gives dots 0 and 1, f = 4 gives 1 and 2, f = 5 gives 2 and,
            // through the remainder, 0.
            const bool lit = i == f % 3 || (f >= 3 && i == (f + 1) % 3);
            p.setBrush(lit ? QColor("#FFFFFF") : QColor("#5a5a5a"));
            p.drawEllipse(QPointF(21 + i * 18, 15.5), 5.5, 5.5);
        }
        save(img, dir, QString("loading_%1").arg(f));
    }
}

// Sound bars that rise and fall: a student on the microphone.
static void linkFrames(const QString& dir)
{
    for (int f = 0; f < 8; ++f) {
        QImage img(34, 20, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::white);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(kRed);
        for (int i = 0; i < 6; ++i) {
            // The height swings between 4 and 16. Eight steps of a quarter pi make one full turn,
            // so the last frame leads back into the first, and i * 1.7 shifts the bars against
            // each other. For bar 0, frame 0 gives 10, frame 2 gives 16 and frame 6 gives 4.
            const double h = 4 + 12 * (0.5 + 0.5 * qSin((f + i * 1.7) * M_PI / 4));
            p.drawRoundedRect(QRectF(3 + i * 5, 10 - h / 2, 3, h), 1.5, 1.5);
        }
        save(img, dir, QString("link_mic_%1").arg(f));
    }
}

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QString dir = argc > 1 ? argv[1] : ".";

    deviceSet(dir, "speaker", speakerSymbol);
    deviceSet(dir, "mic", micSymbol);
    deviceSet(dir, "camera", cameraSymbol);
    // With `lit` 0 the white is never used: this is the plain picture, five grey bars and no
    // cross.
    netBars(dir, "netspeed", 0, Qt::white, false);
    // Indexed by level, so it needs one entry for each level from 0 to 5. Entry 0 isn't seen:
    // level 0 lights no bar, and the cross takes kRed itself.
    const QColor levels[] = {kRed, kRed, QColor("#F08A24"), QColor("#F5C400"), kGreen, kGreen};
    for (int level = 0; level <= 5; ++level)
        netBars(dir, QString("netspeed_%1").arg(level), level, levels[level], level == 0);
    statusBubble(dir);
    closeMark(dir);
    tick(dir);
    alarm(dir);

    for (const char* kind : {"client", "pc", "ios", "android"})
        terminal(dir, kind);
    crown(dir, "vip_logo", 16);
    crown(dir, "vip_chat", 36);
    scrollArrow(dir, "down", true);
    scrollArrow(dir, "up", false);

    voiceOnlyBackground(dir);

    avatar(dir, "teacher_head", kRed);
    avatar(dir, "student_head", kBlue);
    uploadImage(dir, "upload_image_normal", QColor("#8A8A8A"));
    uploadImage(dir, "upload_image_hover", kRed);

    loadingFrames(dir);
    linkFrames(dir);
    return 0;
}
