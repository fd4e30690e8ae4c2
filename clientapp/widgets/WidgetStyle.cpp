#include "widgets/WidgetStyle.h"

#include <QFile>
#include <QFont>
#include <QStringList>

namespace widgets {

void installFontSubstitutions()
{
    const QStringList cjk{QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Sans CJK"),
                          QStringLiteral("Noto Sans SC")};
    QFont::insertSubstitutions(QStringLiteral("微软雅黑"), cjk);
    QFont::insertSubstitutions(QStringLiteral("Microsoft YaHei"), cjk);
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
