// Draws the flat artwork of the full-time tutor pages (menu icons, cards,
// page arrows, default tutor head, booking pictures). Run once by hand:
//   g++ -std=c++17 -fPIC -I. tutor-art.cpp $(pkg-config --cflags --libs Qt5Gui) -o tutor-art
//   QT_QPA_PLATFORM=offscreen ./tutor-art <out-dir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include "ArtCanvas.h"

// The tutor drawings share this red for outlines, garments and accents. kBlue serves the timetable
// header and, darkened, the drop-down triangle.
static const QColor kRed("#c62f2f");
static const QColor kBlue("#b5d8f8");
static const QColor kGrey("#8A8A8A");

// Opens an antialiased painter on the heap that keeps a pointer to img. The caller owns it and
// must delete it before save() and before img goes out of scope, because deleting it is what ends
// the painting.
static QPainter* begin(QImage& img)
{
    auto* p = new QPainter(&img);
    p->setRenderHint(QPainter::Antialiasing);
    return p;
}

// A small house: the lessons item.
static void homeIcon(const QString& dir)
{
    QImage img = canvas(18, 18);
    QPainter* p = begin(img);
    // A 1.6 wide pen reaches 0.8 to each side of its path, so the roof from x 2 to 16 covers about
    // 1.2 to 16.8 and stays inside the 18 pixel canvas. Shapes near an edge need that margin.
    p->setPen(QPen(kRed, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath roof;
    roof.moveTo(2, 9);
    roof.lineTo(9, 2.5);
    roof.lineTo(16, 9);
    p->drawPath(roof);
    p->drawRect(QRectF(4.5, 8.5, 9, 7.5));
    p->drawLine(QPointF(9, 16), QPointF(9, 12));
    delete p;
    save(img, dir, "homepage_label");
}

// A gift box: the free trial item.
static void freeIcon(const QString& dir)
{
    QImage img = canvas(18, 18);
    QPainter* p = begin(img);
    p->setPen(QPen(kRed, 1.6));
    p->drawRect(QRectF(2.5, 7.5, 13, 8.5));
    // The lid spans x 1.5 to 16.5 and the body 2.5 to 15.5, so it overhangs by one pixel on both
    // sides. They share the edge at y 7.5.
    p->drawRect(QRectF(1.5, 4.5, 15, 3));
    p->drawLine(QPointF(9, 4.5), QPointF(9, 16));
    // The two bow loops touch at x 9, the line of the ribbon.
    p->drawEllipse(QRectF(5, 1, 4, 3.5));
    p->drawEllipse(QRectF(9, 1, 4, 3.5));
    delete p;
    save(img, dir, "free_app_label");
}

// A calendar: the booking item.
static void calendarIcon(const QString& dir)
{
    QImage img = canvas(20, 20);
    QPainter* p = begin(img);
    p->setPen(QPen(kRed, 1.6));
    p->drawRoundedRect(QRectF(2, 4, 16, 14), 2, 2);
    p->drawLine(QPointF(2, 8.5), QPointF(18, 8.5));
    p->drawLine(QPointF(6.5, 2), QPointF(6.5, 6));
    p->drawLine(QPointF(13.5, 2), QPointF(13.5, 6));
    // The day marks are filled without a pen, as a stroke would make the 3 x 3 squares larger.
    p->setPen(Qt::NoPen);
    p->setBrush(kRed);
    p->drawRect(QRectF(5, 11, 3, 3));
    p->drawRect(QRectF(11, 11, 3, 3));
    delete p;
    save(img, dir, "appointment_label");
}

// A person with a headset: the customer-service card.
static void serviceFigure(const QString& dir)
{
    QImage img = canvas(85, 120);
    QPainter* p = begin(img);
    p->setPen(Qt::NoPen);
    p->setBrush(QColor("#f3d2b3"));
    p->drawEllipse(QRectF(22, 18, 40, 44));
    p->setBrush(QColor("#333333"));
    // Qt counts angles in sixteenths of a degree, counter-clockwise from three o'clock. From 0
    // over 180 * 16 this is the upper half of the ellipse, y 14 to 34, and it must follow the head
    // to cover its top as hair.
    p->drawChord(QRectF(20, 14, 44, 40), 0, 180 * 16);
    p->setBrush(kRed);
    p->drawRoundedRect(QRectF(10, 70, 64, 48), 18, 18);
    p->setPen(QPen(QColor("#444444"), 3));
    p->setBrush(Qt::NoBrush);
    // The headband starts at 20 degrees and spans 140, ending at 160, so it is symmetric about the
    // head's centre at x 42.
    p->drawArc(QRectF(16, 12, 52, 50), 20 * 16, 140 * 16);
    p->setPen(Qt::NoPen);
    p->setBrush(QColor("#444444"));
    // The ear pieces mirror each other about x 42. The microphone line below starts at the bottom
    // middle of the left one, (18, 48).
    p->drawRoundedRect(QRectF(14, 34, 8, 14), 3, 3);
    p->drawRoundedRect(QRectF(62, 34, 8, 14), 3, 3);
    p->setPen(QPen(QColor("#444444"), 2));
    p->drawLine(QPointF(18, 48), QPointF(34, 56));
    delete p;
    save(img, dir, "kefu");
}

// An open timetable with a plus: the empty lesson list.
static void appCourse(const QString& dir)
{
    QImage img = canvas(200, 140);
    QPainter* p = begin(img);
    p->setPen(Qt::NoPen);
    p->setBrush(QColor("#f4faff"));
    p->drawRoundedRect(QRectF(30, 15, 140, 115), 10, 10);
    p->setBrush(kBlue);
    p->drawRoundedRect(QRectF(30, 15, 140, 26), 10, 10);
    // Squares off the lower corners of the header, which the rounded rectangle before it leaves
    // curved; both end at y 41.
    p->drawRect(QRectF(30, 30, 140, 11));
    p->setBrush(QColor("#dbe9f6"));
    // Cells step by 24 pixels: the last column starts at 42 + 4 * 24 = 138 and the last row at 52
    // + 2 * 24 = 100, both within the page.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 5; ++c)
            p->drawRoundedRect(QRectF(42 + c * 24, 52 + r * 24, 18, 16), 3, 3);
    p->setBrush(kRed);
    // Drawn after the cells so that the disc lies over the lower right ones. Its centre (162, 114)
    // is where the strokes of the plus cross.
    p->drawEllipse(QRectF(140, 92, 44, 44));
    p->setPen(QPen(Qt::white, 5, Qt::SolidLine, Qt::RoundCap));
    p->drawLine(QPointF(162, 103), QPointF(162, 125));
    p->drawLine(QPointF(151, 114), QPointF(173, 114));
    delete p;
    save(img, dir, "app_course");
}

static void pageArrow(const QString& dir, bool next)
{
    QImage img = canvas(9, 17);
    QPainter* p = begin(img);
    p->setPen(QPen(QColor("#888888"), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    if (next) {
        p->drawLine(QPointF(1.5, 1.5), QPointF(7.5, 8.5));
        p->drawLine(QPointF(7.5, 8.5), QPointF(1.5, 15.5));
    } else {
        p->drawLine(QPointF(7.5, 1.5), QPointF(1.5, 8.5));
        p->drawLine(QPointF(1.5, 8.5), QPointF(7.5, 15.5));
    }
    delete p;
    save(img, dir, next ? "next_page" : "pre_page");
}

// A plain silhouette on grey: the tutor before the picture arrives.
static void teacherHead(const QString& dir)
{
    QImage img(90, 90, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so the whole picture is filled before drawing.
    img.fill(QColor("#e6e6e6"));
    QPainter* p = begin(img);
    p->setPen(Qt::NoPen);
    p->setBrush(QColor("#bdbdbd"));
    p->drawEllipse(QRectF(29, 16, 32, 34));
    // The shoulders run from y 56 to 116, past the 90 pixel image; the clipping leaves just the
    // upper curve.
    p->drawEllipse(QRectF(12, 56, 66, 60));
    delete p;
    save(img, dir, "teacher_head");
}

static void okPicture(const QString& dir)
{
    QImage img = canvas(128, 128);
    QPainter* p = begin(img);
    p->setPen(Qt::NoPen);
    p->setBrush(QColor("#4caf50"));
    p->drawEllipse(QRectF(4, 4, 120, 120));
    p->setPen(QPen(Qt::white, 12, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath tick;
    tick.moveTo(34, 66);
    tick.lineTo(56, 88);
    tick.lineTo(96, 44);
    // drawPath() also fills open paths with the current brush, so it is cleared to leave the
    // stroke alone.
    p->setBrush(Qt::NoBrush);
    p->drawPath(tick);
    delete p;
    save(img, dir, "ok");
}

static void downArrow(const QString& dir)
{
    QImage img = canvas(18, 10);
    QPainter* p = begin(img);
    p->setPen(Qt::NoPen);
    // A factor of 130 divides the colour's brightness by 1.3, here from 248 to about 190.
    p->setBrush(kBlue.darker(130));
    QPainterPath tri;
    tri.moveTo(2, 1);
    tri.lineTo(16, 1);
    tri.lineTo(9, 9);
    tri.closeSubpath();
    p->drawPath(tri);
    delete p;
    save(img, dir, "down_arrow");
}

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    // QGuiApplication removes the options it knows from argv, so the directory is read after it is
    // built. Without an argument the pictures go to the current directory.
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    homeIcon(dir);
    freeIcon(dir);
    calendarIcon(dir);
    serviceFigure(dir);
    appCourse(dir);
    pageArrow(dir, false);
    pageArrow(dir, true);
    teacherHead(dir);
    okPicture(dir);
    downArrow(dir);
    return 0;
}
