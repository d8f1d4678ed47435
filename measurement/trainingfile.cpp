// The training file: its name and folder, saving and opening. A training is one
// XML file, trainings folder / group / template / group_template[_date][_n].trn,
// with the root "Training" and its children "Details" (the date), "Template"
// and "Players", each written and read by the part that owns it.
#include "traininghandler.h"

#include "applicationstatehandler.h"
#include "groupplayercombidlist.h"
#include "helpers.h"
#include "logger.h"
#include "player.h"
#include "systempreferencies.h"
#include "trainingplayeritem.h"
#include "trainingplayershandler.h"
#include "xmlfile.h"
#include "xmlnames.h"

#include <QDateTime>
#include <QDomDocument>
#include <QDomElement>
#include <QHash>

namespace {

const QString kRoot = QStringLiteral("Training");
const QString kPlayers = QStringLiteral("Players");
const QString kDateTime = QStringLiteral("DateTime");
const QString kDateTimeFormat = QStringLiteral("dd.MM.yyyy hh:mm:ss");
const QString kNameDateFormat = QStringLiteral("yyyyMMdd_hhmm");
const QString kExtension = QStringLiteral(".trn");
const QString kPlayer = QStringLiteral("Player");
const QString kUnchanged = QStringLiteral("\nThe training on screen is unchanged.");

// Clears the busy cursor (and the state lock, once taken) on every way out.
class BusyScope
{
public:
    explicit BusyScope(ApplicationStateHandler* pState) : pState(pState) { pState->setBusy(true); }
    ~BusyScope()
    {
        if (bLocked)
            pState->setLocked(false);
        pState->setBusy(false);
    }
    void lock()
    {
        bLocked = true;
        pState->setLocked(true);
    }

private:
    ApplicationStateHandler* pState;
    bool bLocked = false;
};

// The runs a file holds per person id, with the names it gives them.
struct TFileRuns {
    QHash<uint, int> mRuns;
    QHash<uint, QString> mNames;
};

// What of a "Players" element cannot be read, for the user; empty when all of it
// can. Each person is read as TrainingPlayersHandler::readPlayers reads it, into
// a throw-away item, so that nothing is applied of a file that reads in part.
QString unreadablePersons(const QDomElement& oPlayers, TFileRuns& oRuns)
{
    for (QDomElement oPlayer = oPlayers.firstChildElement(kPlayer); !oPlayer.isNull();
         oPlayer = oPlayer.nextSiblingElement(kPlayer)) {
        const QString sName =
            (oPlayer.attribute(QStringLiteral("Surname")) + QLatin1Char(' ') + oPlayer.attribute(QStringLiteral("Name")))
                .trimmed();
        TGroupPlayerCombId sIds;
        if (!TrainingPlayerItem::readIds(&oPlayer, &sIds))
            return QStringLiteral("The entry of %1 has no usable id.").arg(sName);
        TrainingPlayerItem oProbe(nullptr, nullptr, 0);
        if (oProbe.readXml(&oPlayer) == Status::Success) {
            oRuns.mRuns[sIds.nPlayerId] += oProbe.runCount();
            if (!oRuns.mNames.contains(sIds.nPlayerId))
                oRuns.mNames.insert(sIds.nPlayerId, sName);
            continue;
        }
        if (oProbe.runCount() == 0)
            return QStringLiteral("The entry of %1 (person %2) cannot be read.").arg(sName).arg(sIds.nPlayerId);
        return QStringLiteral("The entry of %1 (person %2) cannot be read past run %3.")
            .arg(sName)
            .arg(sIds.nPlayerId)
            .arg(oProbe.runCount());
    }
    return QString();
}

// What of the training's elements cannot be read, for the user; empty when all
// of it can. Reads without applying anything.
QString unreadablePart(const QDomElement& oRoot, TFileRuns& oRuns)
{
    for (QDomElement oElement = oRoot.firstChildElement(); !oElement.isNull();
         oElement = oElement.nextSiblingElement()) {
        const QString sName = oElement.tagName();
        if (sName == XmlNames::Template) {
            TemplateParams oTemplate(SystemPreferencies::instance()->templatesDir());
            const QDomNode oNode = oElement;
            if (oTemplate.readXml(&oNode) != Result::Done)
                return QStringLiteral("The template cannot be read.");
        } else if (sName == kPlayers) {
            const QString sWhy = unreadablePersons(oElement, oRuns);
            if (!sWhy.isEmpty())
                return sWhy;
        } else if (sName == XmlNames::Details) {
            const QString sDate = oElement.attribute(kDateTime);
            if (!sDate.isEmpty() && !QDateTime::fromString(sDate, kDateTimeFormat).isValid())
                return QStringLiteral("The training date \"%1\" cannot be read.").arg(sDate);
        }
    }
    return QString();
}

} // namespace

TrainingHandler::TrainingFilePath TrainingHandler::makeTrainingFilePath(QString& sPath, QString& sFileName)
{
    if (oTemplateParams.getName().isEmpty())
        return TrainingFilePath::NoTemplateName;
    if (pPlayersHandler->playerCount() == 0)
        return TrainingFilePath::NoPersons;
    QString sGroup;
    if (!pPlayersHandler->groupName(sGroup) || sGroup.isEmpty())
        return TrainingFilePath::NoPersons;

    QString sDate;
    QDateTime oDate;
    if (pPlayersHandler->trainingDateTime(&oDate))
        sDate = oDate.toString(kNameDateFormat);

    // Group labels and template names become folder and file names.
    const QString sSafeGroup = safeFileNamePart(sGroup);
    const QString sSafeTemplate = safeFileNamePart(oTemplateParams.getName());
    const QString sFolder = SystemPreferencies::instance()->trainingsDir() + QLatin1Char('/') + sSafeGroup
        + QLatin1Char('/') + sSafeTemplate;
    // A folder that cannot be made is not reported here: the save then fails.
    ensureFolder(sFolder);

    QString sBase = sSafeGroup + QLatin1Char('_') + sSafeTemplate;
    if (!sDate.isEmpty())
        sBase += QLatin1Char('_') + sDate;
    QString sName = sBase + kExtension;
    for (int n = 1; isFileInFolder(sFolder, sName); ++n)
        sName = QString::asprintf("%s_%d%s", qUtf8Printable(sBase), n, qUtf8Printable(kExtension));

    sPath = sFolder + QLatin1Char('/') + sName;
    sFileName = sName;
    return TrainingFilePath::Made;
}

bool TrainingHandler::saveTraining(QString sPath)
{
    if (sPath.isEmpty())
        sPath = sTrainingFileName;
    // Measuring goes on: the finished runs are written, a run under way is
    // written by the next save, once it has finished.
    BusyScope oBusy(ApplicationStateHandler::instance());

    if (sPath.isEmpty()) {
        SYSLOG_FUNC('E', "no file name to save the training to");
        return false;
    }

    QDomDocument oDoc;
    oDoc.appendChild(
        oDoc.createProcessingInstruction(QStringLiteral("xml"), QStringLiteral("version=\"1.0\" encoding=\"UTF-8\"")));
    QDomElement oRoot = oDoc.createElement(kRoot);
    oDoc.appendChild(oRoot);

    QDomElement oDetails = oDoc.createElement(XmlNames::Details);
    QDateTime oDate;
    if (pPlayersHandler->trainingDateTime(&oDate))
        oDetails.setAttribute(kDateTime, oDate.toString(kDateTimeFormat));
    oRoot.appendChild(oDetails);

    QDomElement oTemplate = oDoc.createElement(XmlNames::Template);
    if (oTemplateParams.writeXml(oDoc, oTemplate) != Result::Done) {
        SYSLOG_FUNC('E', "the template could not be written; %s not saved", qUtf8Printable(sPath));
        return false;
    }
    oRoot.appendChild(oTemplate);

    QDomElement oPlayers = oDoc.createElement(kPlayers);
    if (pPlayersHandler->writePlayers(oDoc, oPlayers) != Result::Done) {
        SYSLOG_FUNC('E', "the persons could not be written; %s not saved", qUtf8Printable(sPath));
        return false;
    }
    oRoot.appendChild(oPlayers);

    // Written aside and moved over the old file only when complete.
    return XmlFile::write(oDoc, sPath);
}

bool TrainingHandler::openTrainingFile(const QString& sFileName, QString* pWhy)
{
    ApplicationStateHandler* pState = ApplicationStateHandler::instance();
    BusyScope oBusy(pState);
    auto refuse = [pWhy](const QString& sWhy) {
        if (pWhy)
            *pWhy = sWhy;
        return false;
    };

    QDomDocument oDoc;
    if (!XmlFile::read(sFileName, oDoc))
        return refuse(QStringLiteral("It could not be read: it is missing, damaged or no XML file.") + kUnchanged);
    const QDomElement oRoot = oDoc.documentElement();
    if (oRoot.tagName() != kRoot) {
        SYSLOG_FUNC('E', "%s is no training file (root %s)", qUtf8Printable(sFileName),
                    qUtf8Printable(oRoot.tagName()));
        return refuse(QStringLiteral("It could not be read: it is no training file.") + kUnchanged);
    }
    // Elements apply as they come, and a person's runs are read after the
    // persons are set: a file is read whole before the training takes any of
    // it, or a fault in a late run would leave the earlier part on screen, and
    // a later save would write it without the runs left behind.
    TFileRuns oFileRuns;
    const QString sUnreadable = unreadablePart(oRoot, oFileRuns);
    if (!sUnreadable.isEmpty()) {
        SYSLOG_FUNC('E', "%s cannot be read whole: %s Nothing of it is opened", qUtf8Printable(sFileName),
                    qUtf8Printable(sUnreadable));
        return refuse(QStringLiteral("It could not be read whole, so nothing of it was opened. ") + sUnreadable
                      + kUnchanged);
    }

    // Loading changes the training; none of it is an edit by the user.
    oBusy.lock();
    bool bComplete = true;
    bool bDetailsSeen = false;
    bool bDated = false;
    bool bApplied = false; // the training took something of the file
    // Read once above, each element is expected to apply. Should one fail even
    // so, the load ends there and the file is not taken as the open one.
    for (QDomNode oNode = oRoot.firstChild(); !oNode.isNull() && bComplete; oNode = oNode.nextSibling()) {
        const QString sName = oNode.nodeName();
        if (sName == XmlNames::Template) {
            TemplateParams oTemplate(SystemPreferencies::instance()->templatesDir());
            if (oTemplate.readXml(&oNode) != Result::Done) {
                SYSLOG_FUNC('E', "%s: the template cannot be read", qUtf8Printable(sFileName));
                bComplete = false;
                continue;
            }
            // The template editor shows it and applies it back to this handler;
            // it releases the lock when done, so it is taken again.
            emit on_setTemplate_signal(oTemplate);
            oBusy.lock();
            bApplied = true;
        } else if (sName == kPlayers) {
            const QDomElement oPlayers = oNode.toElement();
            // Even a failed read may have replaced the persons.
            bApplied = true;
            if (pPlayersHandler->readPlayers(&oPlayers) != Result::Done) {
                SYSLOG_FUNC('E', "%s: the persons cannot be read", qUtf8Printable(sFileName));
                bComplete = false;
            }
        } else if (sName == XmlNames::Details) {
            bDetailsSeen = true;
            const QString sDate = oNode.toElement().attribute(kDateTime);
            if (sDate.isEmpty())
                continue;
            const QDateTime oDate = QDateTime::fromString(sDate, kDateTimeFormat);
            if (!oDate.isValid()) {
                SYSLOG_FUNC('E', "%s: training date \"%s\" cannot be read", qUtf8Printable(sFileName),
                            qUtf8Printable(sDate));
                bComplete = false;
                continue;
            }
            pPlayersHandler->setTrainingDateTime(oDate);
            bDated = true;
        }
    }
    // The date of the training shown before must not name or head this one;
    // a file that changed nothing leaves that training its date.
    if (!bDated && (bComplete || bApplied))
        pPlayersHandler->clearTrainingDateTime();

    // Taken in part, the training on screen is no longer that of the file
    // opened before: a save to the open file must not replace that file.
    if (!bComplete) {
        sTrainingFileName.clear();
        return refuse(QStringLiteral("It could not be read whole. What was read is shown; it is not taken as the "
                                     "open file, so a save does not replace it."));
    }
    // Runs the training does not take (a second entry of a person, more runs
    // than the template holds) are named; the file keeps them, as it is not
    // taken as the open one.
    QStringList lLeftOut;
    QHash<uint, int> mShown;
    for (int i = 0; i < pPlayersHandler->playerCount(); ++i) {
        const TrainingPlayerItem* pItem = pPlayersHandler->playerItem(i);
        if (pItem && pItem->player())
            mShown[pItem->player()->nID] += pItem->runCount();
    }
    for (auto it = oFileRuns.mRuns.constBegin(); it != oFileRuns.mRuns.constEnd(); ++it) {
        const int nLeftOut = it.value() - mShown.value(it.key());
        if (nLeftOut > 0)
            lLeftOut << QStringLiteral("%1 of the %2 runs of %3").arg(nLeftOut).arg(it.value()).arg(
                            oFileRuns.mNames.value(it.key()));
    }
    if (!lLeftOut.isEmpty()) {
        lLeftOut.sort();
        const QString sLeftOut = lLeftOut.join(QStringLiteral(", "));
        SYSLOG_FUNC('W', "%s opened without %s", qUtf8Printable(sFileName), qUtf8Printable(sLeftOut));
        sTrainingFileName.clear();
        if (pWhy)
            *pWhy = QStringLiteral("It was opened without runs the training cannot hold: ") + sLeftOut
                + QStringLiteral(".\nIt is not taken as the open file, so a save does not replace it.");
        return true;
    }
    if (bDetailsSeen) {
        sTrainingFileName = sFileName;
        pState->onOpenFile_slot(sFileName);
    }
    return true;
}
