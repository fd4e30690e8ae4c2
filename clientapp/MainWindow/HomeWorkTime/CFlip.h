#pragma once
// The pager under the similar-questions list and the related-courses grid:
// the first and the last page, up to three pages around the current one, an
// ellipsis where pages are left out, back and forward arrows and a box to
// type a page into. It holds no list of its own: its page tells it the page
// count and the current page, and it reports the page the student chose with
// sigPageChanged once it has redrawn itself for it.

#include <QWidget>

class QLineEdit;
class QPushButton;

class CFlip : public QWidget {
    Q_OBJECT
public:
    explicit CFlip(QWidget* parent = nullptr);

    // Shows page `current` of `count`; -1 (and no change) when either is out of range.
    int setPage(int count, int current);
    // The pages that `total` entries fill, `perPage` to a page; at least 1.
    static int pagesFor(int total, int perPage);

    int pageCount() const { return m_count; }
    int currentPage() const { return m_current; }
    // 1 first-page button, 2 left, 3 centre, 4 right, 5 last-page button.
    int highlighted() const { return m_highlighted; }
    // The buttons shown between the arrows, left to right: numbers, "..." for an ellipsis.
    QStringList shownButtons() const;

    QPushButton* backArrow() const { return m_prev; }
    QPushButton* forwardArrow() const { return m_next; }
    QPushButton* firstButton() const { return m_first; }
    QPushButton* leftDots() const { return m_preDots; }
    QPushButton* leftButton() const { return m_left; }
    QPushButton* centreButton() const { return m_centre; }
    QPushButton* rightButton() const { return m_right; }
    QPushButton* rightDots() const { return m_nextDots; }
    QPushButton* lastButton() const { return m_last; }
    QLineEdit* pageBox() const { return m_box; }
    QPushButton* confirmButton() const { return m_sure; }

signals:
    void sigPageChanged(int iPageNo);

public slots:
    void slot_GotoPrePageBtn_clicked();
    void slot_FirstPageBtn_clicked();
    void slot_PreDotBtn_clicked();
    void slot_PrePageBtn_clicked();
    void slot_CurPageBtn_clicked();
    void slot_NextPageBtn_clicked();
    void slot_NextDotBtn_clicked();
    void slot_LastPageBtn_clicked();
    void slot_GotoNextPageBtn_clicked();
    void slot_SureBtn_clicked();
    void slot_lineEdit_returnPressed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPushButton* addButton(const QString& text, int width, void (CFlip::*slot)());
    void go(qint64 page);
    void goTyped();
    void placeMiddle();
    void hideByCount();
    void highlight();

    int m_count = 1;
    int m_current = 1;
    int m_leftNo = 0;
    int m_centreNo = 1;
    int m_rightNo = 2;
    int m_highlighted = 1;

    QPushButton* m_prev = nullptr;
    QPushButton* m_first = nullptr;
    QPushButton* m_preDots = nullptr;
    QPushButton* m_left = nullptr;
    QPushButton* m_centre = nullptr;
    QPushButton* m_right = nullptr;
    QPushButton* m_nextDots = nullptr;
    QPushButton* m_last = nullptr;
    QPushButton* m_next = nullptr;
    QLineEdit* m_box = nullptr;
    QPushButton* m_sure = nullptr;
};
