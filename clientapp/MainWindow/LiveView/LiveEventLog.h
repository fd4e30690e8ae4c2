#pragma once
// The log line of a live-layer event as it arrives on the layer's thread:
// "receive sdk event: target: <target>, event:<id>" and " key=value" per parameter.

void logLiveEvent(const char* target, int eventId, int paramCount, const char** keys, const char** values);
