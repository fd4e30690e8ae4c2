#pragma once
// A tiny client of the engine's remote-debugging endpoint on 127.0.0.1: lists the
// pages of a running Pagora and evaluates expressions in them.

#include <QJsonArray>
#include <QString>
#include <QVariant>

class DevTools {
public:
    explicit DevTools(quint16 port) : m_port(port) {}
    quint16 port() const { return m_port; }

    // The engine's list of targets ("/json"); empty while the endpoint is not up.
    QJsonArray targets() const;
    // The page target that shows content (not a blank placeholder); empty when none.
    QString pageSocketUrl() const;
    // Evaluates `expression` in the shown page; an invalid QVariant on failure.
    QVariant evaluate(const QString& expression, int timeoutMs = 5000) const;

    static quint16 freePort();

private:
    quint16 m_port;
};
