/*
 * Sets up a folder for this user alone, empties such a folder, and judges manifest names. The
 * three public functions share no state: questions of ownership and rights go to the platform
 * layer, while names are judged as text without touching the disk. preparePrivateDir works from
 * the outside in: the parent first, then the folder, then a check of what really stands there.
 */
#include "StagingDir.h"

#include "Platform.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace updater {
namespace {

// The folder itself: a directory we own, tightened to 0700.
bool checkOwnDir(const QString& path, QString* error)
{
    QString reason;
    switch (platform::checkPrivateFolder(path, &reason)) {
    case platform::FolderCheck::Ok:
        return true;
    case platform::FolderCheck::NotPlainFolder:
        *error = QStringLiteral("staging folder %1 is not a plain directory").arg(path);
        return false;
    case platform::FolderCheck::OtherOwner:
        *error = QStringLiteral("staging folder %1 belongs to another user").arg(path);
        return false;
    case platform::FolderCheck::Unreadable:
    case platform::FolderCheck::CannotTighten:
        break;
    }
    *error = QStringLiteral("staging folder %1: %2").arg(path, reason);
    return false;
}

// The parent: another user must not be able to swap the folder for a link.
bool checkParent(const QString& path, QString* error)
{
    if (!QFileInfo(path).isDir()) {
        *error = QStringLiteral("staging parent %1 is missing").arg(path);
        return false;
    }
    if (!platform::isSafeParentFolder(path)) {
        *error = QStringLiteral("staging parent %1 is writable by other users").arg(path);
        return false;
    }
    return true;
}

} // namespace

bool preparePrivateDir(const QString& path, QString* error)
{
    QString dummy;
    if (!error)
        error = &dummy;
    // Cleaning drops a trailing slash; with it, path() would name the folder itself. So
    // /tmp/Kobalu/stage/ gives the parent /tmp/Kobalu and the grandparent /tmp.
    const QString clean = QDir::cleanPath(QDir(path).absolutePath());
    const QFileInfo info(clean);
    const QString parent = info.path();
    const QString grandParent = QFileInfo(parent).path();
    // The parent ("Kobalu" below the system's temporary folder) is ours as well
    // when we create it; an existing one only has to be safe.
    if (!QFileInfo::exists(parent)) {
        if (!QDir().mkpath(grandParent) || !platform::makePrivateFolder(parent, nullptr)) {
            *error = QStringLiteral("cannot create staging parent %1").arg(parent);
            return false;
        }
    }
    if (!checkParent(parent, error))
        return false;
    QString reason;
    if (!platform::makePrivateFolder(clean, &reason)) {
        *error = QStringLiteral("cannot create staging folder %1: %2").arg(clean, reason);
        return false;
    }
    return checkOwnDir(clean, error);
}

static void clearEntries(const QString& folder)
{
    QDir dir(folder);
    // System brings in dangling links; left out, they would keep their directory from being
    // removed, as rmdir takes only an empty one.
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        // isDir() is also true for a link to a directory, so without the second test the walk
        // would delete inside the target.
        if (entry.isDir() && !entry.isSymLink()) {
            clearEntries(entry.absoluteFilePath());
            QDir().rmdir(entry.absoluteFilePath());
        } else {
            QFile::remove(entry.absoluteFilePath()); // a link goes, its target stays
        }
    }
}

bool clearDirNoFollow(const QString& folder)
{
    const QFileInfo info(folder);
    if (info.isSymLink() || !info.isDir())
        return false;
    clearEntries(folder);
    return true;
}

bool isSafeManifestName(const QString& fname)
{
    if (fname.size() < 2 || fname.at(0) != '/')
        return false;
    // A backslash separates folders on Windows: in /a\..\b the split below would see a single part
    // and miss the "..".
    static const QRegularExpression forbidden(QStringLiteral("[\\\\\\x00-\\x1f\\x7f]"));
    if (fname.contains(forbidden))
        return false;
    // The leading slash is cut off first, or it would yield an empty part and every name would be
    // refused.
    const QStringList parts = fname.mid(1).split('/');
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:"));
    if (parts.first().contains(drive))
        return false;
    // Both /bin//a.dll and /bin/ fail here on an empty part.
    for (const QString& part : parts) {
        if (part.isEmpty() || part == "." || part == "..")
            return false;
    }
    return true;
}

} // namespace updater
