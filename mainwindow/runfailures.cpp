/*
 * Records why boxes of one area run gave no result, counting each reason and each part bit, and
 * which maps the run or a refusal left without data. start() resets everything, add() is called
 * per failed box, and summary() and reasonFor() turn the record into text, with a stacks refusal
 * taking precedence over the run's own reasons until it is dropped.
 */
#include "mainwindow/runfailures.h"

#include <QByteArray>
#include <algorithm>
#include <iterator>

void RunFailures::start(int boxes)
{
    reasons.clear();
    emptiedMaps.clear();
    refusal.clear();
    // A new run also clears any standing stacks refusal, so its own reasons show.
    dropStacksRefusal();
    total = boxes;
    count = 0;
    std::fill(std::begin(partCounts), std::end(partCounts), 0);
}

void RunFailures::add(const NoResult &why)
{
    count++;
    for (int bit = 0; bit < Parts; bit++) {
        // Zero parts means the whole result is missing, so every bit counts; parts 0b101 counts
        // bits 0 and 2 only.
        if (why.parts == 0 || (why.parts & (1u << bit)))
            partCounts[bit]++;
    }
    for (Reason &r : reasons) {
        // Reasons are compared by content, not pointer, so equal literals merge into one count.
        if (qstrcmp(r.text, why.reason) == 0 && qstrcmp(r.context, why.context) == 0) {
            r.count++;
            return;
        }
    }
    reasons.append({why.context, why.reason, 1});
}

bool RunFailures::failedEverywhere(int bit) const
{
    // With total 4, bit 1 fails everywhere only once it has been counted 4 times; a run of zero
    // boxes never does.
    return total > 0 && bit >= 0 && bit < Parts && partCounts[bit] >= total;
}

void RunFailures::refuse(const QString &why)
{
    refusal = why;
}

QString RunFailures::summary() const
{
    if (!refusal.isEmpty())
        return refusal;
    if (count == 0 || reasons.isEmpty())
        return QString();
    // Only a strictly larger count replaces, so ties go to the reason seen first.
    const Reason *most = &reasons.first();
    for (const Reason &r : reasons) {
        if (r.count > most->count)
            most = &r;
    }
    return tr("%1 of %2 boxes had no fit: %3")
        .arg(QString::number(count), QString::number(total),
             QCoreApplication::translate(most->context, most->text));
}

void RunFailures::empty(Analyzed2DRes *map, const AnalyzeCond &area)
{
    if (!map)
        return;
    map->setArea(area);
    leftEmpty(map);
}

void RunFailures::leftEmpty(const Analyzed2DRes *map)
{
    if (map && !holds(emptiedMaps, map))
        emptiedMaps.append(map);
}

bool RunFailures::holds(const Maps &maps, const Analyzed2DRes *map)
{
    return map && std::any_of(maps.cbegin(), maps.cend(),
                              [map](const QPointer<const Analyzed2DRes> &p) { return p == map; });
}

QString RunFailures::reasonFor(const Analyzed2DRes *map, bool sized) const
{
    if (holds(stacks.maps, map))
        return stacks.why;
    if (holds(emptiedMaps, map) && (sized || !refusal.isEmpty()))
        return summary();
    return QString();
}

void RunFailures::refuseForStacks(const QString &why, const QVector<Analyzed2DRes *> &maps,
                                  const QString &note)
{
    // The note of before the first refusal is what shows again.
    if (stacks.why.isEmpty())
        stacks.note = note;
    else if (stacks.why != why)
        stacks.maps.clear();
    stacks.why = why;
    for (const Analyzed2DRes *map : maps) {
        // Only maps empty now are kept, each once.
        if (map && !map->hasData() && !holds(stacks.maps, map))
            stacks.maps.append(map);
    }
}

QString RunFailures::dropStacksRefusal()
{
    const QString note = stacks.note;
    stacks.why.clear();
    stacks.maps.clear();
    stacks.note.clear();
    return note;
}
