// Record parsers of the lesson, room, question, course and similar-question
// replies. Each parses the text once and walks the tree with the same kind
// tests as the getters, so a member of an unexpected kind gives a default and
// never throws.

#include "BusinessLogicLayer/JsonParse.h"

namespace {

QString q(const std::string& s)
{
    return QString::fromStdString(s);
}

// A member read as getString reads a value; "" for a missing member or a non-object.
QString memberString(const Json::Value& object, const char* key)
{
    if (!object.isObject() || !object.isMember(key))
        return QString();
    return q(JsonParse::valueAsString(object[key]));
}

// Keeps integers that memberString drops: an id sent as 7 reads as "7" here and as "" there.
// Booleans go the other way and give "" here.
QString memberText(const Json::Value& object, const char* key)
{
    if (!object.isObject() || !object.isMember(key))
        return QString();
    return q(JsonParse::valueAsText(object[key]));
}

// Missing or null gives 0, while a member of an unusable kind, such as the string "12", gives -1.
int memberInt(const Json::Value& object, const char* key)
{
    if (!object.isObject() || !object.isMember(key))
        return 0;
    return JsonParse::valueAsInt(object[key]);
}

// The member itself, not a copy: a reply's list may hold most of its
// megabytes. A null value for a missing member or a non-object.
const Json::Value& member(const Json::Value& object, const char* key)
{
    // Shared by every miss, so the returned reference stays valid after the call. A reference to a
    // found member points into the caller's tree and lasts only as long as that tree stays alive
    // and unchanged.
    static const Json::Value none;
    if (!object.isObject() || !object.isMember(key))
        return none;
    return object[key];
}

// A member that is missing or not an array adds no records, the same default the
// getters give, so a reply of an unexpected shape reads as an empty list.
template <typename Item>
void appendRecords(const Json::Value& array, std::vector<Item>& list, Item (*read)(const Json::Value&))
{
    if (!array.isArray())
        return;
    // Records are added after those already in the list: 3 held and 2 read make 5. A caller that
    // wants a fresh list has to clear it first.
    list.reserve(list.size() + array.size());
    // An element that is no object still adds a record, filled with defaults, so the list grows by
    // exactly the array's size and positions match the reply.
    for (const Json::Value& e : array)
        list.push_back(read(e));
}

// The ids are read as strings only, so a lessonid sent as a bare number comes out empty. Only
// status is read as an integer.
PersonalItemInf readPersonalItem(const Json::Value& e)
{
    PersonalItemInf item;
    item.s_time = memberString(e, "s_time");
    item.e_time = memberString(e, "e_time");
    item.class_information = memberString(e, "class_information");
    item.stage = memberString(e, "stage");
    item.subject = memberString(e, "subject");
    item.user_name = memberString(e, "user_name");
    item.nick_name = memberString(e, "nick_name");
    item.teacher_id = memberString(e, "teacher_id");
    item.picture = memberString(e, "picture");
    item.lessonid = memberString(e, "lessonid");
    item.roomid = memberString(e, "roomid");
    item.stream = memberString(e, "stream");
    item.status = memberInt(e, "status");
    return item;
}

MicElement readMicElement(const Json::Value& e)
{
    MicElement item;
    item.student_user_id = memberString(e, "student_user_id");
    item.student_nick_name = memberString(e, "student_nick_name");
    item.reg_time = memberString(e, "reg_time");
    item.agree_talk_time = memberString(e, "agree_talk_time");
    item.channel = memberString(e, "channel");
    item.ask_id = memberString(e, "ask_id");
    item.client_type = memberString(e, "client_type");
    item.vip = memberString(e, "vip");
    return item;
}

WatchElement readWatchElement(const Json::Value& e)
{
    WatchElement item;
    item.uid = memberString(e, "uid");
    item.nick_name = memberString(e, "nick_name");
    item.client_type = memberString(e, "client_type");
    item.vip = memberString(e, "vip");
    return item;
}

SubjectList readSubject(const Json::Value& e)
{
    SubjectList item;
    item.num = memberString(e, "num");
    item.subject = memberString(e, "subject");
    item.img = memberString(e, "img");
    item.listen = memberString(e, "listen");
    item.submit = memberString(e, "submit");
    item.even_wheat = memberString(e, "even_wheat");
    return item;
}

RelatedVideoItem readRelatedVideo(const Json::Value& e)
{
    RelatedVideoItem item;
    item.title = memberString(e, "title");
    item.photo = memberString(e, "photo");
    item.videourl = memberString(e, "videourl");
    return item;
}

// The integer fields follow memberInt: an id of "12" in quotes becomes -1, and an absent one
// becomes 0.
SimilarIssueItem readSimilarIssue(const Json::Value& e)
{
    SimilarIssueItem item;
    item.user_name = memberString(e, "user_name");
    item.id = memberInt(e, "id");
    item.titles = memberString(e, "titles");
    item.ask_answer_content = memberString(e, "ask_answer_content");
    item.answer_sum = memberInt(e, "answer_sum");
    item.url = memberString(e, "url");
    item.is_record = memberInt(e, "is_record");
    item.ask_answer_url = memberString(e, "ask_answer_url");
    item.answer_sphoto = memberString(e, "answer_sphoto");
    item.cover_path = memberString(e, "cover_path");
    item.ask_sphoto = memberString(e, "ask_sphoto");
    return item;
}

IssueAnswerData readIssueAnswer(const Json::Value& e)
{
    IssueAnswerData answer;
    answer.id = memberString(e, "id");
    answer.answer_name = memberString(e, "answer_name");
    answer.answer_content = memberString(e, "answer_content");
    answer.answer_time = memberString(e, "answer_time");
    answer.answer_head = memberString(e, "answer_head");
    answer.is_check = memberString(e, "is_check");
    answer.answer_pic = memberString(e, "answer_pic");
    answer.answer_count = memberString(e, "answer_count");
    answer.grades = memberString(e, "grades");
    answer.comment = memberString(e, "comment");
    answer.status = memberString(e, "status");
    // The outer record_url is expected to be an object that holds a member of the same name plus a
    // type. If it is a plain string or missing, both record fields stay empty.
    const Json::Value& record = member(e, "record_url");
    if (record.isObject()) {
        answer.record_url = memberString(record, "record_url");
        answer.record_type = memberString(record, "type");
    }
    return answer;
}

} // namespace

bool JsonParse::isObjectText(const std::string& text) const
{
    Json::Value root;
    // The order matters: parse has to fill root before its kind is tested. "{}" passes, while "[]"
    // and "5" parse but are refused.
    return parse(text, root) && root.isObject();
}

// False means only that the text did not parse. A reply without a "data" array gives true and an
// empty list, so the result alone does not show that lessons were received.
bool JsonParse::parsePersonalItems(const std::string& text, std::vector<PersonalItemInf>& list) const
{
    list.clear();
    Json::Value root;
    if (!parse(text, root))
        return false;
    appendRecords(member(root, "data"), list, readPersonalItem);
    return true;
}

// Takes a root the caller has parsed, so other members of the same reply can be read without a
// second parse. The list is not cleared here, and a null root adds nothing.
void JsonParse::micQueueOf(const Json::Value& root, std::vector<MicElement>& list)
{
    appendRecords(member(root, "data"), list, readMicElement);
}

// Appends like micQueueOf; reading the same root twice into one list doubles its entries.
void JsonParse::watchQueueOf(const Json::Value& root, std::vector<WatchElement>& list)
{
    appendRecords(member(root, "data"), list, readWatchElement);
}

// The fields sit directly in the root, not under "data". True is returned even for text that does
// not parse, with every field set to empty, so a reused record keeps nothing old. isObjectText is
// the way to tell whether a reply held an object at all.
bool JsonParse::parseRoomInfo(const std::string& text, RoomInfo& info) const
{
    Json::Value root;
    if (!parse(text, root))
        root = Json::Value();
    info.id = memberString(root, "id");
    info.title = memberString(root, "title");
    info.stream = memberString(root, "stream");
    info.room_info = memberString(root, "room_info");
    info.star_name = memberString(root, "star_name");
    info.star_age = memberString(root, "star_age");
    info.star_level = memberString(root, "star_level");
    info.star_info = memberString(root, "star_info");
    info.voice = memberString(root, "voice");
    info.close_talk = memberString(root, "close_talk");
    info.user_name = memberString(root, "user_name");
    info.watch_num = memberString(root, "watch_num");
    info.auto_chat = memberString(root, "auto_chat");
    info.aliyun_rtmp_video_url = memberString(root, "aliyun_rtmp_video_url");
    info.aliyun_rtmp_record_url = memberString(root, "aliyun_rtmp_record_url");
    info.aliyun_rtmp_url = memberString(root, "aliyun_rtmp_url");
    info.teacher_uid = memberString(root, "teacher_uid");
    return true;
}

// The list is cleared on entry, but the two texts are written only when data_list is an object.
// Otherwise workingHours and notice keep what the caller passed in, even though the result may be
// true.
bool JsonParse::parseSubjectList(const std::string& text, QString& workingHours, QString& notice,
                                 std::vector<SubjectList>& list) const
{
    list.clear();
    Json::Value root;
    if (!parse(text, root))
        return false;
    const Json::Value& dataList = member(root, "data_list");
    if (dataList.isObject()) {
        // getStringMember takes real strings only, so a missing or non-string member overwrites
        // the caller's text with an empty one.
        workingHours = q(getStringMember(dataList, "working_hours"));
        notice = q(getStringMember(dataList, "notice"));
        appendRecords(member(dataList, "courses"), list, readSubject);
    }
    return true;
}

// Reads with memberText, so a numeric id or class survives as decimal text. As in parseRoomInfo, a
// failed parse still returns true and empties each field.
bool JsonParse::parseViewQuestionInf(const std::string& text, ViewQuestionInf& info) const
{
    Json::Value root;
    if (!parse(text, root))
        root = Json::Value();
    // This refers into root, or to the shared null value, so root must not be reassigned from here
    // on.
    const Json::Value& detail = member(root, "question_detail");
    info.id = memberText(detail, "id");
    info.ask_title = memberText(detail, "ask_title");
    info.ask_content = memberText(detail, "ask_content");
    info.ask_time = memberText(detail, "ask_time");
    info.class_ = memberText(detail, "class");
    info.subject = memberText(detail, "subject");
    info.ask_pic = memberText(detail, "ask_pic");
    return true;
}

// Replaces the items of the previous page. The other fields of the record, such as state and
// message, are left to the caller.
void JsonParse::readRelatedVideoList(const Json::Value& root, RelatedVideoList& list) const
{
    list.data_list.clear();
    appendRecords(member(root, "data_list"), list.data_list, readRelatedVideo);
}

// When "data" is no object, the page is left exactly as it was, earlier records included.
void JsonParse::readIssAllData(const Json::Value& root, IssAllData& page) const
{
    const Json::Value& data = member(root, "data");
    if (data.isObject()) {
        page.page = memberInt(data, "page");
        page.num = memberInt(data, "num");
        page.max = q(getStringMember(data, "max"));
        page.title = q(getStringMember(data, "title"));
        // Records accumulate while the fields above are overwritten. Reading two pages of 10 into
        // one record leaves 20 items and the second page's numbers; a caller that wants one page
        // passes a fresh or cleared record.
        appendRecords(member(data, "data"), page.data, readSimilarIssue);
    }
}

// Unlike parseViewQuestionInf, failed parsing returns false and leaves the record untouched, and
// the texts are read with memberString, so a numeric id becomes empty here.
bool JsonParse::parseIssueDetailData(const std::string& text, IssueDetailData& detail) const
{
    Json::Value root;
    if (!parse(text, root))
        return false;
    const Json::Value& question = member(root, "question_detail");
    if (question.isObject()) {
        detail.id = memberString(question, "id");
        detail.ask_title = memberString(question, "ask_title");
        detail.ask_content = memberString(question, "ask_content");
        detail.is_answer = memberString(question, "is_answer");
        detail.ask_time = memberString(question, "ask_time");
        detail.class_ = memberString(question, "class");
        detail.subject = memberString(question, "subject");
        detail.ask_pic = memberString(question, "ask_pic");
        detail.check_ask = memberString(question, "check_ask");
        detail.recontxts = memberString(question, "recontxts");
        detail.status = memberString(question, "status");
    }
    // The answers sit beside question_detail in the root, so they are read even when that object
    // is absent. They are appended, so a reused record keeps its earlier answers in front of the
    // new ones.
    appendRecords(member(root, "answer_list"), detail.answer_list, readIssueAnswer);
    return true;
}
