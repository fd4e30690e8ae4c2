#pragma once
// What the live videos share beside the layer: the log line of an event as it
// arrives on the layer's thread, and the choice of a configured device.

#include <QString>
#include <functional>

#include "LiveAv.h"

class QWidget;

// "receive sdk event: target: <target>, event:<id>" and " key=value" per parameter.
void logLiveEvent(const char* target, int eventId, int paramCount, const char** keys, const char** values);

// The last of `count` devices whose name (read into a kDeviceNameBytes buffer,
// UTF-8) is exactly `wanted`; 0 when none is.
int lastDeviceNamed(int count, const std::function<void(int index, char* name)>& readName, const QString& wanted);

// A device volume as the layer reported it, 32767 in place of anything above 65535.
unsigned keptVolume(unsigned volume);

// The widget's native window, made and known to the X server before the layer
// (another X connection) draws into it.
liveav::LiveWindow nativeWindowOf(QWidget* widget);

// The camera background ":/mainwindow/camera_bk_small", stretched to the widget's size.
void setCameraBackground(QWidget* widget);
