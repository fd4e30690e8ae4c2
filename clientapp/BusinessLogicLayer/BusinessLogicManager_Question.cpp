// Replies of the homework tab's question flow: free help kinds, subjects,
// submission check, submissions, the last open question, its detail, its
// conversion to text, listening in and withdrawal.

#include "BusinessLogicLayer/BusinessLogicManager.h"

#include "BusinessLogicLayer/JsonParse.h"
#include "BusinessLogicLayer/SubmitReply.h"
#include "Utils/Utils.h"
#include "log/Logger.h"

namespace {

// Reads the bytes as UTF-8. The comparison with "获取成功" further down depends on this.
QString qs(const std::string& s)
{
    return QString::fromStdString(s);
}

// Compares whole words exactly, so "0" does not match "00" or an empty state.
bool oneOf(const QString& value, std::initializer_list<const char*> words)
{
    for (const char* w : words) {
        if (value == QLatin1String(w))
            return true;
    }
    return false;
}

} // namespace

void BusinessLogicManager::onShowUserFirst(const QString& type, const QByteArray& body)
{
    const std::string text = Utils::toStdString(body);
    const JsonParse& json = JsonParse::instance();
    const QString state = qs(json.getText(text, "state"));
    const QString message = qs(json.getText(text, "message"));

    if (state == QLatin1String("0")) {
        // Only the exact text "true" switches a kind of help on. A field that reads "1" counts as
        // off.
        const auto flag = [&](const char* key) { return json.getText(text, "data", key) == "true"; };
        emit sigShowUserFirst(true, message, flag("text"), flag("audio"), flag("video"), 0);
    } else if (state == QLatin1String("100003")) {
        // For this known refusal the server's message is shown as it is. Any other state except
        // "100001" gets a suffix that marks it as unexpected, and "100001" itself is logged
        // without a signal.
        emit sigShowUserFirst(false, message, false, false, false, 0);
    } else if (state != QLatin1String("100001")) {
        emit sigShowUserFirst(false, message + QStringLiteral(" php error!"), false, false, false, 0);
    }
    logMsg(type, message);
    logEnd(type);
}

void BusinessLogicManager::onGetSubjectList(const QString& type, const QByteArray& body)
{
    const std::string text = Utils::toStdString(body);
    const JsonParse& json = JsonParse::instance();
    QString workingHours;
    QString notice;
    std::vector<SubjectList> subjects;
    // The parser fills the hours, the notice and the subjects in one pass, before the state is
    // known. On a failed state the two texts are replaced by empty ones, but the subjects are
    // passed on as read, so receivers should go by the flag.
    json.parseSubjectList(text, workingHours, notice, subjects);
    const QString state = qs(json.getString(text, "state"));
    const QString message = qs(json.getString(text, "message"));

    if (state == QLatin1String("0"))
        emit sigGetSubjectList(true, message, workingHours, notice, subjects, 0);
    else
        emit sigGetSubjectList(false, message, QString(), QString(), subjects, 0);
    logMsg(type, message);
    logEnd(type);
}

void BusinessLogicManager::onVerifySubmit(const QString& type, const QByteArray& body)
{
    const std::string text = Utils::toStdString(body);
    const JsonParse& json = JsonParse::instance();
    const QString state = qs(json.getString(text, "state"));
    const QString message = qs(json.getString(text, "message"));

    // Three states let the user go on, not only "0". The state goes along with the message so that
    // a receiver can tell "100006" and "100008" from a plain yes. A state outside both groups is
    // sent as an empty text: "100009" gives false, the message and "".
    if (oneOf(state, {"0", "100006", "100008"}))
        emit sigVerifySubmit(true, message, state, 0);
    else if (oneOf(state, {"100001", "100007"}))
        emit sigVerifySubmit(false, message, state, 0);
    else
        emit sigVerifySubmit(false, message, QString(), 0);
    logMsg(type, message);
    logEnd(type);
}

// The two submissions share one rule; only their known refusals differ.
static void submitReply(BusinessLogicManager* self, const QString& type, const QByteArray& body, SubmitKind kind)
{
    // The whole judgement lies in readSubmitReply. The kind tells it which refusals to expect, and
    // the outcome brings the flag, the text and the question record together.
    const SubmitOutcome outcome = readSubmitReply(body, kind);
    // Qt signals are public members, so this free function can emit on the manager's behalf. The
    // private log helpers are out of its reach, which is why it writes its log line directly and
    // leaves logEnd to the two callers.
    emit self->sigSubmitQuestion(outcome.ok, outcome.message, outcome.info, 0);
    LOG_INFO(L"%s : msg = %s", W(type).c_str(), W(outcome.message).c_str());
}

void BusinessLogicManager::onSubmitTextQuestion(const QString& type, const QByteArray& body)
{
    // The kind must fit the request that was sent, since the signal does not repeat it.
    submitReply(this, type, body, SubmitKind::Text);
    logEnd(type);
}

void BusinessLogicManager::onSubmitVideoQuestion(const QString& type, const QByteArray& body)
{
    submitReply(this, type, body, SubmitKind::Video);
    logEnd(type);
}

// Reports through the same signal as a fresh submission, so an open question found here reaches
// the receivers just as one submitted now does.
void BusinessLogicManager::onGetUserLastQuestion(const QString& type, const QByteArray& body)
{
    const std::string text = Utils::toStdString(body);
    const JsonParse& json = JsonParse::instance();
    const QString state = qs(json.getText(text, "state"));
    const QString message = qs(json.getText(text, "message"));
    const QString total = qs(json.getText(text, "total"));

    if (state == QLatin1String("0")) {
        // State "0" says that the query worked, and the total says whether a question is open. A
        // total of "1" sends the parsed record with true; "0" sends an empty record with false.
        // Any other total is logged without a signal.
        if (total == QLatin1String("1")) {
            SubmitQuestionInf info;
            json.parseSubmitQuestionInf(text, info);
            emit sigSubmitQuestion(true, message, info, 0);
        } else if (total == QLatin1String("0")) {
            emit sigSubmitQuestion(false, message, SubmitQuestionInf(), 0);
        }
    } else if (state != QLatin1String("100001")) {
        // The state "100001" is kept out of this branch and ends in the log only.
        emit sigSubmitQuestion(false, message, SubmitQuestionInf(), 0);
    }
    logMsg(type, message);
    logEnd(type);
}

void BusinessLogicManager::onViewQuestion(const QString& type, const QByteArray& body)
{
    const std::string text = Utils::toStdString(body);
    const JsonParse& json = JsonParse::instance();
    const QString status = qs(json.getText(text, "status"));
    const QString msg = qs(json.getText(text, "msg"));

    // This reply uses "status" and "msg" where its neighbours use "state" and "message", so the
    // field names cannot be copied between handlers.
    if (status == QLatin1String("0")) {
        ViewQuestionInf info;
        json.parseViewQuestionInf(text, info);
        // Without an id the question is gone; the wait page reads "100004" so.
        if (!info.id.isEmpty())
            emit sigViewQuestion(true, msg, info, 0);
        else
            emit sigViewQuestion(false, QStringLiteral("100004"), info, 0);
    } else if (!(status == QLatin1String("1") && msg == QStringLiteral("获取成功"))) {
        // Status "1" together with the text "获取成功" is held back from the receivers and only
        // logged. Status "1" with another text, or any other status, goes out as a failure with
        // the server's message.
        emit sigViewQuestion(false, msg, ViewQuestionInf(), 0);
    }
    logMsg(type, msg);
    logEnd(type);
}

void BusinessLogicManager::onTransformToText(const QString& type, const QByteArray& body)
{
    const std::string text = Utils::toStdString(body);
    const JsonParse& json = JsonParse::instance();
    const QString state = qs(json.getText(text, "state"));
    const QString message = qs(json.getText(text, "message"));
    const QString total = qs(json.getText(text, "total"));

    if (state == QLatin1String("0")) {
        // Both totals count as success, unlike in the last-question query, where "0" means that
        // nothing was found.
        if (total == QLatin1String("1") || total == QLatin1String("0"))
            emit sigTransformToText(true, message, 0);
    } else if (oneOf(state, {"100001", "100003", "100004"})) {
        emit sigTransformToText(false, message, 0);
    } else {
        // The suffix marks a state outside the known ones, so the shown text reveals that the
        // server gave an unexpected answer.
        emit sigTransformToText(false, message + QStringLiteral("php error?"), 0);
    }
    logMsg(type, message);
    logEnd(type);
}

void BusinessLogicManager::onListen(const QString& type, const QByteArray& body)
{
    const std::string text = Utils::toStdString(body);
    const JsonParse& json = JsonParse::instance();
    const QString state = qs(json.getText(text, "state"));
    const QString message = qs(json.getText(text, "message"));
    const QString total = qs(json.getText(text, "total"));

    if (state == QLatin1String("0")) {
        // The stream and the id are read from "data" only when the total is "1". With "0" the
        // signal is false although the state it carries is still "0", so a receiver must not take
        // the state alone for success.
        if (total == QLatin1String("1"))
            emit sigListen(true, state, message, qs(json.getText(text, "data", "stream")),
                           qs(json.getText(text, "data", "id")), 0);
        else if (total == QLatin1String("0"))
            emit sigListen(false, state, message, QString(), QString(), 0);
    } else if (oneOf(state, {"100001", "100003", "100004", "100005"})) {
        emit sigListen(false, state, message, QString(), QString(), 0);
    } else {
        // An unknown state is sent as an empty text, so receivers meet only the listed codes or
        // nothing: "100009" arrives as "" with the suffixed message.
        emit sigListen(false, QString(), message + QStringLiteral("php error！"), QString(), QString(), 0);
    }
    logMsg(type, message);
    logEnd(type);
}

// The state goes out before the message. Known refusals keep their code so that a page can react
// to each one, while an unknown state is blanked and its message gets the suffix.
void BusinessLogicManager::onDeleteQuestion(const QString& type, const QByteArray& body)
{
    const std::string text = Utils::toStdString(body);
    const JsonParse& json = JsonParse::instance();
    const QString state = qs(json.getString(text, "state"));
    const QString message = qs(json.getString(text, "message"));

    if (state == QLatin1String("0"))
        emit sigDeleteQuestion(true, state, message, 0);
    else if (oneOf(state, {"100001", "100003", "100004"}))
        emit sigDeleteQuestion(false, state, message, 0);
    else
        emit sigDeleteQuestion(false, QString(), message + QStringLiteral("php error?"), 0);
    logMsg(type, message);
    logEnd(type);
}
