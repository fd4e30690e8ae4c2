#include <QtTest>
class tst_LiveStream : public QObject {
    Q_OBJECT
};
QTEST_MAIN(tst_LiveStream)
#include "tst_live_stream.moc"
