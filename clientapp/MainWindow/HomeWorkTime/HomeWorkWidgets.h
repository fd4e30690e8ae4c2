#pragma once
// Pieces the homework pages share: labels named for the style sheet, the
// head of the question steps (pages 2 to 4), centred rows and columns, and
// the white scrolling page of the lists (pages 7 and 9).

#include <QString>

class QHBoxLayout;
class QLabel;
class QVBoxLayout;
class QWidget;

namespace homework {

// A label whose object name is its key in "homework.qss".
QLabel* label(const char* objectName, const QString& text, QWidget* parent);

// Adds the step's title, centred in its own row, 10 px and the row of
// "已选：" and the summary; returns the summary label, which the tab fills.
QLabel* addStepHead(QVBoxLayout* column, QWidget* page, const QString& title, const QString& summary);

// Makes the column the page's content, centred between two stretches;
// returns the page's layout.
QHBoxLayout* centreColumn(QWidget* page, QVBoxLayout* column);

// A row holding the widget centred between two stretches.
QHBoxLayout* centredRow(QWidget* widget);

// Fills the page with a frameless scroll area (scroll bars as needed) and
// returns its white inner widget, which the caller lays out.
QWidget* scrollPage(QWidget* page);

} // namespace homework
