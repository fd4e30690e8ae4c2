#include "MainWindow/HomeWorkTime/HomeWorkWidgets.h"

#include <QHBoxLayout>
#include <QLabel>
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

} // namespace homework
