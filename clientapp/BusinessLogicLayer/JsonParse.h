#pragma once
// The one JSON reader of the client. Stateless: every getter parses the text it
// is given anew (or reads a reply parsed once, for the long ones) and returns a
// fixed default when the text does not parse or the path leads nowhere. Nothing
// here throws.

#include <json/json.h>
#include <string>
#include <vector>

#include "BusinessLogicLayer/Records.h"

class JsonParse {
public:
    static JsonParse& instance();

    // root.key or root.key.subkey (empty subkey: path ends at key).
    std::string getString(const std::string& text, const std::string& key, const std::string& subkey = "") const;
    std::string getText(const std::string& text, const std::string& key, const std::string& subkey = "") const;
    int getInt(const std::string& text, const std::string& key, const std::string& subkey = "") const;
    int getNumber(const std::string& text, const std::string& key, const std::string& subkey = "") const;
    std::string getArrayString(const std::string& text, const std::string& arrayKey, const std::string& key,
                               int& index) const;
    std::string getNestedString(const std::string& text, const std::string& key1, const std::string& key2,
                                const std::string& key3) const;
    Json::Value getArrayMember(const Json::Value& value, const std::string& key) const;
    std::string getStringMember(const Json::Value& value, const std::string& key) const;

    bool parseUserTutorTime(const std::string& text, std::vector<UserTutorTime>& list) const;
    bool parseSubmitQuestionInf(const std::string& text, SubmitQuestionInf& info) const;
    bool parsePersonalItems(const std::string& text, std::vector<PersonalItemInf>& list) const;
    // The queues' lists read from a root parsed already (appended to `list`).
    static void micQueueOf(const Json::Value& root, std::vector<MicElement>& list);
    static void watchQueueOf(const Json::Value& root, std::vector<WatchElement>& list);
    bool parseRoomInfo(const std::string& text, RoomInfo& info) const;
    bool parseSubjectList(const std::string& text, QString& workingHours, QString& notice,
                          std::vector<SubjectList>& list) const;
    bool parseViewQuestionInf(const std::string& text, ViewQuestionInf& info) const;
    bool parseIssueDetailData(const std::string& text, IssueDetailData& detail) const;

    // True when the text parses and its root is a JSON object.
    bool isObjectText(const std::string& text) const;

    // A text parsed once and read many times: the list replies, which may run
    // to megabytes, and the echo frames. `root` is left null when the text
    // does not parse; the readings below then give what the getters above
    // give for a missing member.
    static bool parse(const std::string& text, Json::Value& root);
    static std::string getString(const Json::Value& root, const std::string& key, const std::string& subkey = "");
    static int getInt(const Json::Value& root, const std::string& key, const std::string& subkey = "");
    static std::string getArrayString(const Json::Value& root, const std::string& arrayKey, const std::string& key,
                                      int index);
    void readRelatedVideoList(const Json::Value& root, RelatedVideoList& list) const;
    void readIssAllData(const Json::Value& root, IssAllData& page) const;

    // Conversions of one value, shared by the getters and the record parsers.
    static std::string valueAsString(const Json::Value& v); // string text, "true"/"false", else ""
    static std::string valueAsText(const Json::Value& v);   // string text or integer's decimal text
    static int valueAsInt(const Json::Value& v);             // see getInt
    static int valueAsNumber(const Json::Value& v);          // see getNumber

private:
    JsonParse() = default;
    static Json::Value walk(const Json::Value& root, const std::string& key, const std::string& subkey);
};
