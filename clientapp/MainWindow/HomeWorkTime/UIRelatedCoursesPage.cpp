/*
 * Fills a grid with one page of course tiles and fetches other pages when the pager asks. Requests
 * leave through m_list, and replies and timeouts come back through the manager it provides; they
 * have an effect only if m_list accepts them. Both the first list and later ones go through
 * setCourseList, which rebuilds the tiles and moves title, page number and pager together. The
 * tiles live in one container that is replaced as a whole.
 */
#include "MainWindow/HomeWorkTime/UIRelatedCoursesPage.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

#include "BusinessLogicLayer/BusinessLogicManager.h"
#include "BusinessLogicLayer/Requests.h"
#include "MainWindow/HomeWorkTime/CFlip.h"
#include "MainWindow/HomeWorkTime/HomeWorkWidgets.h"
#include "MainWindow/HomeWorkTime/ListLifetime.h"
#include "MainWindow/HomeWorkTime/ListRequest.h"
#include "MainWindow/HomeWorkTime/UIVideoCoursesItem.h"
#include "widgets/DialogMessage.h"
#include "log/Logger.h"

namespace {
const int kPerPage = Requests::kListPageSize;
const int kPerRow = 5;
} // namespace

UIRelatedCoursesPage::UIRelatedCoursesPage(QWidget* parent)
    : QWidget(parent)
    , m_gridRow(new QHBoxLayout)
    , m_pager(new CFlip(this))
{
    // m_title is read when a request is made, not now, so further pages are asked for with the
    // title of the latest setCourseList.
    m_list = new homework::ListRequest(
        [this](int page) { return Requests::getRelevantCourses(m_title, page); }, this);
    auto* column = new QVBoxLayout(this);
    column->addLayout(homework::centredRow(homework::label("titleLabel", tr("查看相关课程"), this)));
    column->addSpacing(15);
    // The two stretches leave index 1 between them for the tile container, which setCourseList
    // inserts there and which is thereby centred.
    m_gridRow->addStretch();
    m_gridRow->addStretch();
    column->addLayout(m_gridRow);
    column->addLayout(homework::centredRow(m_pager));
    column->addStretch();
    m_pager->hide();

    connect(m_pager, &CFlip::sigPageChanged, this, &UIRelatedCoursesPage::onPageChosen);
    BusinessLogicManager* logic = m_list->replies();
    connect(logic, &BusinessLogicManager::sigRelevantCourses, this, &UIRelatedCoursesPage::on_view_related_courses);
    connect(logic, &BusinessLogicManager::sigTimeout, this, &UIRelatedCoursesPage::on_timeout_request);
}

// Tiles get the visits only when setCourseList creates them; those already on the page keep what
// they were given.
void UIRelatedCoursesPage::setVisits(const homework::Visits& visits)
{
    m_visits = visits;
    m_list->setVisits(visits);
}

QList<UIVideoCoursesItem*> UIRelatedCoursesPage::tiles() const
{
    if (!m_container)
        return {};
    return m_container->findChildren<UIVideoCoursesItem*>(QString(), Qt::FindDirectChildrenOnly);
}

// Also called with m_title itself as the title, when a further page arrives; the assignment then
// changes nothing. The old tiles must go before m_container is set anew, or nothing would point to
// them for removal.
void UIRelatedCoursesPage::setCourseList(int page, RelatedVideoList& list, QString& title)
{
    m_title = title;
    clearCourses();
    m_container = new QWidget;
    m_container->setFixedWidth(1275);
    homework::markRetirable(m_container);
    // Tiles pack to the left of the row.
    auto* holder = new QHBoxLayout(m_container);
    holder->setContentsMargins(0, 0, 0, 0);
    m_grid = new QGridLayout;
    m_grid->setSpacing(20);
    m_grid->setContentsMargins(0, 0, 0, 0);
    holder->addLayout(m_grid);
    holder->addStretch();
    m_gridRow->insertWidget(1, m_container);

    // The pager follows the courses it stands under.
    const int total = list.list_total.toInt();
    m_currentPage = page;
    m_pageCount = CFlip::pagesFor(total, kPerPage);
    // A single page needs no pager: with ten to a page, a total of 10 hides it and 11 shows it. A
    // total that is no number counts as 0 and hides it too.
    m_pager->setHidden(total <= kPerPage);
    m_pager->setPage(m_pageCount, page);

    // One page of tiles, whatever the reply holds beyond it.
    const int shown = int(std::min<std::size_t>(list.data_list.size(), kPerPage));
    for (int cell = 0; cell < shown; ++cell) {
        RelatedVideoItem& course = list.data_list[cell];
        auto* tile = new UIVideoCoursesItem(course.title, course.photo, course.videourl, m_container);
        tile->setVisits(m_visits);
        connect(tile, &UIVideoCoursesItem::sigVideoCoursePage, this, &UIRelatedCoursesPage::on_videoCourse_info);
        // Row by row, five to a row: cell 7 lands in row 1, column 2, both counted from 0.
        m_grid->addWidget(tile, cell / kPerRow, cell % kPerRow);
    }
}

void UIRelatedCoursesPage::clearCourses()
{
    // A tile may be running the player's cover below us: freed once it has returned.
    homework::retire(m_container);
    // The retired container may live on for a while, so the pointer is cleared by hand and tiles()
    // is empty at once. The grid goes with its container, and setPlayIcon finds no tile until
    // another is clicked.
    m_container.clear();
    m_grid = nullptr;
    m_currentTile.clear();
}

// ---- Further pages ----------------------------------------------------------------

void UIRelatedCoursesPage::onPageChosen(int page)
{
    // The pager moved itself; it waits for that page's courses instead.
    m_pager->setPage(m_pageCount, m_currentPage);
    LOG_INFO(L"get_similar_courses_list: begin");
    m_list->request(page);
}

void UIRelatedCoursesPage::viewRelatedCourses()
{
    LOG_INFO(L"get_similar_courses_list: begin");
    m_list->request(m_currentPage);
}

void UIRelatedCoursesPage::resetPagerOnLoad()
{
    m_list->forget();
}

void UIRelatedCoursesPage::on_view_related_courses(bool ok, QString, QString message, QString,
                                                   RelatedVideoList& vecVideoList, int)
{
    // A reply that is not accepted is dropped without a message. An accepted failure shows its
    // message and leaves the present tiles in place.
    if (!m_list->accept())
        return;
    if (ok)
        setCourseList(m_list->page(), vecVideoList, m_title);
    else
        DialogMessage::showMessage(message, DialogMessage::OkButton);
}

void UIRelatedCoursesPage::on_timeout_request()
{
    if (m_list->acceptTimeout())
        DialogMessage::showMessage(tr("请求超时，请稍后重试！"), DialogMessage::OkButton);
}

// ---- Videos ---------------------------------------------------------------------------

void UIRelatedCoursesPage::on_videoCourse_info(QString& title, VideoUrlList& urlList)
{
    // sender() names the tile only while its signal is being delivered, so this must stay a slot
    // connected to the tiles. The tile is stored before the emit, because a listener may call
    // setPlayIcon before the emit returns.
    m_currentTile = qobject_cast<UIVideoCoursesItem*>(sender());
    emit sigVideoCoursePage(title, urlList);
}

void UIRelatedCoursesPage::setPlayIcon(bool play)
{
    if (m_currentTile)
        m_currentTile->setPlayIcon(play);
}
