/*
 * Turns JSON reply text into single values and small records, with fixed defaults in place of
 * errors. A text getter runs in three steps: parse builds a tree, walk follows one or two keys
 * down to a value, and a valueAs conversion turns that value into a string or an int. Callers that
 * need many values from one reply can parse once and use the overloads that take a root. The
 * conversions differ in the kinds they accept and in their defaults, so changing one changes each
 * getter and record parser built on it.
 */
#include "BusinessLogicLayer/JsonParse.h"

#include <climits>
#include <cmath>
#include <exception>
#include <sstream>

// The function-local static is built on the first call, and the language makes that initialisation
// safe when threads race for it.
JsonParse& JsonParse::instance()
{
    static JsonParse parser;
    return parser;
}

// On failure root is reset to null, so a caller that ignores the result reads defaults rather than
// half a tree. Any valid value may be the root, not just an object or array.
bool JsonParse::parse(const std::string& text, Json::Value& root)
{
    Json::Reader reader; // default features: comments allowed and collected, not strict
    bool parsed = false;
    try {
        parsed = reader.parse(text, root, true);
    } catch (const std::exception&) {
        // The reader throws instead of failing on input nested deeper than its
        // stack limit; such a reply is one that does not parse.
    }
    // What the reader built before it failed is no reply.
    if (!parsed)
        root = Json::Value();
    return parsed;
}

// Returns a copy, so the result outlives root, at the price of copying a whole subtree when the
// path ends at one. A null result stands for a missing key, a blocked path or a JSON null alike.
Json::Value JsonParse::walk(const Json::Value& root, const std::string& key, const std::string& subkey)
{
    // Member lookup throws on anything but null or an object; step only into objects.
    if (!root.isObject() || !root.isMember(key))
        return Json::Value();
    const Json::Value& first = root[key];
    // An empty subkey ends the path here, so a member whose name is empty can't be reached as a
    // subkey.
    if (subkey.empty())
        return first;
    if (!first.isObject() || !first.isMember(subkey))
        return Json::Value();
    return first[subkey];
}

// Numbers give an empty string here: 7 reads as "", while true reads as "true". valueAsText makes
// the opposite choice for both.
std::string JsonParse::valueAsString(const Json::Value& v)
{
    if (v.type() == Json::stringValue)
        return v.asString();
    if (v.type() == Json::booleanValue)
        return v.asBool() ? "true" : "false";
    return std::string();
}

std::string JsonParse::valueAsText(const Json::Value& v)
{
    if (v.type() == Json::stringValue)
        return v.asString();
    // Only the 32-bit range counts as an integer; beyond it a number reads as a real.
    if ((v.type() == Json::intValue || v.type() == Json::uintValue) && v.isInt())
        return std::to_string(v.asInt());
    return std::string();
}

// Null gives 0 and an unusable kind gives -1. Since walk returns null for a missing member,
// missing reads as 0, but the string "5" reads as -1.
int JsonParse::valueAsInt(const Json::Value& v)
{
    switch (v.type()) {
    case Json::nullValue:
        return 0;
    case Json::intValue:
    case Json::uintValue:
        return v.isInt() ? v.asInt() : -1;
    case Json::booleanValue:
        return v.asBool() ? 1 : 0;
    case Json::realValue: {
        const double d = v.asDouble();
        // The range test must come before the cast, because converting a double that int can't
        // hold is undefined behaviour. 2.9 gives 2, -2.9 gives -2 and 1e10 falls through to -1.
        if (std::isfinite(d) && d >= static_cast<double>(INT_MIN) && d <= static_cast<double>(INT_MAX))
            return static_cast<int>(d); // truncates toward zero
        return -1;
    }
    default: // unsigned beyond int, string, array, object
        return -1;
    }
}

namespace {
// Like extracting an int from a stream: blanks, optional sign, digits; 0 without digits.
int leadingInt(const std::string& s)
{
    std::istringstream in(s);
    int value = 0;
    // "42abc" gives 42 and "12.7" gives 12. Digits too large for int make the extraction fail, so
    // they give 0, not a clamped value.
    if (!(in >> value))
        return 0;
    return value;
}
} // namespace

// Accepts numbers sent as strings, which valueAsInt refuses: "5" gives 5. In turn null, booleans
// and reals give -1 here, so a missing member reads as -1 and not 0.
int JsonParse::valueAsNumber(const Json::Value& v)
{
    if (v.type() == Json::intValue || v.type() == Json::uintValue)
        return v.isInt() ? v.asInt() : -1;
    if (v.type() == Json::stringValue)
        return leadingInt(v.asString());
    return -1;
}

std::string JsonParse::getArrayString(const Json::Value& root, const std::string& arrayKey, const std::string& key,
                                      int index)
{
    const Json::Value array = walk(root, arrayKey, std::string());
    if (!array.isArray() || array.empty())
        return std::string();
    // The sign is tested before the cast to the unsigned index type. With two elements, indexes 0
    // and 1 pass, while -1 and 2 give an empty string.
    if (index < 0 || static_cast<Json::ArrayIndex>(index) >= array.size())
        return std::string();
    const Json::Value& element = array[static_cast<Json::ArrayIndex>(index)];
    if (!element.isObject() || element.empty())
        return std::string();
    return valueAsString(walk(element, key, std::string()));
}

std::string JsonParse::getString(const std::string& text, const std::string& key, const std::string& subkey) const
{
    Json::Value root;
    if (!parse(text, root))
        return std::string();
    return getString(root, key, subkey);
}

std::string JsonParse::getString(const Json::Value& root, const std::string& key, const std::string& subkey)
{
    return valueAsString(walk(root, key, subkey));
}

std::string JsonParse::getText(const std::string& text, const std::string& key, const std::string& subkey) const
{
    Json::Value root;
    if (!parse(text, root))
        return std::string();
    return valueAsText(walk(root, key, subkey));
}

// Text that does not parse gives -1, while a missing member gives 0 through valueAsInt. A -1
// stored in the reply looks the same as a failure.
int JsonParse::getInt(const std::string& text, const std::string& key, const std::string& subkey) const
{
    Json::Value root;
    if (!parse(text, root))
        return -1;
    return getInt(root, key, subkey);
}

int JsonParse::getInt(const Json::Value& root, const std::string& key, const std::string& subkey)
{
    return valueAsInt(walk(root, key, subkey));
}

int JsonParse::getNumber(const std::string& text, const std::string& key, const std::string& subkey) const
{
    Json::Value root;
    if (!parse(text, root))
        return -1;
    return valueAsNumber(walk(root, key, subkey));
}

// The index is only read, although it is taken by non-const reference; the caller's variable keeps
// its value.
std::string JsonParse::getArrayString(const std::string& text, const std::string& arrayKey, const std::string& key,
                                      int& index) const
{
    Json::Value root;
    if (!parse(text, root))
        return std::string();
    return getArrayString(root, arrayKey, key, index);
}

// Walks one key at a time because walk handles two at most. For {"a":{"b":{"c":"x"}}} the keys a,
// b, c give "x"; a level that is missing, empty or not an object ends the search with "".
std::string JsonParse::getNestedString(const std::string& text, const std::string& key1, const std::string& key2,
                                       const std::string& key3) const
{
    Json::Value root;
    if (!parse(text, root))
        return std::string();
    const Json::Value first = walk(root, key1, std::string());
    if (!first.isObject() || first.empty())
        return std::string();
    const Json::Value second = walk(first, key2, std::string());
    if (!second.isObject() || second.empty())
        return std::string();
    return valueAsString(walk(second, key3, std::string()));
}

Json::Value JsonParse::getArrayMember(const Json::Value& value, const std::string& key) const
{
    if (value.isObject()) {
        for (const std::string& name : value.getMemberNames()) {
            if (name == key && value[name].isArray())
                return value[name];
        }
    }
    // The default is an empty string value, not null, so isArray tells a found array from a miss
    // and isNull does not.
    return Json::Value("");
}

// Stricter than valueAsString: a boolean member gives "" here, not "true" or "false".
std::string JsonParse::getStringMember(const Json::Value& value, const std::string& key) const
{
    if (value.isObject()) {
        for (const std::string& name : value.getMemberNames()) {
            if (name == key && value[name].isString())
                return value[name].asString();
        }
    }
    return std::string();
}

// The list is emptied before parsing, so a failure never leaves old entries. False means the text
// did not parse; a root that parses but is no array gives true and an empty list.
bool JsonParse::parseUserTutorTime(const std::string& text, std::vector<UserTutorTime>& list) const
{
    list.clear();
    Json::Value root;
    if (!parse(text, root))
        return false;
    if (root.isArray()) {
        for (const Json::Value& element : root) {
            UserTutorTime entry;
            entry.grade = QString::fromStdString(valueAsString(walk(element, "grade", std::string())));
            // A missing tutor_time becomes "0" and one sent as a string becomes "-1", following
            // valueAsInt.
            entry.tutor_time = QString::number(valueAsInt(walk(element, "tutor_time", std::string())));
            entry.fail_time = QString::fromStdString(valueAsString(walk(element, "fail_time", std::string())));
            list.push_back(entry);
        }
    }
    return true;
}

// Returns true even when the text does not parse. Each field is then overwritten with its default:
// empty texts, and -1 for the numbers, not the 0 of a fresh record.
bool JsonParse::parseSubmitQuestionInf(const std::string& text, SubmitQuestionInf& info) const
{
    Json::Value root;
    if (!parse(text, root))
        root = Json::Value();
    // Both lambdas start again from root for each key, so a "data" that is missing or no object
    // simply yields the defaults.
    auto text_ = [&](const char* key) { return QString::fromStdString(valueAsText(walk(root, "data", key))); };
    auto number = [&](const char* key) { return valueAsNumber(walk(root, "data", key)); };
    info.grade = text_("grade");
    info.course = text_("course");
    info.start_time = number("start_time");
    info.estimation_time = number("estimation_time");
    info.live_room = text_("live_room");
    info.similar = text_("similar");
    info.similar_course = text_("similar_course");
    info.status = text_("status");
    info.ask_id = number("ask_id");
    info.title = text_("title");
    info.peak_period = text_("peak_period");
    info.invite = text_("invite");
    info.invite_time = number("invite_time");
    info.is_invite_alert = text_("is_invite_alert");
    info.start_name = text_("start_name");
    info.stream = text_("stream");
    info.room_id = number("room_id");
    return true;
}
