#pragma once
// A one-line label whose box is lower than its font's line: a CJK font's
// line is much taller than its glyphs, so a label placed at the glyphs'
// height would cut them. It draws the text by its ink instead, centred in the
// box, and only takes a smaller size where even the ink does not fit.

#include <QLabel>

class FittedLabel : public QLabel {
public:
    using QLabel::QLabel;

    // The font the text is drawn with in the current box.
    QFont fittedFont() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};
