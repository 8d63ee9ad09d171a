/*
 * Writes synthetic Fe K-edge TIFF stacks to disk and builds the batch script that fits them. write
 * runs the demo maker for the reference files, resets i1/ and i0/, then writes one frame per
 * energy, and lcfBatch loads those folders by the file-name pattern that write produces.
 */
#include "edgestacks.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QVector>
#include <cmath>

#include "imagefixtures.h"

namespace {

bool writeFile(const QString &name, const QByteArray &bytes)
{
    QFile f(name);
    // Succeeds only when every byte was written, so a short write counts as failure.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

} // namespace

bool EdgeStacks::write(const QString &dir, const QString &demoMaker, int frames, int side,
                       bool withI0, double exposureSeconds)
{
    QProcess make;
    make.start(demoMaker, {dir});
    if (!make.waitForFinished(60000) || make.exitCode() != 0)
        return false;
    // Both folders are removed first so that frames from an earlier call with other counts do not
    // join the stack, and i0/ is made again only when withI0.
    for (const char *sub : {"i1", "i0"}) {
        QDir(dir + "/" + sub).removeRecursively();
        if (withI0 || QString(sub) == "i1")
            QDir(dir).mkpath(sub);
    }
    const QByteArray i0 = ImageFixtures::tiff(side, side, QVector<quint16>(side * side, 40000), false,
                                               exposureSeconds);
    QVector<quint16> i1(side * side);
    for (int k = 0; k < frames; k++) {
        // Energies are spread evenly from 7050 to 7300 eV; with 11 frames, k = 4 gives 7150 eV.
        const double e = 7050 + 250.0 * k / (frames - 1);
        const int whole = int(e);
        // The name is the whole eV and four digits of fraction, so 7062.5 becomes 7062_5000.tif,
        // which the energy pattern in lcfBatch reads back.
        const QString name =
            QString("%1_%2.tif").arg(whole).arg(int((e - whole) * 10000), 4, 10, QChar('0'));
        for (int p = 0; p < i1.size(); p++)
            i1[p] = quint16(40000 * std::exp(-(0.3 + (e > 7120 ? 0.5 + (p % side) / double(side) : 0.0))));
        if ((withI0 && !writeFile(dir + "/i0/" + name, i0))
            || !writeFile(dir + "/i1/" + name, ImageFixtures::tiff(side, side, i1, false, exposureSeconds)))
            return false;
    }
    return true;
}

QString EdgeStacks::lcfBatch(int side, const QString &mapFile, bool withI0)
{
    return QString("eng_by_name_i1\n"
                   "set_i1_energy_pattern (\\d|)\\d\\d\\d\\d_\\d\\d\\d\\d\n"
                   "eng_by_name_factor_i1 1\n"
                   "load_I1_files_of_pattern NEW i1/ *.tif\n"
                   "%1"
                   "set_band_w 0\nset_band_h 0\nselect_region 0 0 %2 %2\n"
                   "analyzer_select_analysis_mode 0\nanalyzer_set_LCF_mode 0\n"
                   "analyzer_set_LCF_std 0 1 0 fe2o3.dat 0\n"
                   "analyzer_set_LCF_std 1 1 0 feo.dat 0\n"
                   "analyzer_exec_LCF\n"
                   "saveDataCfg_save_as_text\nanalyzer_select_image 0\n"
                   "save_data %3\n"
                   ":echo \"batch done\"\nquit\n")
        .arg(withI0 ? "eng_by_name_i0\n"
                      "set_i0_energy_pattern (\\d|)\\d\\d\\d\\d_\\d\\d\\d\\d\n"
                      "eng_by_name_factor_i0 1\n"
                      "load_I0_files_of_pattern NEW i0/ *.tif\nUse_I0 1\n"
                    : "Use_I0 0\n")
        .arg(side)
        .arg(mapFile);
}
