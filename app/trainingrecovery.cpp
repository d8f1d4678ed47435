/*
 * Keeps a training that has unsaved work when the program ends without asking: saveUnsaved writes
 * it to a new file in the trainings folder and appends that file's absolute path to a note beside
 * it. At the next start tellSaved reads the note, lists the paths in a warning box, and deletes
 * the note only after the box is closed, so the same paths come back if that start ends first.
 * savedFiles is simply the note's lines. Nothing is saved unless a training exists and the
 * application is in its edit state.
 */
#include "trainingrecovery.h"

#include "applicationstatehandler.h"
#include "atomicfile.h"
#include "helpers.h"
#include "logger.h"
#include "systempreferencies.h"
#include "traininghandler.h"
#include "trainingplayershandler.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>

namespace TrainingRecovery {

// The note's file name; notePath puts it in the trainings folder.
const char* const kNoteName = "unsaved-trainings.txt";

namespace {

QString notePath()
{
    return SystemPreferencies::instance()->trainingsDir() + QLatin1Char('/') + QLatin1String(kNoteName);
}

// The note's lines, one path each; none when there is no note.
QStringList readNote()
{
    QFile oNote(notePath());
    if (!oNote.open(QIODevice::ReadOnly))
        return {};
    // SkipEmptyParts drops the empty part after the final newline that saveUnsaved writes, and any
    // blank lines.
    return QString::fromUtf8(oNote.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// "<name of the training>_unsaved_<when>.trn", with a number when taken: never
// the name of a file that is there.
QString freePath(TrainingHandler* pTraining)
{
    // completeBaseName strips only the last suffix: "a.b.trn" gives "a.b".
    QString sName = QFileInfo(pTraining->trainingFileName()).completeBaseName();
    if (sName.isEmpty()) {
        QString sGroup;
        pTraining->trainingPlayersHandler()->groupName(sGroup);
        // With no file of its own, the name comes from the group and template joined by "_":
        // "Squad" and "Sprint" give "Squad_Sprint"; either part alone stands without the "_".
        sName = safeFileNamePart(sGroup);
        const QString sTemplate = safeFileNamePart(pTraining->getTemplateParams().getName());
        if (!sTemplate.isEmpty())
            sName += (sName.isEmpty() ? QString() : QStringLiteral("_")) + sTemplate;
    }
    if (sName.isEmpty())
        sName = QStringLiteral("Training");
    const QString sFolder = SystemPreferencies::instance()->trainingsDir();
    const QString sBase = sName + QStringLiteral("_unsaved_")
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_hhmmss"));
    QString sFile = sBase + QStringLiteral(".trn");
    // The loop checks both isFileInFolder and QFileInfo::exists; when "<base>.trn" is taken it
    // tries "<base>_2.trn", then "<base>_3.trn", and so on.
    for (int n = 2; isFileInFolder(sFolder, sFile) || QFileInfo::exists(sFolder + QLatin1Char('/') + sFile); ++n)
        sFile = sBase + QStringLiteral("_%1.trn").arg(n);
    return sFolder + QLatin1Char('/') + sFile;
}

} // namespace

QString saveUnsaved()
{
    TrainingHandler* pTraining = TrainingHandler::existing();
    // Without runs there is nothing to keep, unless the training's own file
    // holds runs since withdrawn (a late report took back the time it wrote).
    if (!pTraining || !ApplicationStateHandler::instance()->isEdit()
        || (pTraining->trainingPlayersHandler()->totalRunCount() == 0 && pTraining->trainingFileName().isEmpty()))
        return QString();
    if (!ensureFolder(SystemPreferencies::instance()->trainingsDir())) {
        SYSLOG('F', "TrainingRecovery: no trainings folder; the unsaved training is lost");
        return QString();
    }
    // freePath only returns a name that is not there, so this save never replaces the file the
    // training came from.
    const QString sPath = freePath(pTraining);
    if (!pTraining->saveTraining(sPath)) {
        SYSLOG('F', "TrainingRecovery: the unsaved training could not be written to %s", qUtf8Printable(sPath));
        return QString();
    }
    SYSLOG('I', "TrainingRecovery: the unsaved training was written to %s", qUtf8Printable(sPath));
    const QString sAbsolute = QFileInfo(sPath).absoluteFilePath();
    // The new path goes after the note's earlier lines, so files not yet told to the trainer stay
    // listed.
    const QStringList lNote = readNote() << sAbsolute;
    // Without the note the file is still there, only not named at the next start.
    if (!AtomicFile::write(notePath(), lNote.join(QLatin1Char('\n')).toUtf8() + '\n'))
        SYSLOG('E', "TrainingRecovery: %s is not named in the note", qUtf8Printable(sPath));
    return sAbsolute;
}

QStringList savedFiles()
{
    return readNote();
}

void tellSaved(QWidget* pParent)
{
    const QStringList lSaved = savedFiles();
    if (lSaved.isEmpty())
        return;
    QStringList lShown;
    for (const QString& sPath : lSaved)
        lShown << QDir::toNativeSeparators(sPath);
    QMessageBox::warning(pParent, QStringLiteral("Halvo Quendal"),
                         QStringLiteral("Halvo Quendal was ended (a shutdown, a logout) while the training had "
                                        "unsaved runs. They were saved to:\n%1\nOpen that file to go on with the "
                                        "training.")
                             .arg(lShown.join(QLatin1Char('\n'))),
                         QMessageBox::Ok);
    // QMessageBox::warning blocks until the box is closed, so the note is removed only after the
    // trainer has seen the paths.
    if (!AtomicFile::remove(notePath()))
        SYSLOG('E', "TrainingRecovery: the note %s stays; its files are named again at the next start",
               qUtf8Printable(notePath()));
}

} // namespace TrainingRecovery
