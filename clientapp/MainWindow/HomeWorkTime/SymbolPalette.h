#pragma once
// The symbol palette of the question details: 49 tiles of symbols that are
// hard to type, each with its Chinese name. A click chooses the tile's symbol;
// the details page appends it to the question text and hides the palette.
// Hovering raises a tile by a drop shadow.

#include <QString>
#include <QWidget>

class QLabel;

class UISymbolItem : public QWidget {
    Q_OBJECT
public:
    UISymbolItem(const QString& symbol, const QString& caption, QWidget* parent = nullptr);

    QString symbol() const { return m_symbol; }
    QString caption() const { return m_caption; }

signals:
    void sigEnterActived();
    void sigLeaveActived();
    void sigClicked(QString symbol);

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    QString m_caption;
    QLabel* m_flagLabel;
    QLabel* m_illustrateLabel;
};

class UISpecialSymbols : public QWidget {
    Q_OBJECT
public:
    explicit UISpecialSymbols(QWidget* parent = nullptr);

    // The tile chosen last rests again; called each time before the palette is shown.
    void resetClickedItem();
    // Offset 0: the resting shadow; 2: the raised one.
    void setShadow(UISymbolItem* item, int offset);

    const QList<UISymbolItem*>& items() const { return m_items; }

signals:
    void sigSpecialSymbol(QString symbol);

public slots:
    void on_item_enter_actived();
    void on_item_leave_actived();

private:
    void connectItem(UISymbolItem* item);

    QList<UISymbolItem*> m_items;
    bool m_clicked = false;
    UISymbolItem* m_clickedItem = nullptr;
};
