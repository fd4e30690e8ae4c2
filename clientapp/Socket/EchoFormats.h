#pragma once
// Records built from the echo server's frames.

#include <QMetaType>
#include <QString>

// A tutor's invitation to a homework-help room.
struct CoachFormat {
    QString type = QStringLiteral("msg_coach");
    QString fromId;
    QString fromName;
    QString stream;
    QString roomKey;
    QString questionId;
    QString status;
};

// One of the user's questions has been answered.
struct AnsweredFormat {
    QString type = QStringLiteral("msg_coach");
    QString fromId;
    QString fromName;
    QString question;
    QString questionId;
    QString questionTitle;
};

// A chat message of a room's group.
struct MessageFormat {
    QString clientType;
    QString type = QStringLiteral("msg_message");
    QString fromId;
    QString fromName;
    QString value;
    QString description;
    bool fromTeacher = false;
    bool isVip = false;
    bool fromSelf = false;
};

Q_DECLARE_METATYPE(CoachFormat)
Q_DECLARE_METATYPE(AnsweredFormat)
Q_DECLARE_METATYPE(MessageFormat)

namespace echo {
// Splits "id@name" at its first "@"; without "@" both parts are the whole text.
void splitSender(const QString& from, QString& id, QString& name);
// The room key hidden in an invitation's coach text: before the first "@",
// trimmed, then the last path segment without its extension.
QString roomKeyFromCoach(const QString& coach);
} // namespace echo
