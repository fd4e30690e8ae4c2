#pragma once
// Every request of the client to the service, built the one way the service
// expects it. Every value put into a query
// or a form body is percent-encoded, so a title with "&", "+" or CJK reaches the
// service as typed and cannot add pairs of its own. Values of the login session
// (user name, user id) are read where the request needs them.

#include <QDate>
#include <QMap>
#include <QString>
#include <functional>

#include "BusinessLogicLayer/NetMessage.h"

namespace Requests {

// ---- Date token ------------------------------------------------------------

// Lower-case hex MD5 of the date written "yyyy-MM-dd" followed by the
// "DateTokenWord" setting.
QString dateToken(const QDate& date);
// The token of today's local date (or of the date the test clock gives).
QString dateToken();
#ifdef KOBALU_TEST_HOOKS
// Tests pin the date; an empty function restores the local calendar.
void setDateSource(std::function<QDate()> source);
#endif

// ---- Codes of the question flow ------------------------------------------------

// "1" for 一年级 up to "12" for 高三; empty for any other name.
QString gradeCode(const QString& gradeName);
// "1" for 语文 up to "9" for 生物; empty for any other name.
QString courseCode(const QString& subjectName);
// "小学", "初中" or "高中" for a grade name; empty for any other name.
QString stageOf(const QString& gradeName);

// ---- Account and session (main web host) ---------------------------------------

NetMessage update();
// The user name as typed and the lower-case hex MD5 credential.
NetMessage login(const QString& userName, const QString& credential);
NetMessage loginCheck();
NetMessage echoServer();
// From the title bar: the user's nick name and photo (mobile host), the
// remaining tutoring time (question-and-answer host) and the feedback form.
NetMessage personalCenterCode();
NetMessage userTutorTime();
NetMessage postFeedback(const QString& contact, const QString& content);

// ---- No-games lock (main web host) ----------------------------------------------

NetMessage gameCheckLockStatus();
NetMessage gameLockStatus();
// nextStart 1 keeps the lock on at the next start, 0 does not.
NetMessage gameNextLock(int nextStart);
// pinLetters is the PIN as the lock dialog encodes it, one letter per digit.
NetMessage gameLock(const QString& pinLetters);
NetMessage gameUnlock(const QString& pinLetters);

// ---- Remote log (main web host) ------------------------------------------------

// A post of `json` to the log file `fileName` ("global_debug", "push_stream").
NetMessage apiLog(const char* fileName, const QString& json);

// ---- Full-time tutor (main web host) ----------------------------------------

NetMessage personal(int page);
NetMessage searchLivingStatus(const QString& teacherId, const QString& sTime);
// sTime is the lesson's "s_time"; it is sent as local "yyyy-MM-dd hh:mm".
NetMessage liveprep(const QString& teacherId, const QString& sTime, const QString& stage);
NetMessage addClassInfo(const QString& information, const QString& sTime);
NetMessage checkAppointment();
// day "yyyy-MM-dd", hour 0..23 sent as "hh:00".
NetMessage orderFree(const QString& gradeId, const QString& courseId, const QDate& day, int hour);

// ---- Live rooms (main web host) ---------------------------------------------

// The tutor room adds "mic_type=1" to its queue requests; the homework-help
// room never does.
enum class Room { Tutor, HomeworkHelp };

NetMessage joinMicQueueTutor(const QString& channel, const QString& lessonId);
// videoType "3" asks for voice only.
NetMessage joinMicQueueHomework(const QString& channel, const QString& videoType, const QString& askId);
NetMessage getMicQueue(Room room, const QString& channel);
NetMessage isMicQueue(Room room, const QString& channel);
NetMessage getWatchQueue(Room room, const QString& channel);
NetMessage closeMic(Room room, const QString& channel);
NetMessage unregMic(Room room, const QString& channel);
NetMessage getMessage(const QString& channel);
NetMessage joinWatchQueue(const QString& channel);
NetMessage logoutWatchQueue(const QString& channel);
NetMessage getRoomInfo(const QString& roomId);
NetMessage askAction(const QString& channel, const QString& chatText);

// ---- Questions (question-and-answer host) -------------------------------------

// helpType is the label of the chosen help: "文字辅导", "视频辅导" or "语音辅导".
NetMessage showUserFirst();
NetMessage getAskIndex(const QString& helpType, const QString& gradeName);
// Voice and video help name the stage ("小学", "初中", "高中") and the subject;
// text help (and an unknown kind) sends its status alone.
NetMessage getSubmitVerify(const QString& helpType, const QString& stage, const QString& subjectName);
NetMessage userTextSubmit(const QString& gradeName, const QString& subjectName, const QString& title,
                          const QString& content);
NetMessage userVideoSubmit(const QString& helpType, const QString& gradeName, const QString& subjectName,
                           const QString& title, const QString& content);
// user_text_submit for "文字辅导", user_video_submit for the other kinds.
NetMessage questionSubmit(const QString& helpType, const QString& gradeName, const QString& subjectName,
                          const QString& title, const QString& content);

// A question with its photo: a multipart form to the same address as its
// plain submission. Multipart values travel as they are (UTF-8), so they are
// not percent-encoded; the photo goes in `fileField`.
struct QuestionUpload {
    QString url;
    QMap<QString, QString> fields;
    QString fileField;
};
QuestionUpload questionSubmitWithPhoto(const QString& helpType, const QString& gradeName,
                                       const QString& subjectName, const QString& title, const QString& content);

NetMessage myAskAnswer(int askId);
NetMessage videoUpdateText(int askId);
NetMessage listen(int askId, const QString& grade, const QString& course);
NetMessage deleteAsk(int askId);
NetMessage getUserLastQuestion();

// ---- Courses and similar questions ------------------------------------------

// The related courses or similar questions on one page: what a page asks the
// service for, and all a page builds from whatever reply comes back.
constexpr int kListPageSize = 10;

NetMessage getRelevantCourses(const QString& title, int page);
// Addresses taken from earlier replies. Only web addresses are fetched: any
// other scheme leaves the URL empty, so the request fails like a network error.
NetMessage getCoursePicture(const QString& photo);
NetMessage getCoursesVideosUrl(const QString& videoUrl);
NetMessage getSimilarIssues(int askId, int page);
NetMessage getSimilarUrl(const QString& url);
NetMessage getSimilarUrlById(int askId);
NetMessage getSimilarAskSphoto(const QString& askSphoto);
NetMessage getSimilarAnswerSphoto(const QString& answerSphoto);
// A reply-supplied address is fetched, played or handed to a program only
// when the rule for outside addresses takes it as a web address (http or
// https, in any case); anything else (a local file, another protocol, a text
// that reads as an option) gives an empty text.
QString webAddressOnly(const QString& address);
// A picture address from a reply as the client fetches it: every "https"
// becomes "http"; anything but a web address gives an empty text.
QString pictureAddress(const QString& address);

} // namespace Requests
