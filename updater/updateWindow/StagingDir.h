#pragma once
// The staging folder holds downloads that are about to replace installed
// programs, so nobody else may write into it or redirect it, and cleaning it
// must never reach through a symbolic link into another folder.

#include <QString>

namespace updater {

// Creates `path` (and a missing parent) with owner-only rights, or checks an
// existing one: a real directory (not a symbolic link) owned by this user,
// inside a parent that no other user can rename it in. On refusal `error`
// says why.
bool preparePrivateDir(const QString& path, QString* error);

// Deletes every entry below `folder` at any depth, hidden ones included;
// symbolic links are removed themselves, never followed. The folder stays.
// False when the folder does not exist; entries that cannot be deleted stay.
bool clearDirNoFollow(const QString& folder);

// True for a manifest file name that stays inside the folder it is appended
// to: "/" followed by one or more non-empty components, none of them "." or
// "..", with no backslash, no drive letter and no control character.
bool isSafeManifestName(const QString& fname);

} // namespace updater
