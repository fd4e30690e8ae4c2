#pragma once
// Process-wide facts of the logged-in account and of the chosen devices.
// All start empty and are read and written on the GUI thread only; none is
// ever cleared, since logging out ends the process and switching the user
// restarts it.

#include <QString>

extern QString currentUserName;     // the account name as typed
extern QString currentUserPwdHash;  // lower-case hex MD5 credential sent at login
extern QString currentSessionId;    // cookie "PHPSESSID" after the login
extern QString currentUserId;       // cookie "user_per_id"
extern QString currentVipFlag;      // "1" while the membership lasts, else "0"
extern QString currentPhone;
extern QString currentNickName;
extern QString currentAvatarUrl;
extern QString selectedCameraName;  // from "config/deviceCfg.ini", written by Perivo
extern QString selectedMicName;
extern QString selectedSpeakerName;

// The registry-style key of the desktop policies that the no-games lock sets
// (kept in platform::PolicyStore here), with its trailing backslash.
extern const QString explorerPolicyKey;

namespace Utils {
// Marks "Running/onceDetect" = "1" in the application folder's "config.ini"
// (creating the file when missing), so the device check no longer starts on
// its own after a login.
void setOnceDetect();
} // namespace Utils
