#ifndef NOTELABEL_H
#define NOTELABEL_H

#include <QLabel>

// A word-wrapped label that asks its layout for the height its text takes
// at the width it was given, and for no height for each width: a layout that
// asks one makes the scroll area around it size the contents by their
// preferred heights, so that it scrolls where their smallest would fit.
class NoteLabel : public QLabel
{
    Q_OBJECT

public:
    using QLabel::QLabel;

    bool hasHeightForWidth() const override { return false; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
};

#endif
