// Re-encoding where the codec module is not beside the program: this test is
// built into a folder of its own, without the module.

#include "Utils/ImageCompressor.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

class tst_CodecMissing : public QObject {
    Q_OBJECT
private slots:
    void pictureGoesOutUnchanged()
    {
        QVERIFY(!QFile::exists(QDir(QCoreApplication::applicationDirPath()).filePath("KobaluImageCodec.so")));
        QTemporaryDir dir;
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        const QString source = dir.filePath("photo.jpg");
        QVERIFY(image.save(source));
        QVERIFY(QDir(dir.path()).mkdir("out"));

        bool done = true;
        const std::string result = ImageCompressor::instance().compressImage(
            source.toStdString(), dir.filePath("out").toStdString(), done);
        QVERIFY(!done);
        QCOMPARE(QString::fromStdString(result), source);
        QCOMPARE(QDir(dir.filePath("out")).entryList(QDir::Files), QStringList());
    }
};

QTEST_GUILESS_MAIN(tst_CodecMissing)
#include "tst_codec_missing.moc"
