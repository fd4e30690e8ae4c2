#include "MainWindow/HomeWorkTime/HomeWorkPlaceholder.h"

#include <QLabel>
#include <QVBoxLayout>

namespace homework {

QLabel* placeholderLayout(QWidget* page, const QString& heading)
{
    auto* title = new QLabel(heading, page);
    title->setObjectName(QStringLiteral("titleLabel"));
    title->setAlignment(Qt::AlignCenter);
    auto* text = new QLabel(page);
    text->setObjectName(QStringLiteral("placeholderLabel"));
    text->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    text->setWordWrap(true);
    auto* column = new QVBoxLayout(page);
    column->addSpacing(40);
    column->addWidget(title);
    column->addSpacing(20);
    column->addWidget(text);
    column->addStretch();
    return text;
}

} // namespace homework
