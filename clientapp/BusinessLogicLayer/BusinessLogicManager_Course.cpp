// Replies of the related courses and the similar questions: course pages,
// cover pictures, video addresses, similar-question pages and details, and
// the pictures of questions and answers.

#include "BusinessLogicLayer/BusinessLogicManager.h"

#include "BusinessLogicLayer/JsonParse.h"
#include "Utils/Utils.h"
#include "log/Logger.h"

namespace {

// Reads the bytes as UTF-8, which keeps the Chinese texts of the replies intact.
QString qs(const std::string& s)
{
    return QString::fromStdString(s);
}

} // namespace

void BusinessLogicManager::onRelevantCourses(const QString& type, const QByteArray& body)
{
    // Parsed once: a list reply may run to megabytes.
    Json::Value root;
    const bool parsed = JsonParse::parse(Utils::toStdString(body), root);
    const JsonParse& json = JsonParse::instance();
    RelatedVideoList list;
    // The same record carries the state, message and total as well as the rows, so the signal's
    // list repeats what its separate texts say, apart from the replacement text for a body that
    // does not parse.
    list.state = qs(json.getString(root, "state"));
    list.message = qs(json.getString(root, "message"));
    list.list_total = qs(json.getString(root, "extra", "list_total"));
    json.readRelatedVideoList(root, list);
    const QString shown = parsed ? list.message : QStringLiteral("解析数据失败！");

    // Only "100004" keeps its own code among the failures. A state such as "5" goes out as false
    // with "0", so receivers have two failures to tell apart.
    if (list.state == QLatin1String("0"))
        emit sigRelevantCourses(true, QStringLiteral("0"), shown, list.list_total, list, 0);
    else if (list.state == QLatin1String("100004"))
        emit sigRelevantCourses(false, QStringLiteral("100004"), shown, list.list_total, list, 0);
    else
        emit sigRelevantCourses(false, QStringLiteral("0"), shown, list.list_total, list, 0);
    logMsg(type, list.message);
    logEnd(type);
}

// Picture replies are the picture itself; the tile that asked finds out
// whether the bytes load.
void BusinessLogicManager::onCoursePicture(const QString& type, const QByteArray& body)
{
    // The body is passed on untouched and is not read as JSON, so an error page sent in place of a
    // picture also goes out with true.
    emit sigCoursePicture(true, QString(), body, 0);
    LOG_INFO(L"%s onCoursePicture", W(type).c_str());
    logEnd(type);
}

void BusinessLogicManager::onSimilarAskSphoto(const QString& type, const QByteArray& body)
{
    emit sigSimilarAskSphoto(true, QString(), body, 0);
    LOG_INFO(L"%s onSimilarAskSphoto", W(type).c_str());
    logEnd(type);
}

void BusinessLogicManager::onSimilarAnswerSphoto(const QString& type, const QByteArray& body)
{
    emit sigSimilarAnswerSphoto(true, QString(), body, 0);
    LOG_INFO(L"%s onSimilarAnswerSphoto", W(type).c_str());
    logEnd(type);
}

void BusinessLogicManager::onCourseVideoUrl(const QString& type, const QByteArray& body)
{
    // The address fields sit at the top level of this reply, which has no status field that is
    // read here. Success is judged by the high-definition address alone.
    const std::string text = Utils::toStdString(body);
    const JsonParse& json = JsonParse::instance();
    VideoUrlList urls;
    urls.url_sd = qs(json.getString(text, "bq"));
    urls.url_hd = qs(json.getString(text, "gq"));
    urls.url_shd = qs(json.getString(text, "cq"));
    urls.url_current = urls.url_hd; // the player starts in high definition; "url" is not played

    // A reply with only "bq" or "cq" counts as a failure, since the starting address would be
    // empty.
    if (!urls.url_current.isEmpty()) {
        emit sigCourseVideos(true, QString(), urls, 0);
    } else {
        // The signal takes a non-const reference, so even the empty list needs a named object.
        VideoUrlList none;
        emit sigCourseVideos(false, QStringLiteral("获取视频url列表失败"), none, 0);
    }
    LOG_INFO(L"%s CourseVideoUrl", W(type).c_str());
    logEnd(type);
}

void BusinessLogicManager::onSimilarIssues(const QString& type, const QByteArray& body)
{
    // Parsed once: a list reply may run to megabytes.
    Json::Value root;
    const bool parsed = JsonParse::parse(Utils::toStdString(body), root);
    const JsonParse& json = JsonParse::instance();
    // The value -1 marks a body that did not parse and matches none of the cases below, so such a
    // reply is logged without a signal.
    const int status = parsed ? json.getInt(root, "status") : -1;
    const QString message = qs(json.getString(root, "message"));
    const QString chinese = qs(json.getString(root, "chinese_message"));
    IssAllData page;
    json.readIssAllData(root, page);

    // The number travels as text in both cases, "200" for a page and for example "102" for a
    // refusal, together with the Chinese message. The log line takes the other message field.
    if (status == 200)
        emit sigSimilarIssues(true, QStringLiteral("200"), chinese, page, 0);
    else if (status == 101 || status == 102 || status == 103)
        emit sigSimilarIssues(false, QString::number(status), chinese, page, 0);
    LOG_INFO(L"%s: msg = %s", W(type).c_str(), W(message).c_str());
    logEnd(type);
}

void BusinessLogicManager::onSimilarUrl(const QString& type, const QByteArray& body)
{
    const std::string text = Utils::toStdString(body);
    const JsonParse& json = JsonParse::instance();
    const int status = json.getInt(text, "status");
    const QString msg = qs(json.getString(text, "msg"));
    IssueDetailData detail;
    json.parseIssueDetailData(text, detail);

    // Status 1 is the only success here, unlike the 200 of the similar-question pages. The detail
    // is sent on failure too, so a receiver must check the flag before using it.
    emit sigSimilarUrl(status == 1, msg, detail, 0);
    LOG_INFO(L"%s: msg = %s", W(type).c_str(), W(msg).c_str());
    logEnd(type);
}
