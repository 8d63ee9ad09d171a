#ifndef EDGESTACKS_H
#define EDGESTACKS_H

#include <QString>

// Stacks across the Fe K edge for runs of the programs: the demo's two
// references (fe2o3.dat, feo.dat, written by the demo maker) and frames of
// side x side pixels at energies from 7050 to 7300 eV named by them, I1 in
// i1/ and, when asked, a flat I0 in i0/. The absorption past the edge grows
// from left to right.
class EdgeStacks
{
public:
    // False when the demo maker failed. An exposure time (seconds, >= 0)
    // goes into each frame's EXIF directory.
    static bool write(const QString &dir, const QString &demoMaker, int frames, int side,
                      bool withI0 = true, double exposureSeconds = -1);
    // A batch that loads the stacks (and uses I0 when withI0), fits the two
    // references over the whole image and saves the first fraction map as
    // text to mapFile, then echoes "batch done" and quits.
    static QString lcfBatch(int side, const QString &mapFile, bool withI0 = true);
};

#endif
