#pragma once
// The demo room's live streams, pushed to an RTMP server by the stand-in
// service: the tutor's camera and the document camera, each a moving test
// pattern with a clock and a tone. A stream that cannot be pushed (the server
// not up yet, or gone) is tried again every two seconds.

#include <QString>
#include <memory>

namespace standin {

class DemoStreams {
public:
    // `base` is the server's application address, e.g. "rtmp://127.0.0.1:1935/live".
    explicit DemoStreams(const QString& base);
    ~DemoStreams();
    DemoStreams(const DemoStreams&) = delete;
    DemoStreams& operator=(const DemoStreams&) = delete;

    QString teacherUrl() const;
    QString documentUrl() const;

private:
    struct Stream;
    std::unique_ptr<Stream> m_teacher;
    std::unique_ptr<Stream> m_document;
};

} // namespace standin
