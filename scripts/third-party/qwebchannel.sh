#!/usr/bin/env bash
# Copies the qwebchannel.js that Debian's Qt 5.15 WebChannel library
# (libqt5webchannel5) carries as its resource ":/qtwebchannel/qwebchannel.js",
# with the package's copyright file, into third_party/qtwebchannel-5.15/.
# Run by hand; the tree keeps the result.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
out="$here/../../third_party/qtwebchannel-5.15"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
cat > "$tmp/extract.cpp" <<'CPP'
#include <QCoreApplication>
#include <QFile>
#include <QWebChannel>
#include <cstdio>
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QWebChannel linked; // loads the library, which registers its resources
    QFile file(":/qtwebchannel/qwebchannel.js");
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    const QByteArray bytes = file.readAll();
    return fwrite(bytes.constData(), 1, bytes.size(), stdout) == size_t(bytes.size()) ? 0 : 1;
}
CPP
g++ -std=c++17 -fPIC "$tmp/extract.cpp" $(pkg-config --cflags --libs Qt5WebChannel Qt5Core) -o "$tmp/extract"
mkdir -p "$out"
"$tmp/extract" > "$out/qwebchannel.js"
cp /usr/share/doc/libqt5webchannel5/copyright "$out/copyright"
dpkg-query -W -f='qwebchannel.sh: from ${Package} ${Version}\n' libqt5webchannel5
