#pragma once
// Remote log posts ("api_log" to the main web host's "/api/log.php") that the
// rooms and the main window send through their own Bridge, and the synchronous
// page fetch that finds the computer's public address for the push-stream log.

#include <QString>

#include "BusinessLogicLayer/NetMessage.h"

namespace Utils {

// The general debug log ("filename=global_debug").
void apiLogDebug(NetMessage& msg, QString msg_type, QString studio_type, QString to, QString channel,
                 QString question_id, QString phone);
// The push-stream log ("filename=push_stream"); fetches the public-address page first.
void apiLogPushStream(NetMessage& msg, QString state, QString roomId, QString groupId, QString cameraPlayFlow,
                      QString highshotPlayFlow, QString cameraPushFlow, QString teacherUserId,
                      QString teacherUserName);

// "null" for an empty text, else the text.
QString valueOrNull(const QString& value);

// GETs the page on a manager of its own, waiting in a local event loop (the GUI
// keeps running) at most timeoutMs; the body decoded from GBK, or empty on failure.
QString httpGetSync(const QString& url, int timeoutMs = 3000);

// The public address of the lookup page ("0.0.0.0" when it has none) and, into
// location, the last two characters of its location text.
QString parseIpLocation(const QString& page, QString* location);

} // namespace Utils
