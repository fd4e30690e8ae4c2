/*
 * Builds the labels, rows and scroll area that page code puts together. The helpers hand back the
 * part the caller goes on working with: a label to fill, a layout to add to or an inner widget to
 * lay out. centreColumn and scrollPage also install the page's own layout, so a page takes one of
 * the two, once.
 */
#include "MainWindow/HomeWorkTime/HomeWorkWidgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace homework {

QLabel* label(const char* objectName, const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(objectName));
    return l;
}

QLabel* addStepHead(QVBoxLayout* column, QWidget* page, const QString& title, const QString& summary)
{
    auto* titleRow = new QHBoxLayout;
    titleRow->addStretch();
    titleRow->addWidget(label("titleLabel", title, page));
    titleRow->addStretch();

    auto* selected = label("selectedLabel", QObject::tr("已选："), page);
    selected->setFixedWidth(40);
    QLabel* summaryLabel = label("typeLabel", summary, page);
    auto* summaryRow = new QHBoxLayout;
    summaryRow->setContentsMargins(0, 0, 0, 0);
    summaryRow->setSpacing(6);
    summaryRow->addWidget(selected);
    summaryRow->addWidget(summaryLabel);

    column->addLayout(titleRow);
    column->addSpacing(10);
    column->addLayout(summaryRow);
    return summaryLabel;
}

QHBoxLayout* centreColumn(QWidget* page, QVBoxLayout* column)
{
    auto* outer = new QHBoxLayout(page);
    outer->addStretch();
    outer->addLayout(column);
    outer->addStretch();
    return outer;
}

QHBoxLayout* centredRow(QWidget* widget)
{
    // The row has no parent yet; adding it to a layout of the page gives it an owner and puts the
    // widget in its place.
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch();
    row->addWidget(widget);
    row->addStretch();
    return row;
}

QWidget* scrollPage(QWidget* page)
{
    auto* area = new QScrollArea(page);
    area->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area->setFrameShape(QFrame::NoFrame);
    auto* inner = new QWidget(area);
    // The type selector also matches widgets placed inside the inner one, so they turn white too
    // unless their own style says otherwise.
    inner->setStyleSheet(QStringLiteral("QWidget{background-color:#FFFFFF;}"));
    area->setWidget(inner);
    auto* fill = new QVBoxLayout(page);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->setSpacing(0);
    fill->addWidget(area);
    return inner;
}

} // namespace homework
