#pragma once
// The grey "loading" page a page shows while its data is on the way.

#include <QWidget>

class QMovie;

class UILoadPage : public QWidget {
    Q_OBJECT
public:
    explicit UILoadPage(QWidget* parent = nullptr);

    QMovie* movie() const { return m_movie; }

private:
    QMovie* m_movie = nullptr;
};
