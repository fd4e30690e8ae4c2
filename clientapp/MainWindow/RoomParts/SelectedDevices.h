#pragma once
// The devices the student chose in the device check, as the rooms' players
// and pusher look for them.

namespace roomparts {

// Copies "Camera/name", "Mic/name" and "Speaker/name" of the application
// folder's "config/deviceCfg.ini" (written by Perivo) into selectedCameraName,
// selectedMicName and selectedSpeakerName; a missing file or key gives "".
void loadSelectedDevices();

} // namespace roomparts
