/*
 * Checks that the application's windows and texts fit a small laptop screen. windowsTooLarge shows
 * each top-level window, lets its layout settle and compares its effective size with laptopRoom.
 * cutTexts puts candidate texts into named line edits and labels and compares each text's width at
 * the field's font with the width the field paints into.
 */
#include "windowfit.h"

#include <QApplication>
#include <QFileDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QStyle>
#include <QStyleOptionFrame>

QSize laptopRoom()
{
    return QSize(1366 - 10, 728 - 32);
}

QStringList windowsTooLarge()
{
    const QSize room = laptopRoom();
    QStringList large;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (qobject_cast<QFileDialog *>(w) || qobject_cast<QMenu *>(w) || w->windowType() == Qt::ToolTip
            || w->windowType() == Qt::Desktop)
            continue;
        // Showing the window and processing events first makes layouts and size hints reflect the
        // real widgets before anything is measured.
        w->show();
        QApplication::processEvents();
        if (w->layout() != nullptr)
            w->layout()->activate();
        // Takes the largest of minimum size, minimum size hint and current size in each dimension,
        // so a window that can not shrink, or has already grown too big, is reported.
        const QSize s = w->minimumSize().expandedTo(w->minimumSizeHint()).expandedTo(w->size());
        if (s.width() > room.width() || s.height() > room.height())
            large << QString("%1 (%2): %3 x %4").arg(w->windowTitle(), w->metaObject()->className())
                         .arg(s.width()).arg(s.height());
    }
    return large;
}

// Room for text in a line edit or label, as they paint it.
static int textRoom(QWidget *field)
{
    if (auto *le = qobject_cast<QLineEdit *>(field)) {
        QStyleOptionFrame opt;
        opt.initFrom(le);
        opt.rect = le->rect();
        opt.lineWidth = le->hasFrame() ? le->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, le) : 0;
        const QRect r = le->style()->subElementRect(QStyle::SE_LineEditContents, &opt, le)
                            .marginsRemoved(le->textMargins());
        return r.width() - 2 * 2 - 1; // the line edit's margins and its cursor
    }
    auto *label = qobject_cast<QLabel *>(field);
    // Any other widget type has no room, so any non-empty text on it is reported as cut.
    return label ? label->contentsRect().width() - 2 * label->margin() : 0;
}

QStringList cutTexts(QWidget *window, const QList<QPair<QString, QStringList>> &fields)
{
    QStringList cut;
    for (const auto &f : fields) {
        auto *field = window->findChild<QWidget *>(f.first);
        for (const QString &text : f.second) {
            if (auto *le = qobject_cast<QLineEdit *>(field))
                le->setText(text);
            else if (auto *label = qobject_cast<QLabel *>(field))
                label->setText(text);
            if (field != nullptr && field->window()->layout() != nullptr)
                field->window()->layout()->activate();
            QApplication::processEvents();
            const int need = field ? QFontMetrics(field->font()).horizontalAdvance(text) : 0;
            // A name with no matching child is reported once for each of its texts, with both need
            // and room given as 0.
            if (field == nullptr || need > textRoom(field))
                cut << QString("%1: %2 needs %3 px, has %4").arg(f.first, text).arg(need)
                           .arg(field ? textRoom(field) : 0);
        }
    }
    return cut;
}
