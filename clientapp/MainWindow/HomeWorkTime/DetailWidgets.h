#pragma once
// The pieces of a similar question's detail: a picture label that opens its
// saved file in the picture viewer when pressed, and the dotted rule between
// the question and its answers.

#include <QLabel>
#include <QWidget>

class ShowPicture : public QLabel {
    Q_OBJECT
public:
    explicit ShowPicture(QWidget* parent = nullptr);

    // The file the label shows; empty until its picture has arrived.
    void setPath(const QString& path) { m_path = path; }
    QString path() const { return m_path; }

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    QString m_path;
};

class DotLine : public QWidget {
    Q_OBJECT
public:
    explicit DotLine(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
