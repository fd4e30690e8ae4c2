#pragma once
// Fetches the pictures of one similar question's detail one after another,
// in the order they were added, without blocking the page: each picture
// reaches its callback when it has arrived, or the fallback picture when it
// failed, did not decode or took longer than waitMs(). The queue dies with
// the detail's frame, and what is still on its way then is dropped, so no
// callback ever reaches a label that is gone.

#include <QList>
#include <QNetworkReply>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <functional>

namespace homework {

class PictureQueue : public QObject {
    Q_OBJECT
public:
    // `fetched` is false when the fallback picture stands in.
    using Done = std::function<void(const QPixmap& picture, bool fetched)>;

    PictureQueue(QPixmap fallback, QObject* parent);
    ~PictureQueue() override;

    // `name` goes to the log with the outcome ("downloadQuestionPicture success!!").
    void add(const QString& address, const QString& name, Done done);
    bool isIdle() const { return !m_reply && m_jobs.isEmpty(); }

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
        Done done;
    };

    void next();
    void onFinished();
    void deliver(const Job& job, const QPixmap& picture);

    QPixmap m_fallback;
    QList<Job> m_jobs;
    QPointer<QNetworkReply> m_reply;
    QTimer m_bound;
};

} // namespace homework
