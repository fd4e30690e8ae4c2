#include "CinaroMain.h"

#include "CinaroShow.h"
#include "Platform.h"
#include "VideoUrlList.h"

#include <QApplication>
#include <QFont>

namespace cinaro {

void applyArguments(CinaroShow& window, const QStringList& arguments)
{
    const int count = arguments.size() - 1;
    if (count >= 5) {
        VideoUrlList list;
        list.url_sd = arguments.at(2);
        list.url_hd = arguments.at(3);
        list.url_shd = arguments.at(4);
        list.url_current = arguments.at(5);
        window.setTitle(arguments.at(1));
        window.setUrlList(list);
    } else if (count >= 2) {
        // Three or four arguments are an incomplete list: play the first address alone.
        window.setTitle(arguments.at(1));
        window.setUrl(arguments.at(2));
    }
}

int run(int argc, char** argv)
{
    if (argc < 2)
        return 0;

    QApplication app(argc, argv);
    QFont::insertSubstitutions(QStringLiteral("微软雅黑"),
                               {QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Sans CJK")});

    platform::SingleInstance instance(QStringLiteral("LyfRtcfxr"), QStringLiteral("UefqawQirmkq_smvcap"));
    if (!instance.acquire())
        return 0;

    CinaroShow window;
    applyArguments(window, QApplication::arguments());
    window.startPlay();
    window.show();
    window.raise();
    window.activateWindow();
    return app.exec();
}

} // namespace cinaro
