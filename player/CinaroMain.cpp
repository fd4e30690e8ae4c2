#include "CinaroMain.h"

#include "CinaroShow.h"
#include "OutsideAddress.h"
#include "Platform.h"
#include "VideoUrlList.h"

#include <QApplication>
#include <QDebug>
#include <QFont>

namespace cinaro {

namespace {

// Only a web address is played: a local file or another protocol named on
// the command line is not opened, whoever put it there.
QString webAddress(const QString& address)
{
    if (outsideaddress::isWebAddress(address))
        return address;
    if (!address.isEmpty())
        qWarning().noquote() << "not a web address, not played:" << address;
    return QString();
}

} // namespace

void applyArguments(CinaroShow& window, const QStringList& arguments)
{
    const int count = arguments.size() - 1;
    if (count >= 5) {
        VideoUrlList list;
        list.url_sd = webAddress(arguments.at(2));
        list.url_hd = webAddress(arguments.at(3));
        list.url_shd = webAddress(arguments.at(4));
        list.url_current = webAddress(arguments.at(5));
        window.setTitle(arguments.at(1));
        window.setUrlList(list);
    } else if (count >= 2) {
        // Three or four arguments are an incomplete list: play the first address alone.
        window.setTitle(arguments.at(1));
        window.setUrl(webAddress(arguments.at(2)));
    }
}

int run(int argc, char** argv)
{
    if (argc < 2)
        return 0;

    // Qt takes options such as "-platform" or "-stylesheet=" from the argument
    // list it is given. The title and the addresses come from the service, so
    // Qt gets the program's name alone and they stay plain texts of ours.
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    QApplication app(qtArgc, qtArgv);
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    QFont::insertSubstitutions(QStringLiteral("微软雅黑"),
                               {QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Sans CJK")});

    platform::SingleInstance instance(QStringLiteral("LyfRtcfxr"), QStringLiteral("UefqawQirmkq_smvcap"));
    if (!instance.acquire())
        return 0;

    CinaroShow window;
    applyArguments(window, arguments);
    window.startPlay();
    window.show();
    window.raise();
    window.activateWindow();
    return app.exec();
}

} // namespace cinaro
