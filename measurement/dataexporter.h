#pragma once

#include "guitypes.h"
#include "singleinstance.h"

#include <QObject>
#include <QString>

#include <functional>

class QUrl;
class TemplateParams;
class TrainingPlayersHandler;

// Exports the current training as a spreadsheet workbook and hands the file to
// the desktop's default application. The workbook is written to a private
// temporary file and replaces the target (AtomicFile) only when it was written
// whole, so a failed export never costs the previous report; the file is opened
// only after a successful export. One per process, GUI thread only.
class DataExporter : public QObject
{
    Q_OBJECT
public:
    // Opens a finished file; returns whether the desktop took it.
    typedef std::function<bool(const QUrl& oUrl)> TOpenUrlHook;

    static DataExporter* instance(QObject* parent = nullptr);
    // The existing instance or null; never creates one.
    static DataExporter* existing() { return SingleInstance<DataExporter>::existing(); }
    ~DataExporter() override;

    // Replaces the desktop hand-over (QDesktopServices::openUrl); an empty hook
    // puts the desktop back.
    void setOpenUrlHook(TOpenUrlHook fHook);

    // Writes the training's report to sFileName (characters unchanged) and
    // opens it. False when the name is empty or the file could not be written;
    // then nothing is opened and a previous file of that name stays as it was.
    bool exportTraining(const QString& sFileName, const TemplateParams& oTemplate,
                        const TrainingPlayersHandler& oPlayers);

signals:
    // A critical box for the user: the chosen report could not be written.
    void onShowMessage_signal(GUI::TMessageBoxType eMessageType, QString qsTitle, QString qsText);

public slots:
    // The template of the training handler and its persons handler; a failed
    // export is announced through onShowMessage_signal.
    void onExportDataToXLS_slot(QString sFileName);

private:
    explicit DataExporter(QObject* parent);
    bool writeWorkbook(const QString& sFileName, const TemplateParams& oTemplate,
                       const TrainingPlayersHandler& oPlayers);

    friend class SingleInstance<DataExporter>;
    TOpenUrlHook fOpenUrl;
};
