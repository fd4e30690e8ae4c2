// Draws the flat artwork of the title bar, its menu and dialogs, the no-games
// lock and the user card. Run once by hand (see titlebar-art.sh):
//   g++ -std=c++17 -fPIC titlebar-art.cpp $(pkg-config --cflags --libs Qt5Gui) -o titlebar-art
//   QT_QPA_PLATFORM=offscreen ./titlebar-art <out-dir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace {
// Draws every picture the same way: canvas gives a cleared image, begin a painter on it, the
// shapes go on, the painter is deleted, and save writes a PNG into the directory held in g_dir.
// main sets that directory first, as save reads it on each call. Shapes used several times have a
// function of their own with size or colours as parameters; the one-off pictures are drawn in
// blocks inside main.
QString g_dir;
const QColor kRed("#CE3D3A");
const QColor kGrey("#8A8F99");
const QColor kDark("#4A4F59");

QImage canvas(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    // The pixels of a new QImage are undefined, so without this fill the parts left unpainted
    // would show garbage.
    img.fill(Qt::transparent);
    return img;
}

void save(const QImage& img, const char* name)
{
    img.save(g_dir + "/" + name + ".png");
}

// The caller owns the painter and has to delete it, after the last drawing call and before the
// image goes out of scope. The code here deletes it before save, so that painting has ended when
// the image is written.
QPainter* begin(QImage& img)
{
    auto* p = new QPainter(&img);
    p->setRenderHint(QPainter::Antialiasing);
    return p;
}

// A rounded panel with a soft border: dialog backgrounds.
void panel(const char* name, int w, int h, QColor top, int radius = 8)
{
    QImage img = canvas(w, h);
    QPainter* p = begin(img);
    p->setPen(QPen(QColor("#D8DCE2"), 1));
    p->setBrush(Qt::white);
    // Set half a pixel inwards, the border of width 1 covers whole pixels and its straight edges
    // stay sharp.
    p->drawRoundedRect(QRectF(0.5, 0.5, w - 1, h - 1), radius, radius);
    p->setPen(Qt::NoPen);
    p->setBrush(top);
    QPainterPath band;
    band.addRoundedRect(QRectF(1, 1, w - 2, 6), 4, 4);
    p->drawPath(band);
    delete p;
    save(img, name);
}

void roundButton(const char* name, int w, int h, QColor fill, QColor border = Qt::transparent)
{
    QImage img = canvas(w, h);
    QPainter* p = begin(img);
    // Transparent is the mark for "no border": the outline is then left out altogether instead of
    // being drawn invisibly.
    p->setPen(border == Qt::transparent ? QPen(Qt::NoPen) : QPen(border, 1));
    p->setBrush(fill);
    // The radius follows the height; 4.0 keeps the division from being cut to a whole number, as
    // in 22 / 4.0 = 5.5.
    p->drawRoundedRect(QRectF(0.5, 0.5, w - 1, h - 1), h / 4.0, h / 4.0);
    delete p;
    save(img, name);
}

// 18 x 18 icons of the title bar, drawn in one colour.
enum Icon { Lock, Unlock, Headset, Check, Eye, Menu, Min, Max, Restore, Close };

void icon(const char* name, Icon kind, QColor color, QColor back = Qt::transparent)
{
    QImage img = canvas(18, 18);
    QPainter* p = begin(img);
    // The plate has to be painted before the symbol, which it would otherwise hide. main asks for
    // it in the hover and press states of the minimise, maximise and close buttons.
    if (back != Qt::transparent) {
        p->setPen(Qt::NoPen);
        p->setBrush(back);
        p->drawRoundedRect(QRectF(0, 0, 18, 18), 3, 3);
    }
    // The round cap matters for the keyhole too: with it, drawPoint leaves a round dot as wide as
    // the pen.
    QPen pen(color, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p->setPen(pen);
    p->setBrush(Qt::NoBrush);
    switch (kind) {
    case Lock:
    case Unlock:
        // Both locks share this body. The closed shackle is a half ellipse with both ends just
        // above the body; the open one is moved 4 to the right and stops 20 degrees short at its
        // right end, which hangs clear of the body.
        p->drawRoundedRect(QRectF(3.5, 8, 11, 8), 1.5, 1.5);
        if (kind == Lock)
            p->drawArc(QRectF(5.5, 2.5, 7, 10), 0, 180 * 16);
        else
            p->drawArc(QRectF(9.5, 1.5, 7, 10), 20 * 16, 160 * 16);
        p->drawPoint(QPointF(9, 12));
        break;
    case Headset:
        p->drawArc(QRectF(3, 3, 12, 12), 0, 180 * 16);
        p->drawRoundedRect(QRectF(2.5, 9, 3, 5), 1, 1);
        p->drawRoundedRect(QRectF(12.5, 9, 3, 5), 1, 1);
        break;
    case Check:
        p->drawRoundedRect(QRectF(2.5, 3.5, 13, 9), 1.5, 1.5);
        p->drawLine(QPointF(6, 15.5), QPointF(12, 15.5));
        p->drawLine(QPointF(6, 8), QPointF(8.5, 10));
        p->drawLine(QPointF(8.5, 10), QPointF(12.5, 6));
        break;
    // The braces give the path its own scope; C++ does not allow a jump to the later cases past
    // its initialisation.
    case Eye: {
        QPainterPath path;
        path.moveTo(2, 9);
        // A quadratic curve goes only half way to its control point: with the control at 1.5 the
        // upper lid peaks at y = 5.25, and the lower one mirrors it at 12.75.
        path.quadTo(9, 1.5, 16, 9);
        path.quadTo(9, 16.5, 2, 9);
        p->drawPath(path);
        p->setBrush(color);
        p->drawEllipse(QPointF(9, 9), 2.2, 2.2);
        break;
    }
    case Menu:
        for (int y : {5, 9, 13})
            p->drawLine(QPointF(3.5, y), QPointF(14.5, y));
        break;
    case Min:
        p->drawLine(QPointF(4, 9.5), QPointF(14, 9.5));
        break;
    case Max:
        p->drawRect(QRectF(4, 4, 10, 10));
        break;
    case Restore:
        // The front window is a full square; of the one behind it only the top and right edges
        // show.
        p->drawRect(QRectF(3.5, 6.5, 8, 8));
        p->drawLine(QPointF(6.5, 3.5), QPointF(14.5, 3.5));
        p->drawLine(QPointF(14.5, 3.5), QPointF(14.5, 11.5));
        break;
    case Close:
        p->drawLine(QPointF(4.5, 4.5), QPointF(13.5, 13.5));
        p->drawLine(QPointF(13.5, 4.5), QPointF(4.5, 13.5));
        break;
    }
    delete p;
    save(img, name);
}

void closeCross(const char* name, int size, QColor color)
{
    QImage img = canvas(size, size);
    QPainter* p = begin(img);
    // In main's calls the cross of 16 gets a pen of 2, those of 12 and 10 a thinner one of 1.5.
    p->setPen(QPen(color, size > 12 ? 2 : 1.5, Qt::SolidLine, Qt::RoundCap));
    // A margin of a fifth on each side: at size 10 the strokes run from 2 to 8.
    const qreal m = size * 0.2;
    p->drawLine(QPointF(m, m), QPointF(size - m, size - m));
    p->drawLine(QPointF(size - m, m), QPointF(m, size - m));
    delete p;
    save(img, name);
}
} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    g_dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");

    // Title bar buttons.
    icon("game_on", Unlock, kGrey);
    icon("game_off", Lock, kRed);
    icon("customer_normal", Headset, kGrey);
    icon("customer_clicked", Headset, kRed);
    icon("detection_normal", Check, kGrey);
    icon("detection_clicked", Check, kRed);
    icon("eyehelp_normal", Eye, kGrey);
    icon("eyehelp_hover", Eye, kDark);
    icon("eyehelp_clicked", Eye, QColor("#3BA55C"));
    icon("menu_normal", Menu, kGrey);
    icon("menu_clicked", Menu, kRed);
    icon("btn_min_normal", Min, kGrey);
    icon("btn_min_hover", Min, kDark, QColor("#EEF0F3"));
    icon("btn_min_press", Min, kDark, QColor("#DDE1E6"));
    icon("btn_max_normal", Max, kGrey);
    icon("btn_max_hover", Max, kDark, QColor("#EEF0F3"));
    icon("btn_max_press", Max, kDark, QColor("#DDE1E6"));
    icon("max_button_hover", Restore, kDark);
    icon("btn_close_normal", Close, kGrey);
    icon("btn_close_hover", Close, Qt::white, QColor("#E5534B"));
    icon("btn_close_press", Close, Qt::white, QColor("#C23C35"));

    // No-games lock.
    panel("game_bg", 390, 254, kRed);
    closeCross("game_close_button", 16, kGrey);
    roundButton("game_settings_button", 235, 32, kRed);
    roundButton("pwd_lineEdit", 157, 40, Qt::white, QColor("#C9CED6"));
    {
        // The block limits img and p to one picture, so the names can be used again below.
        QImage img = canvas(12, 12);
        QPainter* p = begin(img);
        p->setPen(Qt::NoPen);
        p->setBrush(QColor("#F53F3C"));
        p->drawEllipse(QRectF(0, 0, 12, 12));
        p->setPen(QPen(Qt::white, 1.5, Qt::SolidLine, Qt::RoundCap));
        p->drawLine(QPointF(6, 3), QPointF(6, 7));
        p->drawPoint(QPointF(6, 9.3));
        delete p;
        save(img, "pwd_common_alarm");
    }
    roundButton("pwd_sure_pressed_button", 88, 30, kRed);
    // The white fill with a red border sets this button apart from the filled red one of the same
    // size.
    roundButton("pwd_cancel_normal_button", 88, 30, Qt::white, kRed);
    {
        QImage img = canvas(34, 34);
        QPainter* p = begin(img);
        p->setPen(Qt::NoPen);
        p->setBrush(QColor("#3BA55C"));
        p->drawEllipse(QRectF(0, 0, 34, 34));
        p->setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p->drawPolyline(QPolygonF({QPointF(9, 17.5), QPointF(15, 23), QPointF(25, 12)}));
        delete p;
        save(img, "success_flag_label");
    }
    roundButton("success_sure_button", 97, 33, kRed);
    {
        QImage img = canvas(16, 17);
        QPainter* p = begin(img);
        p->setPen(Qt::NoPen);
        p->setBrush(kRed);
        p->drawRoundedRect(QRectF(0, 0.5, 16, 16), 3, 3);
        p->setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p->drawPolyline(QPolygonF({QPointF(4, 8.5), QPointF(7, 11.5), QPointF(12, 5.5)}));
        delete p;
        save(img, "success_checkBox");
    }

    // Menu and its dialogs.
    panel("user_info_menu", 92, 150, QColor("#E6E8EC"), 6);
    panel("menu_feedback", 495, 375, kRed);
    panel("customer_dlg_bg", 321, 213, kRed);
    closeCross("customer_dlg_close", 12, kGrey);

    // Update dialog.
    panel("upgrade_bg", 415, 245, QColor("#3B7DDD"));
    closeCross("upgrade_button_close", 10, kGrey);
    roundButton("upgrade_button", 128, 32, QColor("#3B7DDD"));

    // User card.
    panel("user_info_purchase_bg", 265, 200, QColor("#E6E8EC"), 6);
    roundButton("user_info_bg_button", 37, 22, kRed);
    {
        QImage img = canvas(40, 35);
        QPainter* p = begin(img);
        p->setPen(Qt::NoPen);
        p->setBrush(QColor("#F2B441"));
        // The disc's centre is (20, 17), and both strokes of the cross have their middle there.
        p->drawEllipse(QRectF(4, 1, 32, 32));
        p->setPen(QPen(Qt::white, 2.5, Qt::SolidLine, Qt::RoundCap));
        p->drawLine(QPointF(20, 8), QPointF(20, 26));
        p->drawLine(QPointF(13, 17), QPointF(27, 17));
        delete p;
        save(img, "user_info_currency_pic");
    }
    return 0;
}
