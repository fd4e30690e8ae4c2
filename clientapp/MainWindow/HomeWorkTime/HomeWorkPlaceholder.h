#pragma once
// The plain look of the homework pages that are still placeholders (pages 6
// to 9 and the wait page): a heading and one text below it.

#include <QString>

class QLabel;
class QWidget;

namespace homework {

// Lays out the heading and returns the label for the page's text.
QLabel* placeholderLayout(QWidget* page, const QString& heading);

} // namespace homework
