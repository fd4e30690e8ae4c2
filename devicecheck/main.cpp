#include <QApplication>
#include <QDebug>
#include <QFont>

#include "DevDetect.h"
#include "Resources.h"
#include "Platform.h"

int main(int argc, char* argv[])
{
    // The client passes exactly one (empty) argument; anything else is not a
    // start by the client. Checked before the display is opened, so a wrong
    // start ends quietly even where there is no display.
    if (argc != 2)
        return 0;
    // Every page writes its steps to the output the program was started
    // with; a reader that has gone away must not end the check mid-way.
    platform::ignoreClosedOutput();
    QApplication app(argc, argv);
    perivoInitResources();
    QFont::insertSubstitution(QStringLiteral("微软雅黑"), QStringLiteral("Noto Sans CJK SC"));
    QFont::insertSubstitution(QStringLiteral("Microsoft YaHei"), QStringLiteral("Noto Sans CJK SC"));
    QApplication::setFont(QFont(QStringLiteral("微软雅黑")));

    platform::SingleInstance instance(QStringLiteral("KobaluPerivoKey"), QStringLiteral("KobaluPerivoObject"));
    if (!instance.acquire())
        return 0;

    DevDetect window(QString::fromLocal8Bit(argv[1]));
    window.show();
    qDebug() << "Perivo window shown";
    return app.exec();
}
