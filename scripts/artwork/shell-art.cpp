// Draws the flat artwork of the login page, the tab bar, the status bar and
// the docking panel, and writes the invitation ring as a generated tone.
// Run by shell-art.sh.
#include <QFile>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QtEndian>
#include <QtMath>

// Draws the pictures with QPainter at fixed sizes and saves them as PNG files, then builds a WAV
// file in memory, sample by sample. canvas clears its image to transparent, since a new QImage
// holds undefined pixels. main must store the output directory in `out` before the first painter
// runs, because save, connectingFrames and ring build their paths from it. Apart from `out` the
// functions share no state, so their order is free.
static QImage canvas(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    return img;
}

static QString out;
static void save(const QImage& img, const QString& name) { img.save(out + "/" + name + ".png"); }

static void logo(const QString& name, int w, int h, QColor ink)
{
    QImage img = canvas(w, h);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    const int d = h - 8;
    p.drawEllipse(QRectF(4, 4, d, d));
    // The inner disc needs a colour that shows on the outer one: red when the ink is white, white
    // otherwise.
    p.setBrush(ink == Qt::white ? QColor("#c62f2f") : Qt::white);
    p.drawEllipse(QRectF(4 + d * 0.3, 4 + d * 0.3, d * 0.4, d * 0.4));
    // The picture keeps its size (the pages place it at a fixed one), so the
    // name gets the largest type that fits whole beside the mark.
    const QString text = "Kobalu";
    const QRect room(h, 0, w - h - 2, h);
    QFont font("Noto Sans CJK SC");
    font.setBold(true);
    // Starts at two fifths of the height and goes down one pixel at a time until the name fits.
    // For 97 x 44 that is 17 pixels in a room 97 - 44 - 2 = 51 wide. If no size fits, the loop
    // ends with the font at 7.
    for (int px = h * 2 / 5; px > 6; --px) {
        font.setPixelSize(px);
        // The ink's right edge, counted from where the pen starts (the left
        // bearing included): past the room, drawText would cut the last letter.
        const QRect ink = QFontMetrics(font).boundingRect(text);
        if (ink.x() + ink.width() <= room.width())
            break;
    }
    p.setFont(font);
    // This is the colour parameter again; the rectangle of the same name lived only inside the
    // loop.
    p.setPen(ink);
    p.drawText(room, Qt::AlignVCenter | Qt::AlignLeft, text);
    save(img, name);
}

static void background()
{
    QImage img(1440, 760, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, 1440, 760);
    g.setColorAt(0, QColor("#F6E3DF"));
    g.setColorAt(1, QColor("#E6EEF6"));
    p.fillRect(img.rect(), g);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QColor shapes[] = {QColor(198, 47, 47, 30), QColor(120, 160, 210, 40), QColor(255, 255, 255, 70)};
    for (int i = 0; i < 9; ++i) {
        p.setBrush(shapes[i % 3]);
        // The remainders scatter the circles without random numbers, so each run draws the same
        // picture. Circle 4, for example, has radius 80 + 212 % 160 = 132 and its centre at (788,
        // 524).
        const int r = 80 + (i * 53) % 160;
        p.drawEllipse(QPoint((i * 197) % 1440, (i * 131) % 760), r, r);
    }
    save(img, "login_bk");
}

static void person(const QString& name)
{
    QImage img = canvas(20, 22);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor("#9A9A9A"));
    p.drawEllipse(QRectF(6, 2, 8, 8));
    p.drawRoundedRect(QRectF(3, 12, 14, 8), 4, 4);
    save(img, name);
}

static void padlock(const QString& name)
{
    QImage img = canvas(18, 22);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor("#9A9A9A"), 2));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(4, 2, 10, 12), 0, 180 * 16);
    // The arc ends at y = 8 and the body starts at 10; these two lines close the gap.
    p.drawLine(4, 8, 4, 10);
    p.drawLine(14, 8, 14, 10);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor("#9A9A9A"));
    p.drawRoundedRect(QRectF(2, 10, 14, 10), 2, 2);
    save(img, name);
}

static void warning()
{
    QImage img = canvas(20, 20);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor("#F5A623"));
    p.drawEllipse(QRectF(1, 1, 18, 18));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(9, 4, 2, 8), 1, 1);
    p.drawEllipse(QRectF(8.8, 13.5, 2.4, 2.4));
    save(img, "warning");
}

static void radio(const QString& name, bool checked)
{
    QImage img = canvas(12, 16);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(checked ? "#c62f2f" : "#B5B5B5"), 1));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(0.5, 2.5, 11, 11), 2, 2);
    if (checked) {
        p.setPen(QPen(QColor("#c62f2f"), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({QPointF(3, 8), QPointF(5.5, 10.5), QPointF(9.5, 5.5)}));
    }
    save(img, name);
}

static void dot(const QString& name, QColor colour)
{
    QImage img = canvas(18, 18);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(QRectF(3, 3, 12, 12));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(7, 7, 4, 4));
    save(img, name);
}

static void connectingFrames()
{
    for (int f = 0; f < 8; ++f) {
        QImage img = canvas(18, 18);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor("#D0D0D0"), 2));
        p.drawEllipse(QRectF(3, 3, 12, 12));
        p.setPen(QPen(QColor("#4A90E2"), 2, Qt::SolidLine, Qt::RoundCap));
        // Negative start angles run clockwise: each frame moves the 100 degree arc on by 45
        // degrees, and eight frames make a full turn, so the loop has no jump.
        p.drawArc(QRectF(3, 3, 12, 12), -f * 45 * 16, 100 * 16);
        img.save(QString("%1/connecting_%2.png").arg(out).arg(f + 1));
    }
}

static void dockTab(const QString& name, QColor colour)
{
    QImage img = canvas(19, 22);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawRoundedRect(QRectF(0, 0, 19, 22), 3, 3);
    p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF({QPointF(7, 6), QPointF(12, 11), QPointF(7, 16)}));
    save(img, name);
}

// Two short sine beeps, 16-bit mono PCM at 22050 Hz.
static void ring()
{
    const int rate = 22050;
    QByteArray pcm;
    auto tone = [&](double freq, double seconds) {
        const int n = int(rate * seconds);
        for (int i = 0; i < n; ++i) {
            // Fades in and out over 10 ms, or 220.5 samples, as a hard start or stop would be
            // heard as a click. Sample 0 has factor 0, sample 110 about 0.5, and from 221 on it is
            // 1 until the same ramp runs down at the end.
            const double env = qMin(1.0, qMin(i, n - i) / (rate * 0.01));
            const qint16 s = qint16(9000 * env * qSin(2 * M_PI * freq * i / rate));
            // WAV stores 16-bit samples with the low byte first.
            pcm.append(char(s & 0xff)).append(char((s >> 8) & 0xff));
        }
    };
    // Two zero bytes per sample: 0.08 s is 1764 samples, 3528 bytes.
    auto silence = [&](double seconds) { pcm.append(QByteArray(int(rate * seconds) * 2, '\0')); };
    tone(880, 0.18);
    silence(0.08);
    tone(1175, 0.22);
    QByteArray wav("RIFF");
    auto u32 = [&](quint32 v) { char b[4]; qToLittleEndian(v, b); wav.append(b, 4); };
    auto u16 = [&](quint16 v) { char b[2]; qToLittleEndian(v, b); wav.append(b, 2); };
    // The RIFF size leaves out the first 8 bytes of the file: 4 for "WAVE", 24 for the format
    // chunk and 8 for the data chunk's header make 36.
    u32(36 + pcm.size());
    wav.append("WAVEfmt ");
    // In order: chunk length, PCM, one channel, sample rate, bytes per second, bytes per sample,
    // bits per sample. A change to the sample format has to change these together with tone and
    // silence.
    u32(16); u16(1); u16(1); u32(rate); u32(rate * 2); u16(2); u16(16);
    wav.append("data");
    u32(pcm.size());
    wav.append(pcm);
    QFile f(out + "/sound.wav");
    f.open(QIODevice::WriteOnly);
    f.write(wav);
}

int main(int argc, char** argv)
{
    // logo measures and draws text, and Qt needs the application object before fonts can be used.
    QGuiApplication app(argc, argv);
    out = argv[1];
    background();
    logo("login_logo", 97, 44, QColor("#c62f2f"));
    logo("mainwindow_logo", 100, 45, Qt::white);
    person("username_label");
    padlock("password_label");
    warning();
    radio("remember_pw_checked", true);
    radio("remember_pw_unchecked", false);
    dot("connected", QColor("#3CB371"));
    dot("disconnected", QColor("#B5B5B5"));
    connectingFrames();
    dockTab("adsorption_normal", QColor("#c62f2f"));
    dockTab("adsorption_hover", QColor("#ce3d3a").lighter(115));
    ring();
    return 0;
}
