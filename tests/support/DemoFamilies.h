#pragma once
// Demo answers of the full-time tutor pages, the live rooms, the question flow,
// the related courses and the similar questions: seven booked lessons over
// three pages, one live room and one room to listen in on, the subjects of
// every grade, one pending question, 23 related courses, 28 similar questions
// with answers (five to a page), and pictures (PNG files made on first
// request) under "/demo/pictures/".
//
// The question flow: the submit check lets text help through and answers
// voice and video help by subject (生物 "100006", 历史 "100008", 政治
// "100007", 地理 "100001", the others "0"). A submitted question (plain or
// with a photo) becomes the pending one; a blank title is refused with
// "100003", a photo over 2 MB or not a picture with "100005", and a title
// with "最值" with "100004" naming the first similar question, which has
// answers. Without a pending question "get_user_last_question" says "success".
// Turning the pending question into a text question ends its peak-period offer.
//
// The demo tutor of the rooms, driven from outside over HTTP (each answers
// {"sent": <clients>}): GET /standin/tutor/agree[?uid=] agrees to the
// microphone of the student (the demo account by default), /standin/tutor/end[?uid=]
// ends it, /standin/tutor/chat?text= and /standin/tutor/picture send a chat
// line or a picture, /standin/tutor/queue lets one more student queue and
// /standin/tutor/command?name= sends any other room command. With an RTMP
// application (streamBase) the push address names that server, the stream
// "<channel>_<user id>" and a key in its query.

#include <QByteArray>
#include <QString>
#include <functional>

namespace standin {

class StandinEchoServer;
class StandinHttpServer;
struct HttpRequest;

struct DemoFamilyOptions {
    QString userName = QStringLiteral("demo");
    QString userId = QStringLiteral("10001");
    QString nickName = QStringLiteral("林小雨");
    // The client's "DateTokenWord" default; room records and similar questions
    // are refused under any other token.
    QString dateTokenWord = QStringLiteral("kobalu");
    // Id of the pending question that "get_user_last_question" reports.
    int pendingAskId = 4001;
    // The RTMP application where the demo streams run ("rtmp://127.0.0.1:<port>/live");
    // every room then shows them, and the tutor's camera is
    // also the recording the listen-in room plays. Empty: per-room addresses on the request's host.
    QString streamBase;
    // The room that "listen" offers.
    QString listenChannel = QStringLiteral("homework_room_8801");
    QString listenRoomId = QStringLiteral("8801");
    // The echo server on which the demo tutor speaks to the rooms' groups:
    // queue changes, the microphone agreed and ended, chat lines and pictures
    // (GET /standin/tutor/...). None: the rooms hear nothing from the service.
    StandinEchoServer* echo = nullptr;
};

// The demo room's streams below an RTMP application address (DemoStreams pushes them).
QString demoTeacherStream(const QString& streamBase);
QString demoDocumentStream(const QString& streamBase);

// md5("yyyy-MM-dd" of today + word), lower-case hex.
QString demoDateToken(const QString& word);

// A small PNG of the given size, made once per call.
QByteArray demoPicturePng(int width, int height, unsigned int rgb);

void installDemoFamilies(StandinHttpServer& server, const DemoFamilyOptions& options,
                         std::function<bool(const HttpRequest&)> loggedIn);

} // namespace standin
