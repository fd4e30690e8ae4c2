// Draws the flat artwork of the common widgets (message box, viewer buttons,
// loading spinner frames, logo, volume thumb). Run once by hand:
//   g++ -std=c++17 -fPIC -I. widgets-art.cpp $(pkg-config --cflags --libs Qt5Gui) -o widgets-art
//   QT_QPA_PLATFORM=offscreen ./widgets-art <out-dir>
// and assemble the spinner frames with ffmpeg (see widgets-art.sh).
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include "ArtCanvas.h"

static void closeButton(const QString& dir, const QString& name, QColor ring, QColor cross)
{
    QImage img = canvas(20, 20);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(ring);
    p.drawEllipse(QRectF(1, 1, 18, 18));
    p.setPen(QPen(cross, 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(6.5, 6.5), QPointF(13.5, 13.5));
    p.drawLine(QPointF(13.5, 6.5), QPointF(6.5, 13.5));
    save(img, dir, name);
}

static void viewerButton(const QString& dir, const QString& name, int kind, QColor fill)
{
    QImage img = canvas(25, 25);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawEllipse(QRectF(0.5, 0.5, 24, 24));
    p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    if (kind == 0 || kind == 1) {
        p.drawLine(QPointF(7, 12.5), QPointF(18, 12.5));
        if (kind == 0)
            p.drawLine(QPointF(12.5, 7), QPointF(12.5, 18));
    } else {
        p.drawArc(QRectF(6.5, 6.5, 12, 12), 90 * 16, -270 * 16);
        QPainterPath head;
        head.moveTo(12.5, 3.5);
        head.lineTo(16.5, 6.5);
        head.lineTo(12.5, 9.5);
        head.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawPath(head);
    }
    save(img, dir, name);
}

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");

    // Message-box background: a white card with a soft border and a thin red top line.
    {
        QImage img = canvas(636, 301);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        for (int i = 6; i > 0; --i) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0, 0, 0, 8));
            p.drawRoundedRect(QRectF(6 - i, 6 - i, 624 + 2 * i, 289 + 2 * i), 8 + i, 8 + i);
        }
        p.setBrush(QColor("#FFFFFF"));
        p.drawRoundedRect(QRectF(6, 6, 624, 289), 8, 8);
        p.setBrush(QColor("#c62f2f"));
        p.drawRoundedRect(QRectF(6, 6, 624, 8), 4, 4);
        p.setBrush(QColor("#FFFFFF"));
        p.drawRect(QRectF(6, 10, 624, 6));
        save(img, dir, "info_bk");
    }

    closeButton(dir, "msg_button_close_normal", QColor("#D8D8D8"), QColor("#777777"));
    closeButton(dir, "msg_button_close_hover", QColor("#c62f2f"), QColor("#FFFFFF"));

    const char* kinds[] = {"in", "out", "turn"};
    for (int k = 0; k < 3; ++k) {
        viewerButton(dir, QString("msg_button_%1_normal").arg(kinds[k]), k, QColor(255, 255, 255, 90));
        viewerButton(dir, QString("msg_button_%1_hover").arg(kinds[k]), k, QColor("#c62f2f"));
    }

    // Logo: a red rounded square with a white open book.
    {
        QImage img = canvas(64, 64);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor("#c62f2f"));
        p.drawRoundedRect(QRectF(2, 2, 60, 60), 12, 12);
        p.setBrush(Qt::white);
        QPolygonF left({QPointF(12, 18), QPointF(31, 22), QPointF(31, 48), QPointF(12, 44)});
        QPolygonF right({QPointF(33, 22), QPointF(52, 18), QPointF(52, 44), QPointF(33, 48)});
        p.drawPolygon(left);
        p.drawPolygon(right);
        save(img, dir, "main_logo");
    }

    // Volume thumb: a 12 x 12 white disc with a blue ring.
    {
        QImage img = canvas(12, 12);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor("#439cf4"), 2));
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(1, 1, 10, 10));
        save(img, dir, "volume_thumb_normal");
    }

    // Spinner frames: eight dots, one highlighted per frame.
    for (int f = 0; f < 8; ++f) {
        QImage img(22, 22, QImage::Format_ARGB32_Premultiplied);
        img.fill(QColor("#EEEEEE"));
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        for (int i = 0; i < 8; ++i) {
            const double a = i * M_PI / 4.0;
            const int age = (f - i + 8) % 8;
            p.setBrush(QColor(198, 47, 47, 255 - age * 28));
            p.drawEllipse(QPointF(11 + 7.5 * qCos(a), 11 + 7.5 * qSin(a)), 2.2, 2.2);
        }
        save(img, dir, QString("loading_%1").arg(f));
    }
    return 0;
}
