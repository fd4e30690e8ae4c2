// Draws the flat artwork of the live videos: the background a video area
// shows while no stream is drawn into it. Run once by hand:
//   g++ -std=c++17 -fPIC liveview-art.cpp $(pkg-config --cflags --libs Qt5Gui) -o liveview-art
//   QT_QPA_PLATFORM=offscreen ./liveview-art <out-dir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc < 2)
        return 1;
    QImage img(260, 194, QImage::Format_RGB32);
    img.fill(QColor("#2b2b2b"));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor("#4a4a4a"));
    // A camera: body, lens and viewfinder bump.
    p.drawRoundedRect(QRectF(95, 72, 70, 50), 8, 8);
    p.drawRect(QRectF(118, 64, 24, 10));
    p.setBrush(QColor("#2b2b2b"));
    p.drawEllipse(QPointF(130, 97), 16, 16);
    p.setBrush(QColor("#4a4a4a"));
    p.drawEllipse(QPointF(130, 97), 9, 9);
    p.end();
    return img.save(QString::fromLocal8Bit(argv[1]) + "/camera_bk_small.png") ? 0 : 1;
}
