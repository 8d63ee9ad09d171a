#ifndef RUNFAILURES_H
#define RUNFAILURES_H

#include <QCoreApplication>
#include <QPointer>
#include <QString>
#include <QVector>

#include "imagedata/areaengine.h"

#include "imagedata/analyzed2dres.h"

// The boxes of one area run that gave no result, counted by reason, and the
// maps the run left without data because none of its boxes gave one. A
// reason stays the untranslated literal until the summary is made. A box may
// miss some parts of its values only (the run's parts, a bit each). A run
// refused for the state of the stacks stands over the last run until the
// stacks leave that state.
class RunFailures
{
    Q_DECLARE_TR_FUNCTIONS(RunFailures)

public:
    using NoResult = AreaEngine::Chunk::NoResult;
    // The reasons of every kind of run.
    static constexpr NoResult OffImage{"RunFailures",
                                       QT_TRANSLATE_NOOP("RunFailures", "box off the image"), 0};
    static constexpr NoResult NoPoints{
        "RunFailures", QT_TRANSLATE_NOOP("RunFailures", "spectrum without points"), 0};

    // A new run over boxes boxes: nothing counted, no map left empty.
    void start(int boxes);
    // One box of the run without (the parts of why of) its result.
    void add(const NoResult &why);
    int failed() const { return count; }
    // Every box of the run, at least one, is without the part of bit.
    bool failedEverywhere(int bit = 0) const;
    // A run that did not start: why (translated) stands for its summary.
    void refuse(const QString &why);
    // "<k> of <n> boxes had no fit: <the most common reason>", translated
    // now, or why the run was refused; empty when every box gave its result.
    QString summary() const;
    // Leaves map (null: none) with the run's area and no data, marked as
    // left so by this run.
    void empty(Analyzed2DRes *map, const AnalyzeCond &area);
    // Marks map (null: none) as left without data by this run, as it is.
    void leftEmpty(const Analyzed2DRes *map);
    // Why map holds no data by this record: the stacks' refusal for a map
    // it found so, else the summary for a map the run left so (one cleared
    // since, not sized, only after a refused run); empty otherwise.
    QString reasonFor(const Analyzed2DRes *map, bool sized) const;

    // A run refused for the state of the stacks, why naming that state: why
    // is the reason of those of maps that hold no data now until it is
    // dropped, and note is the line it replaced beside the run's button.
    // Another such refusal keeps the first note, and in the same state adds
    // its maps; start() drops it.
    void refuseForStacks(const QString &why, const QVector<Analyzed2DRes *> &maps,
                         const QString &note);
    // The line of that refusal; empty when none stands.
    const QString &stacksRefusal() const { return stacks.why; }
    // Drops the refusal: the last run's reasons stand again. Returns the
    // note it replaced.
    QString dropStacksRefusal();

private:
    static constexpr int Parts = 8;
    struct Reason
    {
        const char *context;
        const char *text;
        int count;
    };
    using Maps = QVector<QPointer<const Analyzed2DRes>>;   // null once deleted
    static bool holds(const Maps &maps, const Analyzed2DRes *map);
    QVector<Reason> reasons;   // in the order first seen
    Maps emptiedMaps;
    struct
    {
        QString why;
        Maps maps;
        QString note;
    } stacks;
    QString refusal;
    int total = 0;
    int count = 0;
    int partCounts[Parts] = {};
};

#endif
