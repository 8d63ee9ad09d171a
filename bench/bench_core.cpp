/*
 * Times core numeric routines on synthetic input: normalisation of an absorption-edge spectrum in
 * two modes, point lookups on that spectrum, a 12 x 12 linear solve, and matching file-name
 * filters against a long name with Qt and with the program's own matcher. Inputs are built once
 * outside each timed loop. main prepares the allocator before Google Benchmark runs the cases.
 */
#include <benchmark/benchmark.h>

#include "core/globals.h"

#include "core/linalg.h"
#include "core/wildcardmatch.h"
#include "core/spectrum.h"
#include "core/xafsspectrum.h"

#include <QDir>
#include <cmath>

namespace {

// An atan edge at 8985 eV over 8850..9250 eV with a small deterministic ripple.
Spectrum edgeSpectrum(int n)
{
    Spectrum s;
    s.points.reserve(n);
    // The step spreads n points from 8850 to 9250 eV inclusive, e.g. 400 points give about 1.0025
    // eV; n must be at least 2.
    const double step = 400.0 / (n - 1);
    for (int i = 0; i < n; i++) {
        const double e = 8850.0 + i * step;
        s.addPoint(e, 1.0 - 0.001 * (e - 8850) + std::atan((e - 8985) / 2) / M_PI -
                          0.0005 * std::max(0.0, e - 8985) + 0.002 * std::sin(i * 1.7));
    }
    return s;
}

void normalizeBench(benchmark::State &state, int mode)
{
    const Spectrum s = edgeSpectrum(int(state.range(0)));
    for (auto _ : state) {
        // The mode is passed straight to the constructor, so the two benchmarks differ only in it.
        XafsSpectrum x(s, "bench", mode);
        benchmark::DoNotOptimize(x.midx);
        benchmark::DoNotOptimize(x.dMut);
    }
    // Items are spectrum points, so the reported rate reads as points normalised per second.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_NormalizeStraight(benchmark::State &state)
{
    normalizeBench(state, 1);
}
BENCHMARK(BM_NormalizeStraight)->Arg(400)->Arg(2000)->Unit(benchmark::kMicrosecond);

void BM_NormalizeVictoreen(benchmark::State &state)
{
    normalizeBench(state, 0);
}
BENCHMARK(BM_NormalizeVictoreen)->Arg(400)->Arg(2000)->Unit(benchmark::kMicrosecond);

void BM_SpectrumY(benchmark::State &state)
{
    const Spectrum s = edgeSpectrum(int(state.range(0)));
    double e = 8850.0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(s.y(e));
        // Steps of 0.37 eV wrap back at 9250, so successive lookups fall in different intervals of
        // the spectrum.
        e += 0.37;
        if (e > 9250.0)
            e = 8850.0;
    }
}
BENCHMARK(BM_SpectrumY)->Arg(400)->Arg(2000);

void BM_LinAlgSolve12(benchmark::State &state)
{
    const int n = 12;
    LinAlg la;
    double **a = la.newMatrix(n);
    double b[n], x[n];
    for (int i = 0; i < n; i++) {
        for (int j = 0; j < n; j++)
            a[i][j] = std::sin(1.0 + i * 7 + j * 3) + (i == j ? 4.0 : 0.0);
        b[i] = i - 5.5;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(la.solve(n, a, b, x));
        // Makes the writes into x count as used on every iteration.
        benchmark::ClobberMemory();
    }
    la.deleteMatrix(n, a);
}
BENCHMARK(BM_LinAlgSolve12);

// A pattern load's filters against one name of 80 parts that none matches:
// Qt's regular expressions (as the listing matched before) and the program's
// own matcher.
const QStringList LoadFilters = {"a_*.tif", "*-*-*-*-*-*-*-*-*.tif"};
// 79 "f-" and a final "f" give 80 dash-separated parts; the ".dat" end fails both ".tif" filters,
// only after a matcher has tried the many ways the stars can split the name.
const QString LongName = QString("f-").repeated(79) + "f.dat";

void BM_FilterLongNameQDir(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(QDir::match(LoadFilters, LongName));
}
BENCHMARK(BM_FilterLongNameQDir)->Unit(benchmark::kMicrosecond);

void BM_FilterLongNameOwn(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(WildcardMatch::matches(LoadFilters, LongName));
}
BENCHMARK(BM_FilterLongNameOwn)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    tuneAllocator();  // as the program does at start
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
