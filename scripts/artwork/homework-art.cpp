// Draws the flat artwork of the homework tab (title-bar buttons, help cards
// with their icons and badges, subject tiles, the details page's action
// icons, the similar questions' marks, the video tiles' buttons and default
// cover, the question view's scroll arrows). Run once by hand:
//   g++ -std=c++17 -fPIC -I. homework-art.cpp $(pkg-config --cflags --libs Qt5Gui) -o homework-art
//   QT_QPA_PLATFORM=offscreen ./homework-art <out-dir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>
#include <cmath>

#include "ArtCanvas.h"

static const QColor kRed("#c62f2f");
static const QColor kGrey("#8A8A8A");

static QPainterPath polygon(std::initializer_list<QPointF> points)
{
    QPainterPath path(*points.begin());
    for (const QPointF& pt : points)
        path.lineTo(pt);
    path.closeSubpath();
    return path;
}

// Fills the shape in white on the icon's disc, ends the painter and saves.
static void finishIcon(QImage& img, QPainter* p, const QPainterPath& shape, const QString& dir, const QString& name)
{
    p->setBrush(Qt::white);
    p->drawPath(shape);
    delete p;
    save(img, dir, name);
}

// A round button or icon of the colour, ready for white strokes.
static QPainter* discPainter(QImage& img, const QColor& color, qreal penWidth)
{
    auto* p = new QPainter(&img);
    p->setRenderHint(QPainter::Antialiasing);
    p->setPen(Qt::NoPen);
    p->setBrush(color);
    p->drawEllipse(QRectF(img.rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    p->setPen(QPen(Qt::white, penWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p->setBrush(Qt::NoBrush);
    return p;
}

// ---- Title bar ------------------------------------------------------------

static void homeButton(const QString& dir, const QString& name, const QColor& color)
{
    QImage img = canvas(30, 30);
    QPainter* p = discPainter(img, color, 2);
    QPainterPath roof;
    roof.moveTo(7.5, 15);
    roof.lineTo(15, 8);
    roof.lineTo(22.5, 15);
    p->drawPath(roof);
    p->drawRect(QRectF(10, 14, 10, 8.5));
    delete p;
    save(img, dir, name);
}

static void backButton(const QString& dir, const QString& name, const QColor& color)
{
    QImage img = canvas(30, 30);
    QPainter* p = discPainter(img, color, 2.2);
    QPainterPath arrow;
    arrow.moveTo(14, 9);
    arrow.lineTo(8, 15);
    arrow.lineTo(14, 21);
    p->drawPath(arrow);
    p->drawLine(QPointF(8.5, 15), QPointF(22, 15));
    delete p;
    save(img, dir, name);
}

// ---- Help cards -------------------------------------------------------------

struct Card {
    const char* name;
    QColor color;
};

static const Card kCards[] = {
    {"text", QColor(228, 6, 6)},
    {"audio", QColor(144, 2, 197)},
    {"video", QColor(8, 138, 213)},
    {"coach", QColor(0, 202, 181)},
};

// The card's face: white with a band of its colour at the top; the hover
// face is a shade stronger.
static void cardBackground(const QString& dir, const Card& card, bool hover)
{
    QImage img = canvas(170, 270);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QColor tint = card.color;
    tint.setAlpha(hover ? 60 : 34);
    p.setPen(QPen(QColor(card.color.red(), card.color.green(), card.color.blue(), 90), 1));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(0.5, 0.5, 169, 269), 8, 8);
    QPainterPath band;
    band.addRoundedRect(QRectF(0.5, 0.5, 169, 269), 8, 8);
    p.setClipPath(band);
    QLinearGradient fade(0, 0, 0, 190);
    fade.setColorAt(0, tint);
    fade.setColorAt(1, QColor(255, 255, 255, 0));
    p.fillRect(QRectF(0, 0, 170, 190), fade);
    p.end();
    save(img, dir, QString(card.name) + (hover ? "_hover_bk" : "_normal_bk"));
}

static QPainter* iconPainter(QImage& img, const QColor& color)
{
    return discPainter(img, color, 3.2);
}

// A sheet with lines of text.
static void textIcon(const QString& dir, const QColor& color)
{
    QImage img = canvas(80, 80);
    QPainter* p = iconPainter(img, color);
    p->drawRoundedRect(QRectF(24, 18, 32, 44), 3, 3);
    for (int y : {29, 37, 45})
        p->drawLine(QPointF(31, y), QPointF(49, y));
    p->drawLine(QPointF(31, 53), QPointF(42, 53));
    delete p;
    save(img, dir, "text_icon");
}

// A microphone on its stand.
static void audioIcon(const QString& dir, const QColor& color)
{
    QImage img = canvas(80, 80);
    QPainter* p = iconPainter(img, color);
    p->setBrush(Qt::white);
    p->drawRoundedRect(QRectF(32, 16, 16, 28), 8, 8);
    p->setBrush(Qt::NoBrush);
    p->drawArc(QRectF(25, 28, 30, 24), 180 * 16, 180 * 16);
    p->drawLine(QPointF(40, 52), QPointF(40, 61));
    p->drawLine(QPointF(32, 62), QPointF(48, 62));
    delete p;
    save(img, dir, "audio_icon");
}

// A camera with its lens.
static void videoIcon(const QString& dir, const QColor& color)
{
    QImage img = canvas(80, 80);
    QPainter* p = iconPainter(img, color);
    p->drawRoundedRect(QRectF(17, 27, 32, 26), 4, 4);
    finishIcon(img, p, polygon({{49, 36}, {62, 29}, {62, 51}, {49, 44}}), dir, "video_icon");
}

// A star: trying it out.
static void coachIcon(const QString& dir, const QColor& color)
{
    QImage img = canvas(80, 80);
    QPainter* p = iconPainter(img, color);
    QPainterPath star;
    for (int i = 0; i < 10; ++i) {
        const double r = i % 2 ? 10 : 23;
        const double a = -M_PI_2 + i * M_PI / 5;
        const QPointF pt(40 + r * std::cos(a), 42 + r * std::sin(a));
        i ? star.lineTo(pt) : star.moveTo(pt);
    }
    star.closeSubpath();
    finishIcon(img, p, star, dir, "coach_icon");
}

// The "首次免费" ribbon; the card writes the text over it.
static void freeBadge(const QString& dir, const Card& card)
{
    QImage img = canvas(124, 40);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QPainterPath ribbon = polygon({{0, 6}, {124, 6}, {114, 20}, {124, 34}, {0, 34}, {10, 20}});
    p.setPen(Qt::NoPen);
    p.setBrush(card.color);
    p.drawPath(ribbon);
    p.end();
    save(img, dir, QString(card.name) + "_free_icon");
}

// ---- Subject tiles and action icons ------------------------------------------

static void courseBackground(const QString& dir, bool hover)
{
    QImage img = canvas(150, 150);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(hover ? QColor("#ce3d3a") : QColor("#C8E3FF"), 1));
    p.setBrush(hover ? QColor("#FFF4F3") : QColor("#F4FAFF"));
    p.drawRoundedRect(QRectF(0.5, 0.5, 149, 149), 6, 6);
    p.end();
    save(img, dir, hover ? "course_hover_bk" : "course_normal_bk");
}

// A small picture: frame, sun and hill.
static void addImageIcon(const QString& dir)
{
    QImage img = canvas(30, 24);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kGrey, 1.6));
    p.drawRoundedRect(QRectF(2, 2.5, 26, 19), 2, 2);
    p.setPen(Qt::NoPen);
    p.setBrush(kRed);
    p.drawEllipse(QRectF(19, 5.5, 5, 5));
    p.setBrush(kGrey);
    const QPainterPath hill = polygon({{4, 19.5}, {11, 10}, {16, 15.5}, {19, 13}, {26, 19.5}});
    p.drawPath(hill);
    p.end();
    save(img, dir, "add_image");
}

// A sum sign in a rounded square.
static void addSymbolIcon(const QString& dir)
{
    QImage img = canvas(24, 24);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kGrey, 1.6));
    p.drawRoundedRect(QRectF(1.5, 1.5, 21, 21), 3, 3);
    p.setPen(QPen(kRed, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath sigma;
    sigma.moveTo(17, 7);
    sigma.lineTo(7, 7);
    sigma.lineTo(12, 12);
    sigma.lineTo(7, 17);
    sigma.lineTo(17, 17);
    p.drawPath(sigma);
    p.end();
    save(img, dir, "add_symbol");
}

// ---- Similar questions, video tiles, scroll arrows --------------------------

// The question mark before a similar question's title.
static void questionMark(const QString& dir)
{
    QImage img = canvas(22, 22);
    QPainter* p = discPainter(img, kRed, 2);
    QPainterPath hook;
    hook.moveTo(7.5, 8.5);
    hook.cubicTo(7.5, 4.5, 14.5, 4.5, 14.5, 8.5);
    hook.cubicTo(14.5, 11, 11, 11, 11, 13.5);
    p->drawPath(hook);
    p->setPen(Qt::NoPen);
    p->setBrush(Qt::white);
    p->drawEllipse(QRectF(9.7, 15.3, 2.6, 2.6));
    delete p;
    save(img, dir, "question");
}

// The tick before an answer.
static void answerMark(const QString& dir)
{
    QImage img = canvas(22, 22);
    QPainter* p = discPainter(img, QColor("#3498DB"), 2.2);
    QPainterPath tick;
    tick.moveTo(6, 11.5);
    tick.lineTo(9.5, 15);
    tick.lineTo(16, 7.5);
    p->drawPath(tick);
    delete p;
    save(img, dir, "answer");
}

// The round button over a video's cover: play, or pause while it plays.
static void playButton(const QString& dir, bool playing)
{
    QImage img = canvas(50, 50);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(255, 255, 255, 230), 2));
    p.setBrush(QColor(0, 0, 0, 120));
    p.drawEllipse(QRectF(1, 1, 48, 48));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    if (playing) {
        p.drawRoundedRect(QRectF(17, 15, 5.5, 20), 1.5, 1.5);
        p.drawRoundedRect(QRectF(27.5, 15, 5.5, 20), 1.5, 1.5);
    } else {
        p.drawPath(polygon({{20, 14}, {36, 25}, {20, 36}}));
    }
    p.end();
    save(img, dir, playing ? "pause_normal" : "play_normal");
}

// The cover of a video without a picture of its own: a screen with a film strip.
static void defaultCover(const QString& dir)
{
    QImage img = canvas(227, 143);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient shade(0, 0, 227, 143);
    shade.setColorAt(0, QColor("#3F5873"));
    shade.setColorAt(1, QColor("#1F2B3A"));
    p.setPen(Qt::NoPen);
    p.setBrush(shade);
    p.drawRoundedRect(QRectF(0, 0, 227, 143), 4, 4);
    p.setBrush(QColor(255, 255, 255, 40));
    for (int x = 8; x < 220; x += 18) {
        p.drawRoundedRect(QRectF(x, 7, 10, 7), 1.5, 1.5);
        p.drawRoundedRect(QRectF(x, 129, 10, 7), 1.5, 1.5);
    }
    p.end();
    save(img, dir, "cover_video");
}

// The arrows of the question view's scroll bar, 8 wide and 9 high.
static void scrollArrow(const QString& dir, const QString& name, bool up, const QColor& color)
{
    QImage img = canvas(8, 9);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawPath(up ? polygon({{0.5, 7}, {4, 2}, {7.5, 7}}) : polygon({{0.5, 2}, {4, 7}, {7.5, 2}}));
    p.end();
    save(img, dir, name);
}

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    homeButton(dir, "homepage_normal", kGrey);
    homeButton(dir, "homepage_hover", kRed);
    backButton(dir, "back_normal", kGrey);
    backButton(dir, "back_hover", kRed);
    for (const Card& card : kCards) {
        cardBackground(dir, card, false);
        cardBackground(dir, card, true);
        if (QString(card.name) != "coach")
            freeBadge(dir, card);
    }
    textIcon(dir, kCards[0].color);
    audioIcon(dir, kCards[1].color);
    videoIcon(dir, kCards[2].color);
    coachIcon(dir, kCards[3].color);
    courseBackground(dir, false);
    courseBackground(dir, true);
    addImageIcon(dir);
    addSymbolIcon(dir);
    questionMark(dir);
    answerMark(dir);
    playButton(dir, false);
    playButton(dir, true);
    defaultCover(dir);
    const QColor arrow(203, 227, 247), arrowHover("#3498DB");
    scrollArrow(dir, "scroll_up", true, arrow);
    scrollArrow(dir, "scroll_up_hover", true, arrowHover);
    scrollArrow(dir, "scroll_down", false, arrow);
    scrollArrow(dir, "scroll_down_hover", false, arrowHover);
    return 0;
}
