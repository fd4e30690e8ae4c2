// The baseline of bench_startup: the least a Qt Widgets program does before
// its first window is on screen, at the client's window size.
#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    window.resize(1440, 792);
    window.show();
    return app.exec();
}
