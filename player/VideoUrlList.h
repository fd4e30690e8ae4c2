#pragma once
#include <QMetaType>
#include <QString>

// The addresses of one video in its three definitions, plus the one that plays.
struct VideoUrlList {
    QString url_sd;      // standard ("标清"), definition index 1
    QString url_hd;      // high ("高清"), definition index 2
    QString url_shd;     // super ("超清"), definition index 3
    QString url_current; // the address that plays

    // The address of definition index 1, 2 or 3; empty for any other index.
    QString urlOf(int index) const
    {
        switch (index) {
        case 1: return url_sd;
        case 2: return url_hd;
        case 3: return url_shd;
        default: return QString();
        }
    }
};

Q_DECLARE_METATYPE(VideoUrlList)
