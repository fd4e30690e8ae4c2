/*
 * Reads the three chosen device names afresh on each call and overwrites them together, so a key
 * that has disappeared clears the earlier choice.
 */
#include "MainWindow/RoomParts/SelectedDevices.h"

#include "Utils/Session.h"
#include "Utils/Utils.h"

#include <QSettings>

namespace roomparts {

void loadSelectedDevices()
{
    const QSettings file(Utils::appDir() + QStringLiteral("/config/deviceCfg.ini"), QSettings::IniFormat);
    selectedCameraName = file.value(QStringLiteral("Camera/name")).toString();
    selectedMicName = file.value(QStringLiteral("Mic/name")).toString();
    selectedSpeakerName = file.value(QStringLiteral("Speaker/name")).toString();
}

} // namespace roomparts
