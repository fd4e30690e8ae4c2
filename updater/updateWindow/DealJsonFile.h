#pragma once
// Reads the server's and the installed file manifest ("updateCfg.json") and
// works out which files an update downloads and which installed files it drops.

#include <QHash>
#include <QMap>
#include <QObject>
#include <QString>
#include <QVector>

class DealJsonFile : public QObject {
    Q_OBJECT
public:
    explicit DealJsonFile(QObject* parent = nullptr);

    void setFilePaths(const QString& downloadedPath, const QString& installedPath);
    // 0 when read; -1 (which 1) or -2 (which 2) when missing or malformed.
    // `digests` receives "fname" -> "md5" for entries that carry one.
    int readJsonFile(const QString& path, QMap<QString, QString>& map, int which,
                     QHash<QString, QString>* digests = nullptr);
    // -1: the downloaded manifest is unusable; -2: the installed one; else 0.
    int readBothFiles();
    // Both lists name each file once, also one that stands under two keys.
    int compareFiles();
    void allFiles(QVector<QString>& list) const;
    void takeLists(QVector<QString>& downloadList, QVector<QString>& deleteList);

    const QMap<QString, QString>& downloadedMap() const { return m_downloadedMap; }
    const QMap<QString, QString>& installedMap() const { return m_installedMap; }
    // Lower-case hex MD5 of a downloaded file, empty when the manifest gives none.
    QString digestOf(const QString& fname) const { return m_digests.value(fname); }

private:
    QString m_downloadedPath;
    QString m_installedPath;
    QMap<QString, QString> m_downloadedMap;
    QMap<QString, QString> m_installedMap;
    QVector<QString> m_downloadList;
    QVector<QString> m_deleteList;
    QHash<QString, QString> m_digests;
};
