#pragma once
// The white rounded panel several pages are built on.

#include <QWidget>

class UICommon : public QWidget {
    Q_OBJECT
public:
    explicit UICommon(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
