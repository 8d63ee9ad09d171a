// Batch commands on the image stacks, their energy rules, the display, the
// point spectrum, the dark areas and the saving of images and data.

#include <QAbstractButton>
#include <QDebug>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>

#include "analysis/ui/analyzer.h"
#include "analysis/ui/lcfreference.h"
#include "batch/batchcmdtables.h"
#include "core/wildcardmatch.h"
#include "display/colorbar.h"
#include "display/imgdispa.h"
#include "imagedata/ui/selectdatafiles.h"
#include "mainwindow/batchargs.h"
#include "mainwindow/body.h"
#include "ui_body.h"

namespace {

// Whether an entry of folder (its path, without a separator at its end) is
// listed: a regular file or a link to one, as QDir::Files lists them; not a
// dangling link, a link to a folder or a loop of links. False, with the
// reason, where its type could not be learned for memory or an I/O error.
bool listedEntry(const QByteArray &folder, const dirent *e, bool *listed, QString *why)
{
    *listed = false;
#ifdef _DIRENT_HAVE_D_TYPE
    // A type given by the entry itself spares a stat call.
    if (e->d_type == DT_REG) {
        *listed = true;
        return true;
    }
    // Any other known type (folder, device, pipe, socket) is never listed. Only links and entries
    // of unknown type go on to stat.
    if (e->d_type != DT_LNK && e->d_type != DT_UNKNOWN)
        return true;
#endif
    const QByteArray path = folder + '/' + e->d_name;
    struct stat st;
    // stat follows links, so a link to a regular file is listed. A dangling link or a loop of
    // links fails here instead.
    if (::stat(path.constData(), &st) == 0) {
        *listed = S_ISREG(st.st_mode);
        return true;
    }
    const int error = errno;
    // Only failures for memory or I/O stop the listing. Any other error, such as ENOENT from a
    // dangling link or ELOOP, just leaves the entry unlisted.
    if (error != ENOMEM && error != EIO)
        return true;
    *why = QString::fromLocal8Bit(std::strerror(error));
    return false;
}

// Regular files of dir matching any of filters as QDir::match matches them
// (all files without filters), hidden ones left out, sorted by name regardless
// of case, each prefixed with dir as written. False, with the reason, where
// the folder could not be listed whole, which QDir would give as files that
// are not there. A filter that Qt makes no expression of matches nothing.
bool filesOfPattern(const QString &dir, const QStringList &filters, QStringList *files,
                    QString *why)
{
    // An empty dir lists the current folder, but the names returned stay bare (dir + name with an
    // empty dir), so they are relative to that same folder.
    QByteArray folder = QFile::encodeName(dir.isEmpty() ? QStringLiteral(".") : dir);
    DIR *d = ::opendir(folder.constData());
    if (!d) {
        *why = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    // Trailing separators are chopped only after opening, and a lone "/" is kept: "data//" becomes
    // "data", so entry paths read "data/name", and "/" gives "//name", which still resolves.
    while (folder.size() > 1 && folder.endsWith('/'))
        folder.chop(1);
    QStringList names;
    for (;;) {
        // readdir returns null both at the end and on an error; errno, cleared first, is the only
        // way to tell them apart.
        errno = 0;
        const dirent *e = ::readdir(d);
        if (!e) {
            if (errno != 0) {
                *why = QString::fromLocal8Bit(std::strerror(errno));
                ::closedir(d);
                return false;
            }
            break;
        }
        const QString name = QFile::decodeName(e->d_name);
        // Every name starting with a dot is skipped, "." and ".." included; the type check runs
        // only for names that pass the filters.
        if (name.startsWith('.') || !(filters.isEmpty() || WildcardMatch::matches(filters, name)))
            continue;
        bool listed = false;
        if (!listedEntry(folder, e, &listed, why)) {
            ::closedir(d);
            return false;
        }
        if (listed)
            names << name;
    }
    ::closedir(d);
    // The case-insensitive comparison decides the order first; names equal but for case fall back
    // to the case-sensitive comparison. "A.tif" and "a.tif" then keep one fixed order, "A.tif"
    // first.
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    files->clear();
    for (const QString &n : names)
        *files << dir + n;
    return true;
}

bool isNewMode(const QString &mode)
{
    // The comparison ignores case, so "new" and "New" give true; any other word, an empty one
    // included, gives false.
    return mode.toUpper() == QLatin1String("NEW");
}

} // namespace

// Returns true only after the load commands that get far enough to request a read; every other
// command returns false, unknown ones and the refused load included.
bool Body::execImageDataCmd(EX_CMD_ID id, const CmdLine &cmd)
{
    // Missing arguments read as empty text, which each setter then gets as its value.
    const QString a0 = argOrEmpty(cmd, 0);
    SelectDataFiles *i1 = ui->SelectI1Files;
    SelectDataFiles *i0 = ui->SelectI0Files;

    switch (id) {
    // Image stacks
    case EX_clear_I1_files:
        clearI1Files();
        return false;
    case EX_clear_I0_files:
        clearI0Files();
        return false;
    case EX_load_I1_files:
    case EX_load_I0_files: {
        // args[0] is the mode and the rest are file names, so "NEW a.tif b.tif" loads two files.
        if (cmd.args.size() < 2) {
            qDebug().noquote() << exCmdName(id)
                               << "needs a mode and at least one file name: nothing loaded";
            return false;
        }
        const QStringList files = cmd.args.mid(1);
        if (id == EX_load_I1_files)
            readI1Files(files, isNewMode(a0));
        else
            readI0Files(files, isNewMode(a0));
        return true;
    }
    case EX_load_I1_files_of_pattern:
    case EX_load_I0_files_of_pattern: {
        const QString dir = argOrEmpty(cmd, 1);
        // The arguments are mode, folder, then filters. With only two arguments every non-hidden
        // regular file of the folder is taken.
        const QStringList filters = cmd.args.size() > 2 ? cmd.args.mid(2) : QStringList();
        QStringList files;
        QString why;
        // When listing fails, files stays the empty list declared above, and the read is still
        // requested with it.
        const bool listed = filesOfPattern(dir, filters, &files, &why);
        // An empty match is reported only for a listing that succeeded; a failed listing is
        // reported by logUnlisted instead.
        if (listed && files.isEmpty())
            qDebug().noquote() << exCmdName(id) << "- no file in" << dir << "matches"
                               << filters.join(' ');
        if (id == EX_load_I1_files_of_pattern)
            readI1Files(files, isNewMode(a0));
        else
            readI0Files(files, isNewMode(a0));
        // After the request: a load that starts anew clears the mark.
        if (!listed)
            logUnlisted(id, dir, why);
        return true;
    }
    case EX_cut_f_i0:
        i0->setCutF(batchInt(a0));
        return false;
    case EX_cut_f_i1:
        i1->setCutF(batchInt(a0));
        return false;
    case EX_cut_l_i0:
        i0->setCutL(batchInt(a0));
        return false;
    case EX_cut_l_i1:
        i1->setCutL(batchInt(a0));
        return false;
    case EX_skip_i0:
        i0->setSkip(batchInt(a0));
        return false;
    case EX_skip_i1:
        i1->setSkip(batchInt(a0));
        return false;
    case EX_show_latest_i0:
        i0->setShowLatest(batchFlag(a0));
        return false;
    case EX_show_latest_i1:
        i1->setShowLatest(batchFlag(a0));
        return false;
    case EX_Use_I0:
        ui->UseI0->setChecked(batchFlag(a0));
        return false;
    case EX_set_i0_dark_area:
        setI0DarkArea();
        return false;
    case EX_set_i1_dark_area:
        setI1DarkArea();
        return false;
    case EX_clear_i0_dark_area:
        clearI0DarkArea();
        return false;
    case EX_clear_i1_dark_area:
        clearI1DarkArea();
        return false;

    // Energy of the image files
    case EX_set_i1_energy_pattern:
    case EX_eng_by_name_reg_exp_i1:
        i1->setEngByNameRegExp(a0);
        return false;
    case EX_set_i0_energy_pattern:
    case EX_eng_by_name_reg_exp_i0:
        i0->setEngByNameRegExp(a0);
        return false;
    case EX_eng_by_name_i0:
        i0->setEngByName(true);
        return false;
    case EX_eng_by_name_i1:
        i1->setEngByName(true);
        return false;
    case EX_eng_by_name_factor_i0:
        i0->setEngByNameFactor(batchReal(a0));
        return false;
    case EX_eng_by_name_factor_i1:
        i1->setEngByNameFactor(batchReal(a0));
        return false;
    case EX_eng_by_calc_i0:
        i0->setEngByCalc(batchFlag(a0));
        return false;
    case EX_eng_by_calc_i1:
        i1->setEngByCalc(batchFlag(a0));
        return false;
    case EX_eng_calc_base_i0:
        i0->setEngCalcStart(batchReal(a0));
        return false;
    case EX_eng_calc_base_i1:
        i1->setEngCalcStart(batchReal(a0));
        return false;
    case EX_eng_calc_delta_i0:
        i0->setEngCalcDelta(batchReal(a0));
        return false;
    case EX_eng_calc_delta_i1:
        i1->setEngCalcDelta(batchReal(a0));
        return false;
    case EX_eng_calc_end_i0:
        i0->setEngCalcEnd(batchReal(a0));
        return false;
    case EX_eng_calc_end_i1:
        i1->setEngCalcEnd(batchReal(a0));
        return false;
    case EX_eng_calc_num_i0:
        i0->setEngCalcNum(batchInt(a0));
        return false;
    case EX_eng_calc_num_i1:
        i1->setEngCalcNum(batchInt(a0));
        return false;
    case EX_eng_calc_even_in_eng_i0:
        i0->setEvenInEng(batchFlag(a0));
        return false;
    case EX_eng_calc_even_in_eng_i1:
        i1->setEvenInEng(batchFlag(a0));
        return false;
    case EX_eng_calc_even_in_deg_i0:
        i0->setEvenInDeg(batchFlag(a0));
        return false;
    case EX_eng_calc_even_in_deg_i1:
        i1->setEvenInDeg(batchFlag(a0));
        return false;
    case EX_eng_calc_disp_unit_i0:
        i0->setDispUnit(batchInt(a0));
        return false;
    case EX_eng_calc_disp_unit_i1:
        i1->setDispUnit(batchInt(a0));
        return false;
    case EX_eng_by_ref_i0:
    case EX_eng_by_ref_i1:
    {
        // setEngByRef returns why the reference was refused; empty text means it was accepted.
        const QString why = (id == EX_eng_by_ref_i0 ? i0 : i1)->setEngByRef(a0);
        if (!why.isEmpty())
            logRefusal((id == EX_eng_by_ref_i0 ? "eng_by_ref_i0: " : "eng_by_ref_i1: ") + why);
        return false;
    }

    // Display and point spectrum
    case EX_set_fluo_type:
        ui->FluoType->setChecked(batchFlag(a0));
        return false;
    case EX_set_band_w:
        ui->HWidth->setText(batchIntText(a0));
        return false;
    case EX_set_band_h:
        ui->VWidth->setText(batchIntText(a0));
        return false;
    case EX_select_disp_image:
        // An argument that is no id in the group gives a null button, so the refusal is logged and
        // the shown image stays as it was.
        if (QAbstractButton *b = imageTypeGroup.button(batchInt(a0)))
            b->setChecked(true);
        else
            logRefusal("select_disp_image: " + tr("no image type %1").arg(a0));
        return false;
    case EX_seek_image:
        seekImage(batchInt(a0));
        return false;
    case EX_move_position:
        // Both coordinates are parsed as integers, so fractional positions are cut before the
        // conversion to double.
        ui->dispA->setRealMousePos(double(batchInt(a0)), double(batchInt(argOrEmpty(cmd, 1))));
        return false;
    case EX_save_spectra:
        // Without a spectrum view the command does nothing and logs nothing.
        if (spectrumView)
            spectrumView->saveData(a0);
        return false;
    case EX_cbar_set_range: {
        ColorBar *bar = ui->CBar;
        // The range is written straight into the bar and only the bar is repainted. cbar_set_all
        // is the command that calls cBarUpdated.
        bar->valueMin = batchReal(a0);
        bar->valueMax = batchReal(argOrEmpty(cmd, 1));
        qDebug() << "setting cbar" << bar->valueMin << bar->valueMax;
        bar->paintCBar();
        return false;
    }
    case EX_cbar_set_all:
        qDebug() << "cbar set all";
        cBarUpdated();
        return false;
    case EX_select_region:
        ui->dispA->setSelectedArea(batchInt(a0), batchInt(argOrEmpty(cmd, 1)),
                                   batchInt(argOrEmpty(cmd, 2)), batchInt(argOrEmpty(cmd, 3)));
        return false;
    case EX_scale_reset:
        ui->dispA->resetImageViewWindow();
        return false;
    case EX_zoom_in:
        ui->dispA->setViewWAsSelectedArea();
        return false;
    case EX_xafs_view_normalize:
        if (spectrumView)
            spectrumView->setNormalize(batchFlag(a0));
        return false;
    case EX_xafs_view_enerugy_correction:
        if (spectrumView)
            spectrumView->setEnergyCorrection(batchFlag(a0));
        return false;
    // Changing the switch, the element or the edge recomputes the suggested edge energy at once.
    // The eV fields below are only set as text.
    case EX_Suggest_Elm:
        ui->UseSuggestElm->setChecked(batchFlag(a0));
        suggestEdgeEnergy();
        return false;
    case EX_Suggesting_Elm:
        ui->SuggestingElm->setText(a0);
        suggestEdgeEnergy();
        return false;
    case EX_Suggesting_Edge:
        ui->SuggestingEdge->setCurrentIndex(batchInt(a0));
        suggestEdgeEnergy();
        return false;
    case EX_Suggesting_Edge_eV:
        ui->SuggestingEeV->setText(a0);
        return false;
    case EX_Suggesting_Pre_End_eV:
        ui->DPreE->setText(a0);
        return false;
    case EX_Suggesting_Post_Start_eV:
        ui->DPostS->setText(a0);
        return false;

    // Saving images and data
    case EX_save_image:
        saveImage(a0);
        return false;
    case EX_save_image_w_num:
        saveImageWNum(a0, argOrEmpty(cmd, 1));
        return false;
    case EX_save_all_images:
        saveAllImages(a0);
        return false;
    case EX_save_data:
        saveData(a0);
        return false;
    case EX_save_data_as_tiff:
        // The index is that of the first reference row whose show button is checked, or 0 when
        // none is.
        saveDataAsTiff(a0, shownRowIndex());
        return false;
    default:
        // Unknown ids are logged as numbers and change nothing.
        qDebug() << "not an image-data command:" << int(id);
        return false;
    }
}
