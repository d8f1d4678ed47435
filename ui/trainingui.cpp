/*
 * Handles the training menu actions: New, Open, Save, export to XLSX and opening a stored report.
 * The constructor copies the widget set and connects each action to its slot. New and Open first
 * offer to save an edited training through saveBeforeReplacing, which calls saveTraining without
 * asking a second time. saveTraining commits pending edits by signal, then writes either to the
 * file the training came from or to a path the handler makes. Opening and exporting are not done
 * here: the chosen path leaves through a signal. The date slot stores a file-name form of the
 * training time, which proposedReportPath uses.
 */
#include "trainingui.h"

#include "applicationstatehandler.h"
#include "helpers.h"
#include "systempreferencies.h"
#include "traininghandler.h"
#include "trainingplayershandler.h"

#include <QAction>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QStringList>
#include <QUrl>

namespace {
// withExtension appends this when a chosen name lacks it.
const QString kTrainingExtension = QStringLiteral(".trn");
const QString kReportExtension = QStringLiteral(".xlsx");

// Returns null when there is no TrainingHandler instance, so every caller checks the result before
// using it.
TrainingPlayersHandler* trainingPersons()
{
    TrainingHandler* pHandler = TrainingHandler::instance();
    return pHandler ? pHandler->trainingPlayersHandler() : nullptr;
}
} // namespace

TrainingUI::TrainingUI(const TWidgets* widgets, QObject* parent)
    : iGui(parent)
{
    // A null widgets pointer leaves sWidgets default-constructed.
    if (widgets)
        sWidgets = *widgets;
    // Pairs each menu action with its slot; connectPresent connects them through
    // QAction::triggered.
    const QList<QPair<QAction*, void (TrainingUI::*)()>> actions = {
        {sWidgets.action_New, &TrainingUI::onActionNew_click_slot},
        {sWidgets.action_Open, &TrainingUI::onActionOpen_click_slot},
        {sWidgets.action_Save, &TrainingUI::onActionSave_click_slot},
        {sWidgets.action_ExportToXLS, &TrainingUI::onActionExportToXLS_click_slot},
        {sWidgets.action_OpenReports, &TrainingUI::onActionOpenReports_click_slot},
    };
    connectPresent(actions, &QAction::triggered);
}

TrainingUI::~TrainingUI() = default;

void TrainingUI::setStateFlags(AppState::TAppStateFlags sFlags)
{
    iGui::setStateFlags(sFlags);
    // Clear shows New and Open, and Edit adds Save. Any other state shows nothing here. Actions
    // are only ever made visible here, never hidden.
    QList<QAction*> lShown;
    if (sFlags.bClear)
        lShown = {sWidgets.action_New, sWidgets.action_Open};
    else if (sFlags.bEdit)
        lShown = {sWidgets.action_New, sWidgets.action_Open, sWidgets.action_Save};
    for (QAction* pAction : qAsConst(lShown)) {
        if (pAction)
            pAction->setVisible(true);
    }
}

QString TrainingUI::withExtension(const QString& sName, const QString& sExtension, bool bKeepExisting)
{
    // The match is case-sensitive. For example, "a.trn" is returned unchanged and "a" becomes
    // "a.trn". "a.TRN" also gets ".trn" appended unless the existing-file check below keeps it.
    if (sName.endsWith(sExtension, Qt::CaseSensitive))
        return sName;
    // Open passes true, so an existing file chosen without the extension is opened under its own
    // name. Export passes false.
    if (bKeepExisting && QFileInfo(sName).isFile())
        return sName;
    return sName + sExtension;
}

bool TrainingUI::saveBeforeReplacing()
{
    const int nAnswer = showQMessageBox(QStringLiteral("New Training"),
                                        QStringLiteral("Do you want to save current training?"),
                                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    // Yes was the answer to whether to save: the save does not ask again.
    if (nAnswer == ResultYes)
        return saveTraining(false);
    // Cancel, Escape or an unanswered box keep the training as it is.
    return nAnswer == ResultNo;
}

void TrainingUI::onActionNew_click_slot()
{
    // Only an edited training prompts. Cancel or a failed save keeps the current training.
    if (ApplicationStateHandler::instance()->isEdit() && !saveBeforeReplacing())
        return;
    ApplicationStateHandler::instance()->onClear_slot();
}

void TrainingUI::onActionOpen_click_slot()
{
    TrainingPlayersHandler* pPersons = trainingPersons();
    // The prompt needs both an edit and at least one person, so an edited training with no persons
    // is replaced without asking.
    const bool bHasPersons = pPersons && pPersons->playerCount() > 0;
    if (ApplicationStateHandler::instance()->isEdit() && bHasPersons && !saveBeforeReplacing())
        return;
    openTrainingFile();
}

void TrainingUI::onActionSave_click_slot()
{
    saveTraining();
}

bool TrainingUI::openTrainingFile()
{
    const QString sChosen =
        QFileDialog::getOpenFileName(parentWidget(), tr("Open Team"), SystemPreferencies::instance()->trainingsDir(),
                                     tr("*.trn"));
    if (sChosen.isEmpty())
        return false;
    emit onOpenTrainingFromFile_signal(withExtension(sChosen, kTrainingExtension, true));
    return true;
}

bool TrainingUI::saveTraining(bool bAsk)
{
    // Emitted first, so pending edits are committed before the state is read and the file is
    // written.
    emit onCommitAllData_signal();

    TrainingHandler* pHandler = TrainingHandler::instance();
    ApplicationStateHandler* pState = ApplicationStateHandler::instance();
    // The file the training was opened from or last saved to, while the
    // training on screen is that file's: NEW clears the state, and an OPEN in
    // part leaves no file name behind.
    const AppState::TAppStateFlags sFlags = pState->stateFlags();
    const QString sOwnFile = (sFlags.bOpen || sFlags.bSave) ? pHandler->trainingFileName() : QString();
    // The training's own file is unchanged, so nothing is written and the call counts as a
    // success.
    if (!sOwnFile.isEmpty() && !sFlags.bEdit) {
        showQMessageBox(QStringLiteral("Save training"),
                        QStringLiteral("The training has not changed since it was opened or saved:\n")
                            + QFileInfo(sOwnFile).fileName(),
                        QMessageBox::Ok);
        return true;
    }
    QString sPath;
    QString sFileName;
    // When the handler can make a path, the own file takes precedence over that path. A missing
    // template name or missing persons stops the save with a message.
    switch (pHandler->makeTrainingFilePath(sPath, sFileName)) {
    case TrainingHandler::TrainingFilePath::Made:
        if (!sOwnFile.isEmpty()) {
            sPath = sOwnFile;
            sFileName = QFileInfo(sOwnFile).fileName();
        }
        break;
    case TrainingHandler::TrainingFilePath::NoTemplateName:
        showQMessageBox(QStringLiteral("Unable to save training"), QStringLiteral("Please enter template name."),
                        QMessageBox::Ok);
        return false;
    case TrainingHandler::TrainingFilePath::NoPersons:
        showQMessageBox(QStringLiteral("Unable to save training"), QStringLiteral("Please add persons."),
                        QMessageBox::Ok);
        return false;
    }

    const QString sQuestion = QStringLiteral("Would you like to save the training?\n") + sFileName;
    // saveBeforeReplacing passes false, because its own question already counted as the answer.
    if (bAsk
        && showQMessageBox(QStringLiteral("Save training"), sQuestion, QMessageBox::Yes | QMessageBox::No)
            != ResultYes)
        return false;
    if (!pHandler->saveTraining(sPath)) {
        showQMessageBox(QStringLiteral("Unable ta save training"), sQuestion, QMessageBox::Ok);
        return false;
    }
    // The next SAVE replaces this file.
    pHandler->setTrainingFileName(sPath);
    // Records the save in the application state, using the path just written.
    pState->onSaveFile_slot(sPath);
    return true;
}

QString TrainingUI::proposedReportPath() const
{
    QStringList lParts;
    QString sGroup;
    if (TrainingPlayersHandler* pPersons = trainingPersons())
        pPersons->groupName(sGroup);
    const QString sTemplate = TrainingHandler::instance()->getTemplateParams().getName();
    // Empty parts are dropped and the others are joined with '-'. For example, group G, template T
    // and date stamp D give "G-T-D.xlsx" in the export directory. All three empty give
    // "report.xlsx".
    for (const QString& sPart : {sGroup, sTemplate, sTrainingDateTime}) {
        if (!sPart.isEmpty())
            lParts.append(safeFileNamePart(sPart));
    }
    const QString sBase = lParts.isEmpty() ? QStringLiteral("report") : lParts.join(QLatin1Char('-'));
    return SystemPreferencies::instance()->exportDir() + QLatin1Char('/') + sBase + kReportExtension;
}

void TrainingUI::onActionExportToXLS_click_slot()
{
    const QString sChosen =
        QFileDialog::getSaveFileName(parentWidget(), tr("Export Data to XLSX"), proposedReportPath(), tr("*.xlsx"));
    if (sChosen.isEmpty())
        return;
    emit onExportDataToXLSToFile_signal(withExtension(sChosen, kReportExtension, false));
}

void TrainingUI::onActionOpenReports_click_slot()
{
    const QString sChosen = QFileDialog::getOpenFileName(parentWidget(), tr("Open Report"),
                                                         SystemPreferencies::instance()->exportDir(), tr("*.*"));
    if (sChosen.isEmpty())
        return;
    QDesktopServices::openUrl(QUrl::fromLocalFile(sChosen));
}

void TrainingUI::onSetTrainingDataTime_slot(QDateTime oDateTime, bool bShow)
{
    // The file-name form is stored even when the label is hidden, so report names keep the time.
    // The label shows dotted-date form only when bShow is set, and otherwise a blank.
    sTrainingDateTime = oDateTime.toString(QStringLiteral("yyyy_MM_dd_hh_mm"));
    if (!sWidgets.label_TrainingDateTime)
        return;
    sWidgets.label_TrainingDateTime->setText(bShow ? oDateTime.toString(QStringLiteral("dd.MM.yyyy hh:mm"))
                                                   : QStringLiteral(" "));
}
