// Replies of the full-time tutor pages: lesson pages, classroom entry, lesson
// cancellation, lesson information, booking state and free booking.

#include "BusinessLogicLayer/BusinessLogicManager.h"

#include "BusinessLogicLayer/JsonParse.h"
#include "Utils/Utils.h"
#include "log/Logger.h"

namespace {

// Reads the bytes as UTF-8, the encoding that carries the Chinese messages.
QString qs(const std::string& s)
{
    return QString::fromStdString(s);
}

// Appends the code in round brackets: the text "失败" with the code "102" gives "失败(102)".
QString withCode(const QString& text, const QString& code)
{
    return text + QLatin1Char('(') + code + QLatin1Char(')');
}

} // namespace

void BusinessLogicManager::onPersonal(const QString& type, const QByteArray& body)
{
    const std::string text = Utils::toStdString(body);
    const JsonParse& json = JsonParse::instance();
    const int status = json.getInt(text, "status");
    const QString msg = qs(json.getString(text, "msg"));

    // Declared outside the branches because the signal needs a list object to refer to in every
    // case. It stays empty unless the status is 1.
    std::vector<PersonalItemInf> items;
    if (status == 1) {
        const int page = json.getInt(text, "page");
        const int pageCount = json.getInt(text, "page_num");
        json.parsePersonalItems(text, items);
        // The reply names the current page "page" and the count "page_num", but the signal takes
        // the count first. For page 2 of 7 the arguments are 7, 2.
        emit sigPersonal(true, QString(), items, pageCount, page, 0);
    } else if (status == 0) {
        emit sigPersonal(false, msg, items, 0, 0, 0);
    } else {
        // The text for an unexpected status is built here and includes the number. The server's
        // own message goes only to the log.
        emit sigPersonal(false, QStringLiteral("net request 'personal' php error! status = ") + QString::number(status),
                         items, 0, 0, 0);
    }
    logMsg(type, msg);
    logEnd(type);
}

// The server sends a number alone, so the sentences for the user are chosen here.
void BusinessLogicManager::onSearchLiveStatus(const QString& type, const QByteArray& body)
{
    const int status = JsonParse::instance().getInt(Utils::toStdString(body), "status");
    QString text;
    QString logText;
    bool ok = false;
    switch (status) {
    case 100001: text = QStringLiteral("参数错误！"); break;
    case 100002: text = QStringLiteral("预约课程已过期！"); break;
    case 100003: text = QStringLiteral("没有此老师！"); break;
    // The one success. The signal's text stays empty because there is nothing to explain, and the
    // sentence is kept for the log.
    case 100004:
        ok = true;
        logText = QStringLiteral("进入教室！");
        break;
    case 100005: text = QStringLiteral("老师正在赶来！"); break;
    case 100006: text = QStringLiteral("没有直播间！"); break;
    // Also catches a status that the server may add later, which then counts as a failure until it
    // gets its own case.
    default: text = QStringLiteral("php error，请联系管理员！"); break;
    }
    if (!ok)
        logText = text;
    emit sigSearchLiveStatus(ok, text, 0);
    logMsg(type, logText);
    logEnd(type);
}

void BusinessLogicManager::onCancelCourse(const QString& type, const QByteArray& body)
{
    const std::string text = Utils::toStdString(body);
    const JsonParse& json = JsonParse::instance();
    // The status of this reply is a JSON text; a number takes the unknown row.
    const QString status = qs(json.getString(text, "status"));
    const QString msg = qs(json.getString(text, "msg"));
    // Built once, at the first call, and shared by later ones. The codes are texts because the
    // status is compared as text.
    static const QStringList refusals{"102", "103", "104", "106", "107", "200", "201", "203"};

    // Tested apart from the refusals because it leads to a new login instead of a cancellation
    // result. Of the rest, "202" passes the message without a code, "103" gives the message with
    // "(103)", and an unlisted status also gets the error prefix.
    if (status == QLatin1String("110"))
        emit sigReLogin();
    else if (status == QLatin1String("202"))
        emit sigCancelCourse(true, msg, 0);
    else if (refusals.contains(status))
        emit sigCancelCourse(false, withCode(msg, status), 0);
    else
        emit sigCancelCourse(false, withCode(QStringLiteral("php error，请联系管理员！ ") + msg, status), 0);
    logMsg(type, msg);
    logEnd(type);
}

void BusinessLogicManager::onClassInfo(const QString& type, const QByteArray& body)
{
    const std::string text = Utils::toStdString(body);
    const JsonParse& json = JsonParse::instance();
    const int status = json.getInt(text, "status");
    const QString msg = qs(json.getString(text, "msg"));
    // The status is read as a number here, unlike in the cancellation reply, and is turned back
    // into text only for the brackets. The code is added on success too, so 105 ends in "(105)".
    const QString n = QString::number(status);

    if (status == 105)
        emit sigAddClassInfo(true, withCode(msg, n), 0);
    else if (status == 101 || status == 102 || status == 106 || status == 130)
        emit sigAddClassInfo(false, withCode(msg, n), 0);
    else
        emit sigAddClassInfo(false, withCode(QStringLiteral("php error，请联系管理员") + msg, n), 0);
    logMsg(type, msg);
    logEnd(type);
}

void BusinessLogicManager::onCheckAppointment(const QString& type, const QByteArray& body)
{
    const std::string text = Utils::toStdString(body);
    const JsonParse& json = JsonParse::instance();
    const QString status = qs(json.getText(text, "status"));
    const QString message = qs(json.getText(text, "chinese_message"));

    // Success is "0" here, whereas the free booking reply below uses "1". A status outside "0" to
    // "4" is replaced by "-1", and its message gets the request type and an error mark appended.
    if (status == QLatin1String("0"))
        emit sigCheckAppointment(true, status, message, 0);
    else if (status == QLatin1String("1") || status == QLatin1String("2") || status == QLatin1String("3")
             || status == QLatin1String("4"))
        emit sigCheckAppointment(false, status, message, 0);
    else
        emit sigCheckAppointment(false, QStringLiteral("-1"), message + type + QStringLiteral("php error！"), 0);
    logMsg(type, message);
    logEnd(type);
}

void BusinessLogicManager::onOrderFree(const QString& type, const QByteArray& body)
{
    const std::string text = Utils::toStdString(body);
    const JsonParse& json = JsonParse::instance();
    const QString state = qs(json.getText(text, "state"));
    const QString message = qs(json.getText(text, "message"));

    // State "1" means booked and "0" means refused, the reverse of the replies that use "0" for
    // success. Both pass the server's message unchanged; only another state adds the suffix.
    if (state == QLatin1String("1"))
        emit sigOrderFree(true, message, 0);
    else if (state == QLatin1String("0"))
        emit sigOrderFree(false, message, 0);
    else
        emit sigOrderFree(false, message + QStringLiteral("php error！"), 0);
    logMsg(type, message);
    logEnd(type);
}
