#pragma once
// The result page: what passed, what failed, what was not tested, and the
// overall outcome in the device file.

#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include "DevTypes.h"

class StackDetectResult : public QWidget {
    Q_OBJECT
public:
    explicit StackDetectResult(QWidget* parent = nullptr);

    void showResult(ExceptionType e);
    void showNetworkError(int step);
    void showAllOk();
    void saveResult(bool ok);

    struct Row {
        QLabel* picture;
        QLabel* title;
        QLabel* note;
    };
    enum RowIndex { SpeakerRow = 0, MicRow = 1, CameraRow = 2, NetworkRow = 3 };
    QString headline() const { return m_headline->text(); }
    QString pictureStyle() const { return m_picture->styleSheet(); }
    QPushButton* button() const { return m_button; }
    QString rowTitle(int row) const { return m_rows[row].title->text(); }
    // Empty while the note is hidden.
    QString rowNote(int row) const { return m_rows[row].note->isHidden() ? QString() : m_rows[row].note->text(); }

signals:
    void sigNextStack(ExceptionType, StackType);

public slots:
    void onButtonClicked();

private:
    void setPassed(int row);
    void setNotTested(int row, const QString& title);

    QLabel* m_picture;
    QLabel* m_headline;
    QPushButton* m_button;
    Row m_rows[4];
};
