#pragma once
// The chat page's native object, registered on the web channel as "external":
// it holds the three line templates the page fills, tells the view when the
// page has its channel, and reports picture clicks.

#include <QObject>
#include <QString>

class CtrlHtmlObj : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString msgLHtmlTmpl READ msgLHtmlTmpl WRITE setMsgLHtmlTmpl NOTIFY signalMsgHtml)
    Q_PROPERTY(QString msgRHtmlTmpl READ msgRHtmlTmpl WRITE setMsgRHtmlTmpl NOTIFY signalMsgHtml)
    Q_PROPERTY(QString msgSysHtmlTmpl READ msgSysHtmlTmpl WRITE setMsgSysHtmlTmpl NOTIFY signalMsgHtml)
    Q_PROPERTY(int keptLines READ keptLines CONSTANT)
public:
    // The lines the chat page keeps; the oldest go first. Far more than a
    // lesson's chat shows, few enough that an hour of lines stays quick.
    static constexpr int maxLines = 500;

    // Applies the remote-debugging setting first (it must precede the
    // process's first web page), then loads the three templates.
    explicit CtrlHtmlObj(QObject* parent = nullptr);

    QString msgLHtmlTmpl() const { return m_left; }
    QString msgRHtmlTmpl() const { return m_right; }
    QString msgSysHtmlTmpl() const { return m_system; }
    int keptLines() const { return maxLines; }
    void setMsgLHtmlTmpl(const QString& html);
    void setMsgRHtmlTmpl(const QString& html);
    void setMsgSysHtmlTmpl(const QString& html);

    // The template "<name>.html" of the chat page's resource folder, read up to
    // its first NUL byte as UTF-8; empty when it cannot be read.
    static QString loadHtmlTemplate(const QString& name);

    // The chat view's remote-debugging setting of "config.ini": group
    // "ChatView", "RemoteDebugging" (off unless true) and
    // "RemoteDebuggingPort" (6453 unless set). When on, the engine's
    // debugging port listens on 127.0.0.1 only; when off the environment is
    // left alone.
    static void applyRemoteDebuggingSetting();

signals:
    void signalMsgHtml(QString html);
    void signalImageView(QString image_url);
    // The page has loaded and set `external`: script calls reach it now.
    void signalPageReady();

public slots:
    void console(QString content);
    void showImage(QString image_url);
    // Called by the page once its web channel is up.
    void pageReady();

private:
    void setTemplate(QString& slot, const QString& html);

    QString m_left;
    QString m_right;
    QString m_system;
};
