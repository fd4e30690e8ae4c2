/*
 * Defines the global account and device strings, which start out empty and are not assigned here,
 * and stores the device-check mark.
 */
#include "Utils/Session.h"

#include "Utils/ServiceConfig.h"

#include <QSettings>

QString currentUserName;
QString currentUserPwdHash;
QString currentSessionId;
QString currentUserId;
QString currentVipFlag;
QString currentPhone;
QString currentNickName;
QString currentAvatarUrl;
QString selectedCameraName;
QString selectedMicName;
QString selectedSpeakerName;

const QString explorerPolicyKey =
    QStringLiteral("HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer\\");

namespace Utils {

void setOnceDetect()
{
    QSettings settings(ServiceConfig::createConfigFile(), QSettings::IniFormat);
    settings.setValue(QStringLiteral("Running/onceDetect"), QStringLiteral("1"));
    // Writes the mark to disk now instead of leaving that to a later automatic write.
    settings.sync();
}

} // namespace Utils
