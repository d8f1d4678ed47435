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

#include <list>
#include <vector>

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

// A training file read whole, in document order, before the training takes
// any of it: each element is read once, here, and what is applied afterwards
// is what was read.
struct TFilePart {
    enum TKind { Template, Players, Details } eKind = Details;
    QDomNode oNode;                   // Template: the element, whose settings are applied with it
    TemplateParams oTemplate;
    std::vector<TrainingPlayersHandler::TFilePerson> lPersons;
    QDateTime oDate;                  // Details: invalid when the file gives none
};

// Reads the training's elements without applying anything; empty when all of
// them read, else what cannot be read, for the user.
QString readParts(const QDomElement& oRoot, std::list<TFilePart>& lParts)
{
    for (QDomElement oElement = oRoot.firstChildElement(); !oElement.isNull();
         oElement = oElement.nextSiblingElement()) {
        const QString sName = oElement.tagName();
        if (sName != XmlNames::Template && sName != kPlayers && sName != XmlNames::Details)
            continue;
        lParts.emplace_back();
        TFilePart& oPart = lParts.back();
        if (sName == XmlNames::Template) {
            oPart.eKind = TFilePart::Template;
            oPart.oNode = oElement;
            oPart.oTemplate = TemplateParams(SystemPreferencies::instance()->templatesDir());
            // The settings it carries are applied with it, once the whole file has read.
            if (oPart.oTemplate.readXml(&oPart.oNode, false) != Result::Done)
                return QStringLiteral("The template cannot be read.");
        } else if (sName == kPlayers) {
            oPart.eKind = TFilePart::Players;
            QString sWhy;
            if (TrainingPlayersHandler::readPersons(&oElement, oPart.lPersons, &sWhy) != Result::Done)
                return sWhy;
        } else {
            oPart.eKind = TFilePart::Details;
            const QString sDate = oElement.attribute(kDateTime);
            if (!sDate.isEmpty()) {
                oPart.oDate = QDateTime::fromString(sDate, kDateTimeFormat);
                if (!oPart.oDate.isValid())
                    return QStringLiteral("The training date \"%1\" cannot be read.").arg(sDate);
            }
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
    QString sWhyNot;
    if (!XmlFile::read(sFileName, oDoc, &sWhyNot)) {
        if (sWhyNot.isEmpty())
            sWhyNot = QStringLiteral("it is missing, damaged or no XML file.");
        return refuse(QStringLiteral("It could not be read: ") + sWhyNot + kUnchanged);
    }
    const QDomElement oRoot = oDoc.documentElement();
    if (oRoot.tagName() != kRoot) {
        SYSLOG_FUNC('E', "%s is no training file (root %s)", qUtf8Printable(sFileName),
                    qUtf8Printable(oRoot.tagName()));
        return refuse(QStringLiteral("It could not be read: it is no training file.") + kUnchanged);
    }
    // The file is read whole before the training takes any of it: a fault in a
    // late run would otherwise leave the earlier part on screen (and a later
    // save would write it without the runs left behind), and the settings a
    // template carries would rule every later run of a training never opened.
    std::list<TFilePart> lParts;
    const QString sUnreadable = readParts(oRoot, lParts);
    if (!sUnreadable.isEmpty()) {
        SYSLOG_FUNC('E', "%s cannot be read whole: %s Nothing of it is opened", qUtf8Printable(sFileName),
                    qUtf8Printable(sUnreadable));
        return refuse(QStringLiteral("It could not be read whole, so nothing of it was opened. ") + sUnreadable
                      + kUnchanged);
    }
    // The runs the file holds per person, all its entries counted, with the
    // names it gives them.
    QHash<uint, int> mFileRuns;
    QHash<uint, QString> mFileNames;
    for (const TFilePart& oPart : lParts) {
        for (const TrainingPlayersHandler::TFilePerson& oPerson : oPart.lPersons) {
            const uint nId = oPerson.sIds.nPlayerId;
            mFileRuns[nId] += oPerson.pRead->runCount();
            if (!mFileNames.contains(nId))
                mFileNames.insert(nId, (oPerson.sSurname + QLatin1Char(' ') + oPerson.sName).trimmed());
        }
    }

    // Loading changes the training; none of it is an edit by the user.
    oBusy.lock();
    // The training on screen is replaced from here on: the file it came from
    // is not this one's, and no save may write this training into it.
    sTrainingFileName.clear();
    bool bDetailsSeen = false;
    bool bDated = false;
    for (TFilePart& oPart : lParts) {
        switch (oPart.eKind) {
        case TFilePart::Template:
            TemplateParams::applySettings(&oPart.oNode);
            // The template editor shows it and applies it back to this handler;
            // it releases the lock when done, so it is taken again.
            emit on_setTemplate_signal(oPart.oTemplate);
            oBusy.lock();
            break;
        case TFilePart::Players:
            pPlayersHandler->takePersons(oPart.lPersons);
            break;
        case TFilePart::Details:
            bDetailsSeen = true;
            if (oPart.oDate.isValid()) {
                pPlayersHandler->setTrainingDateTime(oPart.oDate);
                bDated = true;
            }
            break;
        }
    }
    // The date of the training shown before must not name or head this one.
    if (!bDated)
        pPlayersHandler->clearTrainingDateTime();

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
    for (auto it = mFileRuns.constBegin(); it != mFileRuns.constEnd(); ++it) {
        const int nLeftOut = it.value() - mShown.value(it.key());
        if (nLeftOut > 0)
            lLeftOut << QStringLiteral("%1 of the %2 runs of %3").arg(nLeftOut).arg(it.value()).arg(
                            mFileNames.value(it.key()));
    }
    if (!lLeftOut.isEmpty()) {
        lLeftOut.sort();
        const QString sLeftOut = lLeftOut.join(QStringLiteral(", "));
        SYSLOG_FUNC('W', "%s opened without %s", qUtf8Printable(sFileName), qUtf8Printable(sLeftOut));
        if (pWhy)
            *pWhy = QStringLiteral("It was opened without runs the training cannot hold: ") + sLeftOut
                + QStringLiteral(".\nIt is not taken as the open file, so a save does not replace it.");
    } else if (bDetailsSeen) {
        // A file without its "Details" (older or hand-made) is not recorded as
        // the training's own: a save makes a new file and leaves it as it is.
        sTrainingFileName = sFileName;
    }
    // Opened, and not edited; with no file of its own when none was recorded.
    pState->onOpenFile_slot(sTrainingFileName);
    return true;
}
