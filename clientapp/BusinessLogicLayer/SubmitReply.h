#pragma once
// The reply to a question submission, read one way whether the question went
// out as a form (the request pipeline) or as a multipart post with its photo
// (FileTransfer).

#include <QByteArray>
#include <QString>

#include "BusinessLogicLayer/Records.h"

enum class SubmitKind { Text, Video };

struct SubmitOutcome {
    bool ok = false;
    QString message;
    SubmitQuestionInf info;
};

// State "0" is the submitted question. "100004" means the service holds a
// question with this content already: not ok, with that question's id. The
// kind's known refusals give their message; any other state (or a reply that
// is no JSON) adds "php error?".
SubmitOutcome readSubmitReply(const QByteArray& body, SubmitKind kind);
