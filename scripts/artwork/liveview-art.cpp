// Draws the flat artwork of the live videos: the backgrounds a video area
// shows while no stream is drawn into it, for the rooms' small videos and
// for the listen-in room's large one. Run once by hand:
//   g++ -std=c++17 -fPIC liveview-art.cpp $(pkg-config --cflags --libs Qt5Gui) -o liveview-art
//   QT_QPA_PLATFORM=offscreen ./liveview-art <out-dir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

// A camera (body, lens and viewfinder bump) in the middle of a dark picture;
// `scale` 1 is the small video's 260x194.
static QImage cameraBackground(int w, int h, qreal scale)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(QColor("#2b2b2b"));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(w / 2.0, h / 2.0);
    p.scale(scale, scale);
    p.translate(-130, -97);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor("#4a4a4a"));
    p.drawRoundedRect(QRectF(95, 72, 70, 50), 8, 8);
    p.drawRect(QRectF(118, 64, 24, 10));
    p.setBrush(QColor("#2b2b2b"));
    p.drawEllipse(QPointF(130, 97), 16, 16);
    p.setBrush(QColor("#4a4a4a"));
    p.drawEllipse(QPointF(130, 97), 9, 9);
    p.end();
    return img;
}

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc < 2)
        return 1;
    const QString dir = QString::fromLocal8Bit(argv[1]);
    const bool small = cameraBackground(260, 194, 1).save(dir + "/camera_bk_small.png");
    const bool big = cameraBackground(960, 540, 2.5).save(dir + "/camera_bk_big.png");
    return small && big ? 0 : 1;
}
