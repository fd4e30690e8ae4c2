#pragma once
// The recording stand-in (tests/launch/recorder.cpp) in a test's program
// folder: copies of it under the companion programs' names, and what each
// start recorded (its arguments and, for the browser, its standard input).

#include <QDir>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

#include "ChildPrograms.h"

namespace recorded {

struct Start {
    QStringList args;
    QString input; // standard input as the program read it
};

// Copies the recorder into `folder` once per program name. False on failure.
inline bool installRecorders(const QString& folder, const QStringList& programs)
{
    const QString recorder = QStringLiteral(KOBALU_TEST_BIN_DIR "/launch_recorder");
    for (const QString& program : programs)
        if (childprograms::copyProgram(recorder, folder, program).isEmpty())
            return false;
    return true;
}

// The whole record of every start of `program` in `folder`, the latest first.
inline QStringList texts(const QString& folder, const QString& program)
{
    QStringList out;
    const QDir dir(folder);
    for (const QString& name : dir.entryList({program + QStringLiteral("-*.rec")}, QDir::Files, QDir::Time)) {
        QFile file(dir.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            out << QString::fromUtf8(file.readAll());
    }
    return out;
}

// Every start of `program` recorded in `folder`, the latest first.
inline QList<Start> starts(const QString& folder, const QString& program)
{
    QList<Start> out;
    for (const QString& all : texts(folder, program)) {
        const int input = all.indexOf(QStringLiteral("stdin="));
        Start start;
        for (const QString& line : all.left(input).split(QLatin1Char('\n')))
            if (line.startsWith(QStringLiteral("arg=")))
                start.args << line.mid(4);
        start.input = input < 0 ? QString() : all.mid(input + 6);
        out << start;
    }
    return out;
}

} // namespace recorded
