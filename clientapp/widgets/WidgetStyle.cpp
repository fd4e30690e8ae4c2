#include "widgets/WidgetStyle.h"

#include "Platform.h"

#include <QCoreApplication>
#include <QFile>
#include <QFont>
#include <QStringList>
#include <QTranslator>

namespace widgets {

void installFontSubstitutions()
{
    const QStringList cjk{QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Sans CJK"),
                          QStringLiteral("Noto Sans SC")};
    // Qt reads a keyword after the size as a word of the family name: the
    // user card and the update dialog, styled "font: 12px normal \"微软雅黑\"",
    // ask for the family "1 微软雅黑" ("normal" is keyword 1). Without it
    // their Chinese falls back to the default face's Japanese CJK glyphs, after
    // a search through every installed family on the first paint.
    for (const char* family : {"微软雅黑", "Microsoft YaHei", "1 微软雅黑"})
        QFont::insertSubstitutions(QString::fromUtf8(family), cjk);
}

void installTranslations()
{
    platform::installQtChineseTexts();
    auto* own = new QTranslator(QCoreApplication::instance());
    if (own->load(QStringLiteral(":/qss/widgets_zh")))
        QCoreApplication::installTranslator(own);
    else
        delete own;
}

QString commonStyleSheet()
{
    QFile file(QStringLiteral(":/qss/widgets"));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

QString shownText(const QString& text)
{
    if (text.size() <= kMaxShownChars)
        return text;
    int cut = kMaxShownChars - 1;
    if (text.at(cut - 1).isHighSurrogate())
        --cut; // never half a character
    return text.left(cut) + QChar(0x2026);
}

} // namespace widgets
