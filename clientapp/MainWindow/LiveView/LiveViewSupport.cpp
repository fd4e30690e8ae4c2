/*
 * Stateless helpers for widgets that play or push live video: event logging, device choice by
 * name, a volume limit, and preparing a widget to be drawn into.
 */
#include "LiveViewSupport.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QWidget>

#include "log/Logger.h"

void logLiveEvent(const char* target, int eventId, int paramCount, const char** keys, const char** values)
{
    QString line = QStringLiteral("receive sdk event: target: %1, event:%2").arg(QLatin1String(target)).arg(eventId);
    for (int i = 0; i < paramCount; ++i)
        line += QStringLiteral(" %1=%2").arg(QString::fromUtf8(keys[i]), QString::fromUtf8(values[i]));
    LOG_INFO(L"%s", W(line).c_str());
}

// For the names A, B, A and wanted A the result is 2; a miss also gives 0, so callers cannot tell
// it from the first device.
int lastDeviceNamed(int count, const std::function<void(int index, char* name)>& readName, const QString& wanted)
{
    int index = 0;
    for (int i = 0; i < count; ++i) {
        char name[liveav::kDeviceNameBytes] = {};
        readName(i, name);
        if (QString::fromUtf8(name) == wanted)
            index = i;
    }
    return index;
}

unsigned keptVolume(unsigned volume)
{
    return volume > 65535 ? 32767 : volume;
}

liveav::LiveWindow nativeWindowOf(QWidget* widget)
{
    // winId() creates the native window if needed; sync() also delivers pending Qt events, so
    // other slots can run before this returns.
    const WId id = widget->winId();
    QGuiApplication::sync();
    return liveav::LiveWindow(id);
}

void setCameraBackground(QWidget* widget)
{
    // The picture is scaled once, so the widget needs its final size before this call.
    QPalette pal = widget->palette();
    pal.setBrush(QPalette::Window, QBrush(QPixmap(QStringLiteral(":/mainwindow/camera_bk_small"))
                                              .scaled(widget->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
    widget->setPalette(pal);
    widget->setAutoFillBackground(true);
}
