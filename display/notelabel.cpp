/*
 * Gives a word-wrapped label a size hint whose height fits its text at its current width, and asks
 * its layout again whenever a resize changes that width.
 */
#include "display/notelabel.h"

#include <QResizeEvent>

QSize NoteLabel::sizeHint() const
{
    QSize s = QLabel::sizeHint();
    if (wordWrap())
        s.setHeight(heightForWidth(width()));
    return s;
}

QSize NoteLabel::minimumSizeHint() const
{
    QSize s = QLabel::minimumSizeHint();
    if (wordWrap())
        s.setHeight(heightForWidth(width()));
    return s;
}

void NoteLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    // Another width may take another number of lines.
    if (wordWrap() && event->size().width() != event->oldSize().width())
        updateGeometry();
}
