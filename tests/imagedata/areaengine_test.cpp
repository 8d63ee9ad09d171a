#include <QRectF>
#include <atomic>
#include <gtest/gtest.h>

#include "imagedata/analyzecond.h"
#include "imagedata/areaengine.h"
#include "imagedata/spectrumsource.h"
#include "support/waitfor.h"

#include <new>

namespace {

// A run finished before its end, and one computed to its end at once, hold
// no more blocks at a time than a walk that goes on by itself, also where its
// rows are short, and hand its chunks on in walk order.
TEST(AreaEngine, FinishingKeepsTheChunksInFlightBounded)
{
    const int h = 64;
    for (int w : {4000, 100}) {
        AnalyzeCond walk;
        walk.init(w, h, 0, 0, QRectF(0, 0, w, h), -1, -1);
        SpectrumSource source;
        source.width = w;
        source.height = h;
        source.prepare();
        const int chunks = h * ((w + AreaEngine::ChunkBlocks - 1) / AreaEngine::ChunkBlocks);
        for (bool toEnd : {false, true}) {
            SCOPED_TRACE(testing::Message() << w << (toEnd ? " to its end" : " finished"));
            AreaEngine engine;
            // Blocks of the chunks computed and handed on.
            std::atomic<int> computed(0);
            int delivered = 0, blocks = 0, worst = 0;
            bool inOrder = true, ended = false;
            QObject::connect(&engine, &AreaEngine::chunkReady, [&](const AreaEngine::Chunk &c) {
                inOrder = inOrder && c.index == delivered;
                delivered++;
                blocks += c.xs.size();
                worst = qMax(worst, computed.load() - blocks);
            });
            QObject::connect(&engine, &AreaEngine::finished, [&] { ended = true; });
            // A chunk counts once its last part is computed.
            auto work = [&computed](AreaEngine::Chunk &c, int first, int count, const Spectrum *,
                                    const std::atomic<bool> &, std::any &) {
                if (first + count == c.xs.size())
                    computed += c.xs.size();
            };
            if (toEnd) {
                ASSERT_TRUE(engine.runToEnd(walk, source, 1, work));
            } else {
                ASSERT_TRUE(engine.start(walk, source, 1, work));
                engine.finish();
            }
            EXPECT_TRUE(ended);
            EXPECT_FALSE(engine.isRunning());
            EXPECT_EQ(delivered, chunks);
            EXPECT_TRUE(inOrder);
            EXPECT_LE(worst, (2 * engine.threadCount() + 1) * AreaEngine::ChunkBlocks);
        }
    }
}

// Work that runs short of memory ends only its chunk: its blocks give "not
// enough memory" as their reason, the other blocks their results, every chunk
// is handed on in walk order and the run finishes once, whether it runs
// through the event loop or to its end at once.
TEST(AreaEngine, AChunkThatRanShortGivesItsReasonAndTheRunFinishesOnce)
{
    const int w = 700, h = 12, shortRow = 5;
    AnalyzeCond walk;
    walk.init(w, h, 0, 0, QRectF(0, 0, w, h), -1, -1);
    SpectrumSource source;
    source.width = w;
    source.height = h;
    source.prepare();
    auto work = [](AreaEngine::Chunk &c, int first, int count, const Spectrum *,
                   const std::atomic<bool> &, std::any &) {
        if (c.y == shortRow)
            throw std::bad_alloc();
        for (int k = first; k < first + count; k++) {
            c.values[k] = c.xs[k] + 1000.0 * c.y;
            c.ok[k] = 1;
        }
    };
    for (bool toEnd : {false, true}) {
        SCOPED_TRACE(toEnd ? "to its end" : "through the event loop");
        AreaEngine engine;
        int delivered = 0, good = 0, shortOnes = 0, wrong = 0, finishes = 0, ranShort = 0;
        QObject::connect(&engine, &AreaEngine::chunkReady, [&](const AreaEngine::Chunk &c) {
            wrong += c.index != delivered;
            delivered++;
            for (int k = 0; k < c.xs.size(); k++) {
                if (c.y == shortRow) {
                    shortOnes += !c.ok[k] && c.noResult(k).reason == AreaEngine::OutOfMemory.reason;
                } else {
                    good += c.ok[k] && c.values[k] == c.xs[k] + 1000.0 * c.y;
                }
            }
        });
        QObject::connect(&engine, &AreaEngine::finished, [&] { finishes++; });
        QObject::connect(&engine, &AreaEngine::ranShort, [&] { ranShort++; });
        if (toEnd) {
            ASSERT_TRUE(engine.runToEnd(walk, source, 1, work));
        } else {
            ASSERT_TRUE(engine.start(walk, source, 1, work));
            ASSERT_TRUE(waitFor([&] { return finishes > 0; }));
            waitFor([] { return false; }, 50);
        }
        EXPECT_EQ(finishes, 1);
        EXPECT_EQ(ranShort, 0);   // the walk itself went to its end
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(shortOnes, w);
        EXPECT_EQ(good, w * (h - 1));
        EXPECT_FALSE(engine.isRunning());
    }
}

} // namespace
