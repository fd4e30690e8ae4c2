#include "StagingDir.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace updater {
namespace {

bool makeOwnerOnlyDir(const QByteArray& path)
{
    if (::mkdir(path.constData(), 0700) == 0)
        return true;
    return errno == EEXIST;
}

// The folder itself: a directory we own, tightened to 0700.
bool checkOwnDir(const QByteArray& path, QString* error)
{
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0) {
        *error = QStringLiteral("staging folder %1: %2").arg(QString::fromLocal8Bit(path), QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    if (S_ISLNK(st.st_mode) || !S_ISDIR(st.st_mode)) {
        *error = QStringLiteral("staging folder %1 is not a plain directory").arg(QString::fromLocal8Bit(path));
        return false;
    }
    if (st.st_uid != ::getuid()) {
        *error = QStringLiteral("staging folder %1 belongs to another user").arg(QString::fromLocal8Bit(path));
        return false;
    }
    if ((st.st_mode & 0777) != 0700 && ::chmod(path.constData(), 0700) != 0) {
        *error = QStringLiteral("staging folder %1: %2").arg(QString::fromLocal8Bit(path), QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    return true;
}

// The parent: another user must not be able to swap the folder for a link.
bool checkParent(const QByteArray& path, QString* error)
{
    struct stat st {};
    if (::stat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        *error = QStringLiteral("staging parent %1 is missing").arg(QString::fromLocal8Bit(path));
        return false;
    }
    const bool othersWrite = (st.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    const bool trustedOwner = st.st_uid == ::getuid() || st.st_uid == 0;
    if (!trustedOwner || (othersWrite && !(st.st_mode & S_ISVTX))) {
        *error = QStringLiteral("staging parent %1 is writable by other users").arg(QString::fromLocal8Bit(path));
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
    const QString clean = QDir::cleanPath(QDir(path).absolutePath());
    const QFileInfo info(clean);
    const QString parent = info.path();
    const QString grandParent = QFileInfo(parent).path();
    // The parent ("Kobalu" below the system's temporary folder) is ours as well
    // when we create it; an existing one only has to be safe.
    if (!QFileInfo::exists(parent)) {
        if (!QDir().mkpath(grandParent) || !makeOwnerOnlyDir(QFile::encodeName(parent))) {
            *error = QStringLiteral("cannot create staging parent %1").arg(parent);
            return false;
        }
    }
    if (!checkParent(QFile::encodeName(parent), error))
        return false;
    const QByteArray native = QFile::encodeName(clean);
    if (!makeOwnerOnlyDir(native)) {
        *error = QStringLiteral("cannot create staging folder %1: %2").arg(clean, QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    return checkOwnDir(native, error);
}

static void clearEntries(const QString& folder)
{
    QDir dir(folder);
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        const QByteArray native = QFile::encodeName(entry.absoluteFilePath());
        struct stat st {};
        if (::lstat(native.constData(), &st) != 0)
            continue;
        if (S_ISDIR(st.st_mode)) {
            clearEntries(entry.absoluteFilePath());
            ::rmdir(native.constData());
        } else {
            ::unlink(native.constData()); // a link goes, its target stays
        }
    }
}

bool clearDirNoFollow(const QString& folder)
{
    struct stat st {};
    const QByteArray native = QFile::encodeName(folder);
    if (::lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    clearEntries(folder);
    return true;
}

bool isSafeManifestName(const QString& fname)
{
    if (fname.size() < 2 || fname.at(0) != '/')
        return false;
    static const QRegularExpression forbidden(QStringLiteral("[\\\\\\x00-\\x1f\\x7f]"));
    if (fname.contains(forbidden))
        return false;
    const QStringList parts = fname.mid(1).split('/');
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:"));
    if (parts.first().contains(drive))
        return false;
    for (const QString& part : parts) {
        if (part.isEmpty() || part == "." || part == "..")
            return false;
    }
    return true;
}

} // namespace updater
