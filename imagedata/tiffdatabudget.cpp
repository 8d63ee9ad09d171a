/*
 * Hands out numbered turns to the files of one load, then admits or refuses each frame's bytes
 * against a limit, in turn order. The limit is lowered by working room for the largest frame asked
 * for so far. A thread takes a turn from nextTurn and ends it with reserve or pass. Both block on
 * the condition variable until the current turn reaches theirs, so refusals fall on the last
 * files.
 */
#include "imagedata/tiffdatabudget.h"

#include <QDebug>

// Negative held or perPixel values start as 0.
TiffDataBudget::TiffDataBudget(qint64 limit, qint64 held, qint64 perPixel)
    : limit(limit), perPixel(qMax<qint64>(perPixel, 0)), used(qMax<qint64>(held, 0))
{
}

int TiffDataBudget::nextTurn()
{
    std::lock_guard<std::mutex> lock(mutex);
    return issued++;
}

void TiffDataBudget::waitForTurn(std::unique_lock<std::mutex> &lock, int turn)
{
    turned.wait(lock, [this, turn] { return current >= turn; });
}

bool TiffDataBudget::reserve(int turn, qint64 bytes, const QString &fileName, qint64 pixels)
{
    std::unique_lock<std::mutex> lock(mutex);
    waitForTurn(lock, turn);
    largest = qMax(largest, pixels);
    // Kept is computed in double so the product cannot overflow. For example, limit 1000 MB,
    // perPixel 120 and 4M pixels keep 480 MB, leaving 520 MB of room; a frame then fits when bytes
    // ≤ room − used.
    const double kept = double(perPixel) * double(largest);
    const qint64 room = kept < double(limit) ? limit - qint64(kept) : 0;
    const bool fits = bytes >= 0 && bytes <= room - used;
    if (fits) {
        used += bytes;
    } else {
        const auto mb = [](double b) { return QString::number(b / 1048576, 'f', 1); };
        qDebug().noquote() << QStringLiteral("Image refused: it needs %1 MB and the frames loaded "
                                             "hold %2 MB; the stacks may take %3 MB (what the "
                                             "process may take, %4 MB, less %5 MB kept for the "
                                             "work on them): %6")
                                  .arg(mb(bytes), mb(used), mb(room), mb(limit), mb(qMin(kept, double(limit))),
                                       fileName);
    }
    // The turn only advances from its own value; the waiters are woken after the unlock so they
    // can take the mutex at once.
    if (current == turn)
        current++;
    lock.unlock();
    turned.notify_all();
    return fits;
}

void TiffDataBudget::pass(int turn)
{
    std::unique_lock<std::mutex> lock(mutex);
    waitForTurn(lock, turn);
    if (current == turn)
        current++;
    lock.unlock();
    turned.notify_all();
}
