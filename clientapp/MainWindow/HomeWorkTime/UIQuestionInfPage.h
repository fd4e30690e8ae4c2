#pragma once
// Page 6 of the homework tab: the student's pending question, read-only: its
// title, its text, its picture (230 px wide; a double click opens it in the
// picture viewer) and when it was asked. A download that is no picture is
// removed again.

#include <QWidget>

#include "BusinessLogicLayer/Records.h"

class FileTransfer;
class QLabel;
namespace outsidepicture {
class Loader;
}
class QTextEdit;

class UIQuestionInfPage : public QWidget {
    Q_OBJECT
public:
    explicit UIQuestionInfPage(QWidget* parent = nullptr);

    void setQuestion(ViewQuestionInf question);

    QLabel* titleLabel() const { return m_title; }
    QTextEdit* contentEdit() const { return m_content; }
    QLabel* imageLabel() const { return m_image; }
    QLabel* dateLabel() const { return m_date; }
    QString picturePath() const { return m_picturePath; }

public slots:
    void on_img_download_finished(bool _bsuccess, QString _content);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* m_title;
    QTextEdit* m_content;
    QLabel* m_image;
    QLabel* m_date;
    QString m_picturePath;
    FileTransfer* m_transfer;
    outsidepicture::Loader* m_picture;
};
