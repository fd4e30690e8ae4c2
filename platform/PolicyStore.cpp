// The registry's stand-in: an INI file with one section per key.

#include "Platform.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <memory>

namespace platform {

namespace {

// "HKEY_CURRENT_USER/Software\\X\\" -> "HKEY_CURRENT_USER\\Software\\X": one
// section name, since QSettings would nest a name with "/" in it.
QString sectionOf(const QString& key)
{
    // The second pass matters: three backslashes become two in one replace, so the loop runs until
    // no pair is left. "\A//B/" ends as "A\B".
    QString section = key;
    section.replace(QLatin1Char('/'), QLatin1Char('\\'));
    while (section.contains(QLatin1String("\\\\")))
        section.replace(QLatin1String("\\\\"), QLatin1String("\\"));
    while (section.startsWith(QLatin1Char('\\')))
        section.remove(0, 1);
    while (section.endsWith(QLatin1Char('\\')))
        section.chop(1);
    return section;
}

// The slash added here is the one QSettings splits on: the section becomes the group and the name
// its entry.
QString entryOf(const QString& key, const QString& name)
{
    return sectionOf(key) + QLatin1Char('/') + name;
}

// Each method opens the file, does its one piece of work and lets the settings object go, so
// nothing is cached between calls.
class IniPolicyStore : public PolicyStore {
public:
    void setValue(const QString& key, const QString& name, const QVariant& value) override
    {
        auto settings = open();
        settings->setValue(entryOf(key, name), value);
    }

    QVariant value(const QString& key, const QString& name, const QVariant& fallback) override
    {
        return open()->value(entryOf(key, name), fallback);
    }

    bool contains(const QString& key, const QString& name) override
    {
        return open()->contains(entryOf(key, name));
    }

    void removeValue(const QString& key, const QString& name) override
    {
        open()->remove(entryOf(key, name));
    }

    void removeKey(const QString& key) override
    {
        const QString section = sectionOf(key);
        // The trailing backslash limits the match to true subkeys: removing "A" also takes "A\B"
        // but leaves "AB".
        const QString subKeyPrefix = section + QLatin1Char('\\');
        auto settings = open();
        // Sections are flat, so subkeys show up here as siblings. The list is a copy, and removing
        // groups while walking it is fine.
        const QStringList sections = settings->childGroups();
        for (const QString& existing : sections) {
            if (existing == section || existing.startsWith(subKeyPrefix))
                settings->remove(existing);
        }
    }

    void broadcastSettingChange() override
    {
        // Leaves a trace of each broadcast in the file: a missing counter reads as 0, so the first
        // call writes 1.
        const QString counter = QStringLiteral("Broadcast/count");
        auto settings = open();
        settings->setValue(counter, settings->value(counter, 0).toInt() + 1);
    }

    QString filePath() const override
    {
        // Looked up on every call, so a changed variable counts from the next access on; an empty
        // one counts as unset.
        const QString overridden = qEnvironmentVariable("KOBALU_POLICY_STORE");
        if (!overridden.isEmpty())
            return overridden;
        return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
            .filePath(QStringLiteral("Kobalu/policy.ini"));
    }

private:
    // A fresh view of the file per call: other processes may write it too, and
    // the destructor writes the change back at once.
    std::unique_ptr<QSettings> open() const
    {
        const QString path = filePath();
        // Done for reads too; an existing folder is left as it is.
        QDir().mkpath(QFileInfo(path).absolutePath());
        return std::make_unique<QSettings>(path, QSettings::IniFormat);
    }
};

// Not owned: nothing here deletes it.
PolicyStore* g_replacement = nullptr;

} // namespace

PolicyStore& PolicyStore::instance()
{
    // Built on the first call and kept until the program ends, also while a replacement is in use.
    static IniPolicyStore real;
    return g_replacement ? *g_replacement : real;
}

#ifdef KOBALU_TEST_HOOKS
// Null brings the INI store back. The caller must keep the replacement alive while it is set.
void PolicyStore::setInstance(PolicyStore* replacement)
{
    g_replacement = replacement;
}
#endif

} // namespace platform
