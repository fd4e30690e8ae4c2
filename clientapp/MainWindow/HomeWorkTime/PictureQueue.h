#pragma once
// Fetches the pictures of one similar question's detail one after another,
// in the order they were added, without blocking the page: each picture
// reaches its callback when it has arrived, or the fallback picture when it
// failed, did not decode or took longer than waitMs(). What the label gets of
// it is made off the GUI thread. The queue dies with the detail's frame, and
// what is still on its way then is dropped, so no callback ever reaches a
// label that is gone.

#include <QImage>
#include <QList>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>

namespace outsidepicture {
class Loader;
}

namespace homework {

class PictureQueue : public QObject {
    Q_OBJECT
public:
    // What a label gets of a picture: the picture as it shows, and the file
    // it was saved as, for a label that keeps one.
    struct Picture {
        QImage shown;
        QString file;
    };
    // Makes that of the fetched picture, or of the fallback; runs on a
    // picture thread.
    using Prepare = std::function<Picture(const QImage& picture)>;
    // `fetched` is false when the fallback picture stands in.
    using Done = std::function<void(const Picture& picture, bool fetched)>;

    PictureQueue(QImage fallback, QObject* parent);
    ~PictureQueue() override;

    // `name` goes to the log with the outcome ("downloadQuestionPicture success!!").
    void add(const QString& address, const QString& name, Prepare prepare, Done done);
    bool isIdle() const;

    // The bound on one picture's wait.
    static constexpr int kWaitMs = 10000;
    static int waitMs();
#ifdef KOBALU_TEST_HOOKS
    // Tests shorten the bound; 0 restores kWaitMs.
    static void setWaitMs(int ms);
#endif

private:
    struct Job {
        QString address;
        QString name;
        Prepare prepare;
        Done done;
    };

    void next();
    void onFinished();
    // Decodes the bytes (none: the fallback) and prepares the current job's picture.
    void prepare(const QByteArray& bytes);
    void deliver(const Picture& picture, bool fetched);

    QImage m_fallback;
    QList<Job> m_jobs;
    Job m_current;
    bool m_working = false;
    QPointer<QNetworkReply> m_reply;
    outsidepicture::Loader* m_preparing;
    QTimer m_bound;
};

} // namespace homework
