/*
 * Builds a page of one centred heading above a wrapping text, both held near the top by the
 * closing stretch; the text starts empty and the caller fills it through the returned label.
 */
#include "MainWindow/HomeWorkTime/HomeWorkPlaceholder.h"

#include "MainWindow/HomeWorkTime/HomeWorkWidgets.h"

#include <QLabel>
#include <QVBoxLayout>

namespace homework {

QLabel* placeholderLayout(QWidget* page, const QString& heading)
{
    QLabel* title = label("titleLabel", heading, page);
    title->setAlignment(Qt::AlignCenter);
    QLabel* text = label("placeholderLabel", QString(), page);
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
