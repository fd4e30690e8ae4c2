#pragma once
// The chat of a live room: a local page in a web view. Each line goes to the
// page as a small JSON object that the page's script fills into a template;
// a click on a picture comes back as signalImageView.
//
// Lines handed in before the page and its web channel are up (also after a
// reload) wait and are shown in order once they are. The page keeps the
// newest CtrlHtmlObj::maxLines lines, and so does the wait.

#include <QStringList>
#include <QWebEngineView>

class CtrlHtmlObj;
class CtrlWebPage;
class QWebChannel;

class CtrlWebView : public QWebEngineView {
    Q_OBJECT
public:
    explicit CtrlWebView(QWidget* parent = nullptr);

    // One chat line. `html` is the rich-text HTML of the body as a QTextEdit
    // writes it: each "span" is one line of page markup, already escaped (or
    // the picture element of a picture message). `own` lines show on the right.
    void appendMsg(bool teacher, const QString& clientType, bool vip, bool own, const QString& name,
                   const QString& html);
    // One system line: the caption in red, the text in grey; both escaped here.
    void appendSysMsg(const QString& caption, const QString& text);
    // Empties the page.
    void clearMsg();
    // Loads the page afresh: all lines go, and lines handed in meanwhile wait
    // for the new page.
    void reload();

    // The picture element of a picture message: 100 x 60, clickable, its
    // picture asked of the client (ChatPictures), with the address escaped
    // for its attribute.
    static QString pictureElement(const QString& address);
    // `text` without the characters no XML document may hold (controls but
    // tab and line ends, U+FFFE, U+FFFF, surrogates out of a pair): a body
    // goes through an XML parse, which one of them fails whole.
    static QString xmlCharactersOnly(const QString& text);
    // Why the web engine cannot start in this process, or an empty text when
    // it can. The engine ends the whole process when its sandbox cannot run,
    // so no view may be made before this is asked.
    static QString engineRefusal();

    bool isPageReady() const { return m_ready; }
    CtrlHtmlObj* htmlObject() const { return m_htmlObj; }

signals:
    void signalImageView(QString image_url);
    // The page is up and every waiting line has been handed to it.
    void signalPageReady();

private:
    void run(const QString& script);
    void sendWaiting();
    void onPageReady();

    CtrlHtmlObj* m_htmlObj;
    CtrlWebPage* m_page;
    QWebChannel* m_channel;
    // Lines not yet handed to the page, and whether it is to be emptied first.
    QStringList m_waiting;
    bool m_clearFirst = false;
    bool m_ready = false;
    // A batch is on its way; its answer sends what came meanwhile.
    bool m_sending = false;
    // Counts the page's loads, so that an answer from a page gone is ignored.
    int m_pageLoads = 0;
};
