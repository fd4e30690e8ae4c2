#pragma once
// "config/deviceCfg.ini" in the application folder: the devices that worked
// and the overall flag, read by the client's rooms.

#include <QString>
#include <QVariant>
#include <initializer_list>
#include <utility>

namespace DeviceFile {

QString path();
// Tests point the file elsewhere; an empty path restores the default.
void setPathOverride(const QString& path);
// Opens the file, sets the values and closes it again, which writes it to disk.
void write(std::initializer_list<std::pair<QString, QVariant>> values);

} // namespace DeviceFile
