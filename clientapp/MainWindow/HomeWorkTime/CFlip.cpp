/*
 * Keeps a row of page buttons in step with a page count and a current page. The slots work out a
 * target page and hand it to go(), which drops targets out of range, redraws through setPage() and
 * then emits sigPageChanged. setPage() itself emits nothing, so the owner can call it from its own
 * handler without a loop. Each redraw runs in a fixed order: the middle numbers are placed first,
 * since the labels, the hiding and the highlight are all worked out from them or from the count.
 */
#include "MainWindow/HomeWorkTime/CFlip.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLineEdit>
#include <QPushButton>

namespace {

const char* const kPagerStyle =
    "QLineEdit{border:1px solid #E7EBEE;border-radius:5px;background-color:#E7EBEE;margin:1px;}"
    "QPushButton{border-radius:5px;background-color:#E7EBEE;}"
    "QPushButton:hover{background-color:#3498DB;}";
const char* const kHighlighted = "QPushButton{ background-color:#3498DB; }";
// The hover rule is repeated here because a button's own style sheet overrides the one inherited
// from the pager.
const char* const kPlain = "QPushButton{ background-color:#E7EBEE; }QPushButton::hover{ background-color:#3498DB; }";

} // namespace

CFlip::CFlip(QWidget* parent)
    : QWidget(parent)
{
    setStyleSheet(QLatin1String(kPagerStyle));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(1, 1, 1, 1);
    row->addStretch();

    // The order of these calls is the order on screen, as addButton() appends to the layout; the
    // row must therefore exist already.
    m_prev = addButton(QString(), 38, &CFlip::slot_GotoPrePageBtn_clicked);
    m_prev->setIcon(QIcon(QStringLiteral(":/mianwindow_tutor/pre_page")));
    m_first = addButton(QStringLiteral("1"), 48, &CFlip::slot_FirstPageBtn_clicked);
    m_preDots = addButton(QStringLiteral("..."), 38, &CFlip::slot_PreDotBtn_clicked);
    m_left = addButton(QStringLiteral("1"), 38, &CFlip::slot_PrePageBtn_clicked);
    m_centre = addButton(QStringLiteral("1"), 38, &CFlip::slot_CurPageBtn_clicked);
    m_right = addButton(QStringLiteral("1"), 38, &CFlip::slot_NextPageBtn_clicked);
    m_nextDots = addButton(QStringLiteral("..."), 38, &CFlip::slot_NextDotBtn_clicked);
    m_last = addButton(QStringLiteral("1"), 48, &CFlip::slot_LastPageBtn_clicked);
    m_next = addButton(QString(), 38, &CFlip::slot_GotoNextPageBtn_clicked);
    m_next->setIcon(QIcon(QStringLiteral(":/mianwindow_tutor/next_page")));

    m_box = new QLineEdit(QStringLiteral("1"), this);
    m_box->setFixedSize(38, 38);
    m_box->setAlignment(Qt::AlignCenter);
    m_box->setValidator(new QIntValidator(1, 100, m_box));
    m_box->setContextMenuPolicy(Qt::NoContextMenu);
    connect(m_box, &QLineEdit::returnPressed, this, &CFlip::slot_lineEdit_returnPressed);
    row->addWidget(m_box);
    m_sure = addButton(tr("确定"), 38, &CFlip::slot_SureBtn_clicked);

    // Until the first setPage only "1" is offered.
    for (QPushButton* b : {m_first, m_left, m_right, m_last})
        b->hide();
}

QPushButton* CFlip::addButton(const QString& text, int width, void (CFlip::*slot)())
{
    auto* button = new QPushButton(text, this);
    button->setFixedSize(width, 38);
    // Without focus on click, the buttons leave the keyboard with the page box.
    button->setFocusPolicy(Qt::NoFocus);
    button->installEventFilter(this);
    connect(button, &QPushButton::clicked, this, slot);
    layout()->addWidget(button);
    return button;
}

int CFlip::setPage(int count, int current)
{
    // Checked before anything is stored, so a refused call leaves the old page on show.
    if (count < 1 || current < 1 || count < current)
        return -1;
    m_count = count;
    m_current = current;
    placeMiddle();

    // Everything is shown again first, because the steps below only hide and would otherwise keep
    // what an earlier, smaller count had hidden.
    for (QPushButton* b : {m_prev, m_first, m_preDots, m_left, m_centre, m_right, m_nextDots, m_last, m_next})
        b->show();
    m_box->setText(QString::number(current));
    m_first->setText(QStringLiteral("1"));
    m_left->setText(QString::number(m_leftNo));
    m_centre->setText(QString::number(m_centreNo));
    m_right->setText(QString::number(m_rightNo));
    m_last->setText(QString::number(count));

    hideByCount();
    // With 10 pages, page 3 gives 1 2 3 4 ... 10, page 5 gives 1 ... 4 5 6 ... 10 and page 8 gives
    // 1 ... 7 8 9 10.
    if (current <= 3)
        m_preDots->hide();
    else if (current >= count - 2)
        m_nextDots->hide();
    highlight();
    return 0;
}

int CFlip::pagesFor(int total, int perPage)
{
    // Rounded up without adding to the total, which may be the largest int.
    return qMax(1, total / perPage + (total % perPage > 0 ? 1 : 0));
}

// The three middle numbers around the current page. The right one may pass
// the last page by two before it is moved back, so it is worked out in 64
// bits: next to the largest page count it would not fit an int.
void CFlip::placeMiddle()
{
    qint64 left = m_current - 1;
    qint64 centre = m_current;
    qint64 right = qint64(m_current) + 1;
    if (m_current <= 2) {
        left = 2;
        centre = 3;
        right = 4;
    }
    // The last page has its own button, so the middle three stop short of it: of 10 pages, page 9
    // turns 8 9 10 into 7 8 9, and page 10 turns 9 10 11 into the same.
    if (right == m_count) {
        --left;
        --centre;
        --right;
    } else if (right == qint64(m_count) + 1) {
        // With 3 pages the numbers 2 3 4 become 1 2 3; moving all by two would give 0 1 2 and lose
        // page 3.
        if (centre == 3 && m_count == 3) {
            --left;
            --right;
            centre = 2;
        } else {
            left -= 2;
            centre -= 2;
            right -= 2;
        }
    }
    m_leftNo = int(left);
    m_centreNo = int(centre);
    m_rightNo = int(right);
}

void CFlip::hideByCount()
{
    // Small counts reuse the middle buttons: page 2 of 2 is the left one, pages 2 and 3 of 3 are
    // the centre and right ones.
    switch (m_count) {
    case 1:
        for (QPushButton* b : {m_left, m_centre, m_right, m_last})
            b->hide();
        break;
    case 2:
        for (QPushButton* b : {m_centre, m_right, m_last})
            b->hide();
        break;
    case 3:
        m_left->hide();
        m_last->hide();
        break;
    case 4:
        m_left->hide();
        break;
    default:
        break;
    }
    if (m_count <= 5) {
        m_preDots->hide();
        m_nextDots->hide();
    }
}

void CFlip::highlight()
{
    // Page 1 is tested first because with 3 or 4 pages the hidden left button also carries number
    // 1.
    if (m_current == 1)
        m_highlighted = 1;
    else if (m_current == m_leftNo)
        m_highlighted = 2;
    else if (m_current == m_centreNo)
        m_highlighted = 3;
    else if (m_current == m_rightNo)
        m_highlighted = 4;
    else if (m_current == m_count)
        m_highlighted = 5;
    else
        m_highlighted = m_current % 5 == 0 ? 5 : m_current % 5;
    QPushButton* const buttons[] = {m_first, m_left, m_centre, m_right, m_last};
    for (int i = 0; i < 5; ++i)
        buttons[i]->setStyleSheet(QLatin1String(i + 1 == m_highlighted ? kHighlighted : kPlain));
}

QStringList CFlip::shownButtons() const
{
    QStringList shown;
    for (QPushButton* b : {m_first, m_preDots, m_left, m_centre, m_right, m_nextDots, m_last}) {
        // isHidden() reflects explicit hiding only, so the answer holds even while the pager's
        // window is not on screen.
        if (!b->isHidden())
            shown << b->text();
    }
    return shown;
}

// Pages are reckoned in 64 bits: one past the largest page count is no int.
void CFlip::go(qint64 page)
{
    if (page < 1 || page > m_count)
        return;
    // The redraw comes before the signal, so a receiver already reads the new currentPage().
    if (setPage(m_count, int(page)) == 0)
        emit sigPageChanged(int(page));
}

void CFlip::goTyped()
{
    bool ok = false;
    int page = m_box->text().toInt(&ok);
    // Text that is no number becomes page 0, which go() ignores; a number past the end is cut to
    // the last page.
    if (!ok)
        page = 0;
    go(qMin(page, m_count));
}

void CFlip::slot_GotoPrePageBtn_clicked() { go(m_current - 1); }
void CFlip::slot_FirstPageBtn_clicked() { go(1); }
void CFlip::slot_PreDotBtn_clicked() { go(m_current - 2); }
void CFlip::slot_PrePageBtn_clicked() { go(m_centreNo - 1); }
void CFlip::slot_CurPageBtn_clicked() { go(m_centreNo); }
void CFlip::slot_NextPageBtn_clicked() { go(qint64(m_centreNo) + 1); }
void CFlip::slot_NextDotBtn_clicked() { go(qint64(m_current) + 2); }
void CFlip::slot_LastPageBtn_clicked() { go(m_count); }
void CFlip::slot_GotoNextPageBtn_clicked() { go(qint64(m_current) + 1); }
void CFlip::slot_SureBtn_clicked() { goTyped(); }
void CFlip::slot_lineEdit_returnPressed() { goTyped(); }

bool CFlip::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Enter && qobject_cast<QPushButton*>(watched))
        setCursor(Qt::PointingHandCursor);
    return QWidget::eventFilter(watched, event);
}
