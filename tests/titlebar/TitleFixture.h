#pragma once
// Shared pieces of the title bar tests: a stand-in service with the demo
// account, recording fakes of the display gamma and the process list, the
// recording companion programs and an answering hook for message boxes.

#include "ClientTestEnv.h"
#include "DemoService.h"
#include "RecordedStarts.h"
#include "StandinHttpServer.h"

#include "Platform.h"
#include "Utils/Session.h"
#include "widgets/DialogMessage.h"
#include "widgets/UIToast.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QtTest>
#include <memory>

namespace titletest {

class FakeGamma : public platform::GammaBackend {
public:
    bool load() override { return loaded = true; }
    bool unload() override
    {
        const bool was = loaded;
        loaded = false;
        return was;
    }
    bool isLoaded() const override { return loaded; }
    bool setRamp(const platform::GammaTable& table) override
    {
        last = table;
        ++calls;
        return true;
    }
    // The identity ramp: every channel's entry i is i * 256.
    bool identity() const { return calls > 0 && last.blue[255] == 255 * 256 && last.red[255] == 255 * 256; }

    bool loaded = false;
    int calls = 0;
    platform::GammaTable last;
};

// Records kills; "running" names are reported as found.
class FakeProcesses : public platform::ProcessControl {
public:
    QList<qint64> find(const QString& imageName, const QString&) override
    {
        return running.contains(base(imageName)) ? QList<qint64>{4242} : QList<qint64>{};
    }
    bool kill(const QString& imageName, int, const QString&) override
    {
        killed << base(imageName);
        running.removeAll(base(imageName));
        return true;
    }
    static QString base(QString name)
    {
        if (name.endsWith(QLatin1String(".exe")))
            name.chop(4);
        return name;
    }
    QStringList running;
    QStringList killed;
};

struct Record {
    QStringList args;
    QByteArray input;
};

// Copies of the recording stand-in under the names of the companion programs.
inline void installRecorders(const QString& dir, const QStringList& names)
{
    QVERIFY(recorded::installRecorders(dir, names));
}

inline QList<Record> records(const QString& dir, const QString& program)
{
    QList<Record> out;
    const QStringList files = QDir(dir).entryList({program + QStringLiteral("-*.rec")}, QDir::Files, QDir::Time);
    for (const QString& f : files) {
        QFile file(QDir(dir).filePath(f));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        Record r;
        const QByteArray all = file.readAll();
        const int stdinAt = all.indexOf("stdin=");
        for (const QByteArray& line : all.left(stdinAt).split('\n'))
            if (line.startsWith("arg="))
                r.args << QString::fromUtf8(line.mid(4));
        r.input = all.mid(stdinAt + 6);
        out << r;
    }
    return out;
}

inline void removeRecords(const QString& dir)
{
    QDir d(dir);
    for (const QString& f : d.entryList({"*.rec", "*.hold"}, QDir::Files))
        d.remove(f);
}

// Answers every message box with OK and keeps its text.
struct MessageBoxes {
    MessageBoxes()
    {
        DialogMessage::setModalHook([this](DialogMessage* box) {
            texts << box->text();
            box->done(1);
        });
    }
    ~MessageBoxes() { DialogMessage::setModalHook({}); }
    QStringList texts;
};

inline QStringList toastTexts()
{
    QStringList out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* toast = qobject_cast<UIToast*>(w))
            if (toast->isVisible())
                out << toast->text();
    return out;
}

inline void closeToasts()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* toast = qobject_cast<UIToast*>(w))
            toast->close();
}

inline QString labelText(QWidget* root, const char* name)
{
    auto* label = root->findChild<QLabel*>(QLatin1String(name));
    return label ? label->text() : QStringLiteral("<no %1>").arg(QLatin1String(name));
}

} // namespace titletest
