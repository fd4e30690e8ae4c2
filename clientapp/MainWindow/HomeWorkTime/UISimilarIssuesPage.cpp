/*
 * Shows one page of similar questions at a time and asks for others through a ListRequest. A list
 * enters by loadingData, which swaps the container of entries and sets the pager. A pager click or
 * viewSimilarIssues sends a request; its reply is checked in on_view_similar_issues and leaves as
 * a signal, and the list shown changes only with the next loadingData call. Signals of the entries
 * are passed on, while the page remembers the opened ids and the last video tile.
 */
#include "MainWindow/HomeWorkTime/UISimilarIssuesPage.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

#include "BusinessLogicLayer/BusinessLogicManager.h"
#include "BusinessLogicLayer/Requests.h"
#include "MainWindow/HomeWorkTime/CFlip.h"
#include "MainWindow/HomeWorkTime/HomeWorkWidgets.h"
#include "MainWindow/HomeWorkTime/IssueAnswersItem.h"
#include "MainWindow/HomeWorkTime/ListLifetime.h"
#include "MainWindow/HomeWorkTime/ListRequest.h"
#include "MainWindow/HomeWorkTime/UIVideoCoursesItem.h"
#include "widgets/DialogMessage.h"
#include "log/Logger.h"

UISimilarIssuesPage::UISimilarIssuesPage(QWidget* parent)
    : QWidget(parent)
    , m_pager(new CFlip(this))
    , m_listSlot(new QVBoxLayout)
{
    // m_askId is read when a request is built, not here, so further pages are asked for the
    // question that loadingData stored last.
    m_list = new homework::ListRequest(
        [this](int page) { return Requests::getSimilarIssues(int(m_askId), page); }, this);
    QWidget* inner = homework::scrollPage(this);

    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(homework::centredRow(homework::label("titleLabel", tr("相似问题与答案"), inner)));
    column->addSpacing(30);
    m_listSlot->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_listSlot);
    column->addSpacing(15);
    column->addLayout(homework::centredRow(m_pager));
    column->addSpacing(15);
    column->addStretch();
    homework::centreColumn(inner, column);
    // Nothing is listed yet; loadingData decides from the page count whether the pager appears.
    m_pager->hide();

    connect(m_pager, &CFlip::sigPageChanged, this, &UISimilarIssuesPage::onPageChosen);
    BusinessLogicManager* logic = m_list->replies();
    connect(logic, &BusinessLogicManager::sigSimilarIssues, this, &UISimilarIssuesPage::on_view_similar_issues);
    connect(logic, &BusinessLogicManager::sigTimeout, this, &UISimilarIssuesPage::on_request_timeout);
}

// Entries get the counter only as addEntry builds them, so set it before loading the list that
// needs it.
void UISimilarIssuesPage::setVisits(const homework::Visits& visits)
{
    m_visits = visits;
    m_list->setVisits(visits);
}

QList<IssueAnswersItem*> UISimilarIssuesPage::entries() const
{
    if (!m_container)
        return {};
    return m_container->findChildren<IssueAnswersItem*>(QString(), Qt::FindDirectChildrenOnly);
}

void UISimilarIssuesPage::loadingData(int page, IssAllData& data, const int& askId)
{
    // An id of 0 leaves the question as it is. on_view_similar_issues sends 0 with its lists, so
    // after a first list for question 42 the page goes on asking for 42.
    if (askId != 0)
        m_askId = askId;
    // Freed once no handler of its entries runs: one may have opened a box.
    homework::retire(m_container);
    m_container = new QWidget;
    m_container->setStyleSheet(QStringLiteral("QWidget{background-color:#FFFFFF;}"));
    homework::markRetirable(m_container);
    auto* entries = new QVBoxLayout(m_container);
    entries->setContentsMargins(0, 10, 0, 0);
    entries->setSpacing(0);
    m_listSlot->addWidget(m_container);

    // The pager follows the list it stands under.
    m_currentPage = page;
    // A reply with num 0 still gives the pager 1 page, and it stays hidden; with num 2 it appears.
    m_pageCount = qMax(1, data.num);
    m_pager->setHidden(data.num <= 1);
    m_pager->setPage(m_pageCount, page);

    // One page of entries, whatever the reply holds beyond it.
    const std::size_t shown = std::min<std::size_t>(data.data.size(), Requests::kListPageSize);
    for (std::size_t i = 0; i < shown; ++i)
        addEntry(data.data[i]);
}

void UISimilarIssuesPage::addEntry(const SimilarIssueItem& item)
{
    auto* entry = new IssueAnswersItem(item, m_container);
    entry->setVisits(m_visits);
    entry->setOpened(m_viewed.contains(item.id));
    // The item refers into the reply, which may be gone when the entry is clicked, so the handler
    // keeps a copy of the id.
    const int id = item.id;
    connect(entry, &IssueAnswersItem::sigClickedIssue, this, [this, id](IssueDetailData& detail) {
        LOG_INFO(L"UISimilarIssuesPage， onIssue");
        m_viewed.append(id);
        emit sigToIssueDetailPage(detail);
    });
    connect(entry, &IssueAnswersItem::sigVideoSimilarPage, this, &UISimilarIssuesPage::on_VideoSimilarPage_clicked);
    // The cast relies on loadingData having given the container a QVBoxLayout.
    auto* entries = static_cast<QVBoxLayout*>(m_container->layout());
    entries->addWidget(entry, 0, Qt::AlignHCenter);
    entries->addSpacing(10);
}

// ---- Further pages ----------------------------------------------------------------

void UISimilarIssuesPage::onPageChosen(int page)
{
    // The pager moved itself; it waits for that page's list instead.
    m_pager->setPage(m_pageCount, m_currentPage);
    LOG_INFO(L"requestIssuesList: begin");
    m_list->request(page);
}

void UISimilarIssuesPage::viewSimilarIssues()
{
    LOG_INFO(L"requestIssuesList: begin");
    m_list->request(m_currentPage);
}

void UISimilarIssuesPage::resetPagerOnLoad()
{
    m_list->forget();
}

void UISimilarIssuesPage::on_view_similar_issues(bool ok, QString, QString message, IssAllData& data, int)
{
    // A reply that m_list turns down shows neither a list nor an error box.
    if (!m_list->accept())
        return;
    if (ok)
        emit sigViewSimilarIssues(m_list->page(), data, 0);
    else
        DialogMessage::showMessage(message, DialogMessage::OkButton);
}

void UISimilarIssuesPage::on_request_timeout()
{
    if (m_list->acceptTimeout())
        DialogMessage::showMessage(tr("请求超时，请稍后重试！"), DialogMessage::OkButton);
}

// ---- Answer videos ------------------------------------------------------------------

void UISimilarIssuesPage::clearViewed()
{
    m_viewed.clear();
}

void UISimilarIssuesPage::on_VideoSimilarPage_clicked(UIVideoCoursesItem* curVideoItem, QString& title, QString& url)
{
    m_currentTile = curVideoItem;
    emit sigVideoSimilarPage(title, url);
}

void UISimilarIssuesPage::setPlayIcon(bool play)
{
    // The pointer turns null when the tile is deleted with its list, so a player that ends later
    // changes nothing.
    if (m_currentTile)
        m_currentTile->setPlayIcon(play);
}
