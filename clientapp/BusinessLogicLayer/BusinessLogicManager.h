/*
 * Connects a request's type word to the member that reads its reply and to the emitter of its
 * network error, through one static table. A typical handler reads a few JSON fields, picks a case
 * by the server's status word, emits a signal, then logs the message and the end of the request.
 * Course, question, room and tutor replies pass 0 as the error code, so a refusal by the server
 * arrives as false with 0. Lists travel as non-const references to locals of the handler, so a
 * slot must be connected directly and must copy what it keeps before it returns.
 */
#pragma once
// Sends each NetMessage of its Bridge and turns the reply, the network error or
// the time-out into one typed signal. Routing is by the type word alone; the
// manager keeps no state between requests.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "BusinessLogicLayer/NetMessage.h"
#include "BusinessLogicLayer/Records.h"

// The handlers are split by feature over several source files but are all members here. A new kind
// of reply needs a handler with the common signature, a signal for its result and a row in the
// route table.
class BusinessLogicManager : public QObject {
    Q_OBJECT
public:
    explicit BusinessLogicManager(QObject* parent = nullptr);

    void netRequest(NetMessage& msg);

#ifdef KOBALU_TEST_HOOKS
    // The clock that the login compares the membership end with (seconds since
    // 1970, UTC). Tests pin it; an empty function restores the system clock.
    static void setSecondsClock(std::function<qint64()> clock);
#endif

signals:
    void sigParseData(QString);
    void sigNetRequest(NetMessage& msg);
    void sigTimeout(QString _type);
    void sigUpdate(bool, QString, QString, QString, QString);
    // Takes the place of a request's own signal when the server answers that the user is not
    // logged in, for example status "110" to a cancellation or "unLogin" to a microphone close. A
    // page that waits for its own signal gets nothing in that case.
    void sigReLogin();
    void sigLoginCheck(bool, QString _content, int _error_code = 0);
    void sigLoginVerification(bool _bsuccess, QString _content, int _error_code = 0);
    void sigEchoServer(bool, QString, int _error_code = 0);
    void sigPersonalCenterCode(bool, QStringList, int _error_code = 0);
    // The page count comes before the current page. Both are plain ints, so swapped arguments
    // would still compile. On a refusal the list is empty and both numbers are 0.
    void sigPersonal(bool, QString, std::vector<PersonalItemInf>&, int _page_cnt = 0, int _page_cur_index = 0,
                     int _error_code = 0);
    void sigSearchLiveStatus(bool, QString, int _error_code = 0);
    void sigCancelCourse(bool, QString, int _error_code = 0);
    void sigAddClassInfo(bool, QString, int _error_code = 0);
    // The texts are the status, then the message. The status is "0" on success, "1" to "4" for a
    // known refusal and "-1" for any other answer.
    void sigCheckAppointment(bool, QString, QString, int _error_code = 0);
    void sigOrderFree(bool, QString, int _error_code = 0);
    // On false the text is the server's Chinese sentence, except for a user who is already queued:
    // then it is the bare word "wasRegistered", which a receiver can compare.
    void sigJoinMicQueue(bool, QString, int _error_code = 0);
    // The list is filled only when the flag is true. It belongs to the handler and ends with the
    // emission.
    void sigGetMicQueue(bool, QString, std::vector<MicElement>&, int _error_code = 0);
    void sigGetIsMicQueue(bool, QString, std::vector<MicElement>&, int _error_code = 0);
    void sigGetWatchQueue(bool, QString, std::vector<WatchElement>&, int _error_code = 0);
    void sigCloseMic(bool, QString, int _error_code = 0);
    void sigUnRegMic(bool, QString, int _error_code = 0);
    // The last text is the push address with its key appended, so receivers must keep it out of
    // logs. It is empty whenever the flag is false.
    void sigGetMessage(bool, QString, QString, int _error_code = 0);
    void sigGetRoomInfo(bool, QString, RoomInfo _room_info, int _error_code = 0);
    void sigAskAction(bool, QString, int _error_code = 0);
    void sigShowUserFirst(bool, QString, bool, bool, bool, int _error_code = 0);
    void sigGetSubjectList(bool, QString, QString, QString, std::vector<SubjectList>&, int _error_code = 0);
    // The message comes first and the state second, the reverse of sigListen and
    // sigDeleteQuestion. All are QStrings, so the compiler does not notice a mix-up.
    void sigVerifySubmit(bool, QString, QString, int _error_code = 0);
    // Shared by text submissions, video submissions and the query for the user's last question.
    // The arguments do not say which of them was answered.
    void sigSubmitQuestion(bool, QString, SubmitQuestionInf _video_question_info, int _error_code = 0);
    // On false the text is either the server's message or the word "100004", which means that the
    // question no longer exists.
    void sigViewQuestion(bool, QString, ViewQuestionInf _video_question_info, int _error_code = 0);
    void sigTransformToText(bool, QString, int _error_code = 0);
    // The texts are state, message, stream and id, in this order. Stream and id are filled only on
    // success.
    void sigListen(bool, QString, QString, QString, QString, int _error_code = 0);
    void sigDeleteQuestion(bool, QString, QString, int _error_code = 0);
    void sigJoinWatchQueue(bool, QString, int _error_code = 0);
    void sigLogoutWatchQueue(bool, QString, int _error_code = 0);
    // The texts are state, message and total. The state reads "0" on success and also for an
    // unknown failure, so test the flag first and use the state only to single out "100004".
    void sigRelevantCourses(bool, QString, QString, QString, RelatedVideoList&, int _error_code = 0);
    // The flag is true for whatever bytes arrive, so a receiver learns only by loading them
    // whether they are a picture.
    void sigCoursePicture(bool, QString, QByteArray, int _error_code = 0);
    void sigCourseVideos(bool, QString, VideoUrlList&, int _error_code = 0);
    void sigSimilarIssues(bool, QString, QString, IssAllData&, int _error_code = 0);
    void sigSimilarUrl(bool, QString, IssueDetailData&, int _error_code = 0);
    void sigSimilarAskSphoto(bool, QString, QByteArray, int _error_code = 0);
    void sigSimilarAnswerSphoto(bool, QString, QByteArray, int _error_code = 0);
    void sigUserTutorTime(bool, QString, std::vector<UserTutorTime> _vec_tutorTime);
    void sigGameCheckLockStatus(bool, QString&, QString, int _error_code = 0);
    void sigGameLockStatus(bool, QString&, QString, int _error_code = 0);
    void sigGameLock(bool, QString&, QString, int _error_code = 0);
    void sigGameUnLock(bool, QString&, QString, int _error_code = 0);
    void sigGameNextLoginLock(bool, QString&, QString, int _error_code = 0);
    void sigMenuFeedback(bool, QString&, QString, int _error_code = 0);

public slots:
    // The parameters are values of types that Qt's meta-object system knows, so these slots also
    // work over a queued connection.
    void on_comming_msg(QString _type, QByteArray _byte_array);
    void on_comming_error(QString _type, int _error_code, QString _error_string);
    void on_comming_timeout(QString _type);

private:
    // A request type's reply handler and the emission of its network error
    // (text "网络请求异常" and the error code).
    using Handler = void (BusinessLogicManager::*)(const QString&, const QByteArray&);
    using Failure = void (*)(BusinessLogicManager*, const QString& text, int code);
    // Ties one type word to its two outcomes. The failure is a plain function pointer because the
    // signals differ in their parameters: each row adapts the same text and code to its own
    // signal, and a lambda fits here only if it captures nothing.
    struct Route {
        const char* type;
        Handler handler;
        Failure failure;
    };
    static const Route kRoutes[];
    static const Route* routeOf(const QString& type);

    // Account and session
    void onUpdate(const QString& type, const QByteArray& body);
    void onLoginCheck(const QString& type, const QByteArray& body);
    void onLogin(const QString& type, const QByteArray& body);
    void onEchoServer(const QString& type, const QByteArray& body);
    void onPersonalCenterCode(const QString& type, const QByteArray& body);
    void onUserTutorTime(const QString& type, const QByteArray& body);
    void onMenuFeedback(const QString& type, const QByteArray& body);
    // Full-time tutor
    void onPersonal(const QString& type, const QByteArray& body);
    void onSearchLiveStatus(const QString& type, const QByteArray& body);
    void onCancelCourse(const QString& type, const QByteArray& body);
    void onClassInfo(const QString& type, const QByteArray& body);
    void onCheckAppointment(const QString& type, const QByteArray& body);
    void onOrderFree(const QString& type, const QByteArray& body);
    // Live rooms
    void onJoinMicQueue(const QString& type, const QByteArray& body);
    void onGetMicQueue(const QString& type, const QByteArray& body);
    void onGetIsMicQueue(const QString& type, const QByteArray& body);
    void onGetWatchQueue(const QString& type, const QByteArray& body);
    void onCloseMic(const QString& type, const QByteArray& body);
    void onUnRegMic(const QString& type, const QByteArray& body);
    void getMessage(const QString& type, const QByteArray& body);
    void getRoomInfo(const QString& type, const QByteArray& body);
    void onAskAction(const QString& type, const QByteArray& body);
    void onJoinWatchQueue(const QString& type, const QByteArray& body);
    void onLogoutWatchQueue(const QString& type, const QByteArray& body);
    // Questions
    void onShowUserFirst(const QString& type, const QByteArray& body);
    void onGetSubjectList(const QString& type, const QByteArray& body);
    void onVerifySubmit(const QString& type, const QByteArray& body);
    void onSubmitVideoQuestion(const QString& type, const QByteArray& body);
    void onSubmitTextQuestion(const QString& type, const QByteArray& body);
    void onViewQuestion(const QString& type, const QByteArray& body);
    void onTransformToText(const QString& type, const QByteArray& body);
    void onListen(const QString& type, const QByteArray& body);
    void onDeleteQuestion(const QString& type, const QByteArray& body);
    void onGetUserLastQuestion(const QString& type, const QByteArray& body);
    // Courses and similar questions
    void onRelevantCourses(const QString& type, const QByteArray& body);
    void onCoursePicture(const QString& type, const QByteArray& body);
    void onCourseVideoUrl(const QString& type, const QByteArray& body);
    void onSimilarIssues(const QString& type, const QByteArray& body);
    void onSimilarUrl(const QString& type, const QByteArray& body);
    void onSimilarAskSphoto(const QString& type, const QByteArray& body);
    void onSimilarAnswerSphoto(const QString& type, const QByteArray& body);
    // Game lock
    void onGameCheckLockStatus(const QString& type, const QByteArray& body);
    void onGameLockStatus(const QString& type, const QByteArray& body);
    void onGameLock(const QString& type, const QByteArray& body);
    void onGameUnlock(const QString& type, const QByteArray& body);
    void onNextLoginLock(const QString& type, const QByteArray& body);

    // The five lock replies share one rule; the table row decides the flag.
    using LockSignal = void (BusinessLogicManager::*)(bool, QString&, QString, int);
    // The signal is called through a member pointer, which carries no default arguments, so the
    // error code has to be passed explicitly. The two code lists refer to temporary arrays of the
    // caller: they may be read during the call but must not be stored.
    void onLockReply(const QString& type, const QByteArray& body, LockSignal signal,
                     std::initializer_list<int> trueCodes, std::initializer_list<int> falseCodes,
                     bool missingStatusFails);
    void logEnd(const QString& type);
    void logMsg(const QString& type, const QString& msg);
};
