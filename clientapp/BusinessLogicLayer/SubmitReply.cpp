#include "BusinessLogicLayer/SubmitReply.h"

#include "BusinessLogicLayer/JsonParse.h"
#include "Utils/Utils.h"

#include <QStringList>

namespace {

const QStringList& refusalsOf(SubmitKind kind)
{
    static const QStringList text{"100001", "100002", "100003", "100005", "100010"};
    static const QStringList video{"100001", "100003", "100005", "100007", "100008", "100010"};
    return kind == SubmitKind::Text ? text : video;
}

} // namespace

SubmitOutcome readSubmitReply(const QByteArray& body, SubmitKind kind)
{
    const std::string text = Utils::toStdString(body);
    const JsonParse& json = JsonParse::instance();
    const QString state = QString::fromStdString(json.getString(text, "state"));
    SubmitOutcome outcome;
    outcome.message = QString::fromStdString(json.getString(text, "message"));
    if (state == QLatin1String("0")) {
        outcome.ok = true;
        json.parseSubmitQuestionInf(text, outcome.info);
    } else if (state == QLatin1String("100004")) {
        outcome.info.ask_id = json.getNumber(text, "data", "id");
    } else if (!refusalsOf(kind).contains(state)) {
        outcome.message += QStringLiteral("php error?");
    }
    return outcome;
}
