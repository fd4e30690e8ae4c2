/*
 * Turns two JSON manifests into maps from file key to file name and derives from their difference
 * what to fetch and what to drop. The steps hand their results on through the members:
 * setFilePaths, then readBothFiles, then compareFiles, then takeLists. Files are matched by key
 * alone, so a new key means a file to fetch, even under a name that is already installed. A
 * manifest with one malformed entry is refused as a whole.
 */
#include "DealJsonFile.h"

#include <QFile>

#include <json/json.h>

namespace {

const QString kAppName = QStringLiteral("appName");
const QString kVersion = QStringLiteral("version");

// The two info values share the map with the files, so a walk without this test would take a
// version text for a file name.
bool isInfoKey(const QString& key) { return key == kAppName || key == kVersion; }

// One file may stand under several keys; it is fetched, installed or dropped once.
void appendOnce(QVector<QString>& list, const QString& name)
{
    if (!list.contains(name))
        list.append(name);
}

// A member that is missing reads as empty text; one of another type makes the
// whole manifest unusable rather than guessing what it meant.
bool readText(const Json::Value& object, const char* name, QString* out)
{
    // Indexing a const value answers null for an absent member and adds nothing, so an explicit
    // null reads as missing too.
    const Json::Value& v = object[name];
    if (v.isNull()) {
        out->clear();
        return true;
    }
    if (!v.isString())
        return false;
    *out = QString::fromStdString(v.asString());
    return true;
}

} // namespace

DealJsonFile::DealJsonFile(QObject* parent)
    : QObject(parent)
{
}

void DealJsonFile::setFilePaths(const QString& downloadedPath, const QString& installedPath)
{
    m_downloadedPath = downloadedPath;
    m_installedPath = installedPath;
}

int DealJsonFile::readJsonFile(const QString& path, QMap<QString, QString>& map, int which,
                               QHash<QString, QString>* digests)
{
    const int failure = which == 1 ? -1 : which == 2 ? -2 : 0;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return failure;
    const QByteArray text = file.readAll();

    Json::Value root;
    Json::Reader reader;
    try {
        // Deeply nested input makes the reader throw instead of answering false.
        if (!reader.parse(text.constData(), text.constData() + text.size(), root, false) || !root.isObject())
            return failure;
    } catch (const std::exception&) {
        return failure;
    }

    // Everything is collected in locals and handed over at the end, so a failure halfway leaves
    // the caller's map and digests as they were.
    QMap<QString, QString> result;
    QHash<QString, QString> sums;
    QString appName, version;
    const Json::Value& info = root["Info"];
    if (!info.isNull()) {
        if (!info.isObject() || !readText(info, "appName", &appName) || !readText(info, "version", &version))
            return failure;
    }
    result.insert(kAppName, appName);
    result.insert(kVersion, version);

    const Json::Value& data = root["data"];
    if (!data.isNull()) {
        if (!data.isArray())
            return failure;
        for (Json::ArrayIndex i = 0; i < data.size(); ++i) {
            const Json::Value& entry = data[i];
            if (!entry.isObject())
                return failure;
            QString fkey, fname, md5;
            if (!readText(entry, "fkey", &fkey) || !readText(entry, "fname", &fname) || !readText(entry, "md5", &md5))
                return failure;
            // A repeated fkey keeps its last fname, and entries without one share the empty key.
            // Digests go by name instead, so they outlive such a replacement.
            result.insert(fkey, fname);
            if (!md5.isEmpty())
                sums.insert(fname, md5.toLower());
        }
    }
    map = result;
    if (digests)
        *digests = sums;
    return 0;
}

int DealJsonFile::readBothFiles()
{
    m_downloadedMap.clear();
    m_installedMap.clear();
    if (readJsonFile(m_downloadedPath, m_downloadedMap, 1, &m_digests) != 0 || m_downloadedMap.isEmpty())
        return -1;
    if (readJsonFile(m_installedPath, m_installedMap, 2) != 0 || m_installedMap.isEmpty())
        return -2;
    return 0;
}

int DealJsonFile::compareFiles()
{
    m_downloadList.clear();
    m_deleteList.clear();
    const QString resources = QStringLiteral("/resources/");
    for (auto it = m_downloadedMap.cbegin(); it != m_downloadedMap.cend(); ++it) {
        if (isInfoKey(it.key()) || it.value().contains(resources))
            continue;
        if (!m_installedMap.contains(it.key()))
            appendOnce(m_downloadList, it.value());
    }
    // Installed k1=/a.dll, k2=/b.dll against downloaded k2=/b.dll, k3=/a.dll: k3 is new and k1 is
    // gone, so /a.dll lands in both lists. Deletions therefore have to be applied before the new
    // files are put in place.
    for (auto it = m_installedMap.cbegin(); it != m_installedMap.cend(); ++it) {
        if (isInfoKey(it.key()) || it.value().contains(resources))
            continue;
        const auto found = m_downloadedMap.constFind(it.key());
        if (found == m_downloadedMap.cend() || found.value().isEmpty())
            appendOnce(m_deleteList, it.value());
    }
    return 0;
}

void DealJsonFile::allFiles(QVector<QString>& list) const
{
    // Unlike compareFiles, this keeps names with /resources/, and it adds to what the list already
    // holds.
    for (auto it = m_downloadedMap.cbegin(); it != m_downloadedMap.cend(); ++it)
        if (!isInfoKey(it.key()))
            appendOnce(list, it.value());
}

void DealJsonFile::takeLists(QVector<QString>& downloadList, QVector<QString>& deleteList)
{
    downloadList = m_downloadList;
    deleteList = m_deleteList;
}
