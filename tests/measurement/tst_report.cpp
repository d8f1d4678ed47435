#include "applicationstatehandler.h"
#include "dataexporter.h"
#include "playersdatabase.h"
#include "servicesfixture.h"
#include "systempreferencies.h"
#include "testworkdir.h"
#include "tinyvolume.h"
#include "traininghandler.h"
#include "trainingplayershandler.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

// The spreadsheet export: which file is written, replaced or left alone, and
// when the desktop is asked to open it. The workbooks of the scenarios are
// kept in QUENDAL_REPORT_OUT, where an independent reader (check_report.py,
// run by CTest after this test) checks their sheets, cells and formats.
namespace {

const QString kData = QStringLiteral(QUENDAL_TEST_DATA "/trainings");
const QString kOut = QStringLiteral(QUENDAL_REPORT_OUT);

} // namespace

class TestReport : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void scenarios_data();
    void scenarios();
    void replacesExistingFile();
    void failedExport_data();
    void failedExport();
    void brokenTargetKeepsTheOldReport_data();
    void brokenTargetKeepsTheOldReport();

private:
    std::unique_ptr<servicesfixture::GuardedWorkDir> pWorkDir;
    TrainingHandler* pHandler = nullptr;
    QList<QUrl> lOpened;
};

void TestReport::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("QuendalTests"));
    QCoreApplication::setApplicationName(QStringLiteral("tst_report"));
    // No workbook of an earlier run may stand in for one this run failed to write.
    QDir(kOut).removeRecursively();
    QVERIFY(QDir().mkpath(kOut));
}

void TestReport::init()
{
    pWorkDir = std::make_unique<servicesfixture::GuardedWorkDir>();
    QVERIFY(servicesfixture::copyPersonsData(kData));

    SystemPreferencies::instance()->load();
    PlayersDatabase::instance()->loadFrom(pWorkDir->filePath("groups.grp"), pWorkDir->filePath("persons"));
    pHandler = TrainingHandler::instance();
    // The template editor's part when a training file is opened.
    connect(pHandler, &TrainingHandler::on_setTemplate_signal, pHandler, [this](TemplateParams oTemplate) {
        pHandler->onCreateNewTraining_slot(oTemplate);
    });
    lOpened.clear();
    DataExporter::instance()->setOpenUrlHook([this](const QUrl& oUrl) {
        lOpened << oUrl;
        return true;
    });
}

void TestReport::cleanup()
{
    delete DataExporter::instance();
    delete pHandler;
    pHandler = nullptr;
    servicesfixture::deleteServices();
    pWorkDir.reset();
}

void TestReport::scenarios_data()
{
    QTest::addColumn<QString>("sName");
    QTest::addColumn<QString>("sTraining");
    QTest::addColumn<uint>("nDeleted"); // a person deleted from the database before opening; 0 none
    QTest::addColumn<int>("nPersons");
    QTest::addColumn<bool>("bMeasurable"); // a course the stations can be set for
    QTest::newRow("three persons, rest time, note, unfinished run")
        << "report_full" << "report_full" << 0u << 3 << true;
    QTest::newRow("no persons, lap course") << "report_empty" << "report_empty" << 0u << 0 << true;
    // Kept for its results, though no station is set for one gate.
    QTest::newRow("one gate, no rest time") << "report_onegate" << "report_onegate" << 0u << 1 << false;
    QTest::newRow("backward and forward shuttle") << "report_shuttle" << "report_shuttle" << 0u << 2 << true;
    // Bob's runs are reported under the names the file stores.
    QTest::newRow("a person deleted since") << "report_deleted" << "report_full" << 1002u << 3 << true;
}

void TestReport::scenarios()
{
    QFETCH(QString, sName);
    QFETCH(QString, sTraining);
    QFETCH(uint, nDeleted);
    QFETCH(int, nPersons);
    QFETCH(bool, bMeasurable);
    if (nDeleted != 0)
        QVERIFY(PlayersDatabase::instance()->deletePlayer(nDeleted));
    QVERIFY(pHandler->openTrainingFile(kData + '/' + sTraining + ".trn"));
    if (!bMeasurable)
        QUENDAL_VERIFY_LOGGED(*pWorkDir, {QStringLiteral("cannot be measured")});
    QCOMPARE(pHandler->trainingPlayersHandler()->playerCount(), nPersons);

    const QString sFile = sName + ".xlsx";
    DataExporter::instance()->onExportDataToXLS_slot(sFile);
    // The desktop gets the full path: it would resolve a relative one elsewhere.
    QCOMPARE(lOpened, QList<QUrl>{QUrl::fromLocalFile(pWorkDir->filePath(sFile))});
    // Only the workbook is left: the temporary file was moved onto it.
    QCOMPARE(QDir().entryList({sName + "*"}, QDir::Files), QStringList{sFile});
    QVERIFY(readFileBytes(sFile).startsWith("PK"));

    QFile::remove(kOut + '/' + sFile);
    QVERIFY(QFile::copy(sFile, kOut + '/' + sFile));
}

void TestReport::replacesExistingFile()
{
    QVERIFY(pHandler->openTrainingFile(kData + "/report_full.trn"));
    QVERIFY(writeFileBytes(QStringLiteral("export/old.xlsx"), "an older report"));
    const QString sFile = pWorkDir->filePath("export/old.xlsx");
    DataExporter::instance()->onExportDataToXLS_slot(sFile);
    QVERIFY(readFileBytes(sFile).startsWith("PK"));
    QCOMPARE(QDir(QStringLiteral("export")).entryList(QDir::Files), QStringList{"old.xlsx"});
    QCOMPARE(lOpened, QList<QUrl>{QUrl::fromLocalFile(sFile)});

    // A name as long as the file system allows leaves room for the temporary
    // file beside it.
    const QString sLong = pWorkDir->filePath("export/" + QString(250, QLatin1Char('r')) + ".xlsx");
    QVERIFY(writeFileBytes(sLong, "an older report"));
    DataExporter::instance()->onExportDataToXLS_slot(sLong);
    QVERIFY(readFileBytes(sLong).startsWith("PK"));
    QCOMPARE(QDir(QStringLiteral("export")).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

void TestReport::failedExport_data()
{
    QTest::addColumn<QString>("sTarget");
    QTest::addColumn<QString>("sExisting"); // "dir" for a folder of that name
    QTest::addColumn<bool>("bReadOnly");
    QTest::addColumn<QString>("sLogged"); // in the line of each of the two tries
    QTest::newRow("empty name") << "" << "" << false << "";
    QTest::newRow("missing folder") << "missing/report.xlsx" << "" << false
                                    << "cannot open missing/report.xlsx for writing";
    QTest::newRow("folder of that name") << "report.xlsx" << "dir" << false << "report.xlsx is a folder";
    // Moving a file over it would succeed although the file forbids writing.
    QTest::newRow("read-only report") << "report.xlsx" << "an older report" << true << "report.xlsx is read-only";
}

void TestReport::failedExport()
{
    QFETCH(QString, sTarget);
    QFETCH(QString, sExisting);
    QFETCH(bool, bReadOnly);
    QFETCH(QString, sLogged);
    QVERIFY(pHandler->openTrainingFile(kData + "/report_full.trn"));
    if (sExisting == QLatin1String("dir"))
        QVERIFY(QDir().mkpath(sTarget));
    else if (!sExisting.isEmpty())
        QVERIFY(writeFileBytes(sTarget, sExisting.toUtf8()));
    if (bReadOnly)
        QVERIFY(QFile::setPermissions(sTarget, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    const QStringList lBefore = QDir().entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    QSignalSpy oMessages(DataExporter::instance(), &DataExporter::onShowMessage_signal);

    QVERIFY(!DataExporter::instance()->exportTraining(sTarget, pHandler->getTemplateParams(),
                                                      *pHandler->trainingPlayersHandler()));
    DataExporter::instance()->onExportDataToXLS_slot(sTarget);
    QVERIFY(lOpened.isEmpty());
    // The trainer is told, with the place; no name chosen is no export asked for.
    if (sTarget.isEmpty()) {
        QCOMPARE(oMessages.count(), 0);
    } else {
        QCOMPARE(oMessages.count(), 1);
        QCOMPARE(oMessages.at(0).at(0).value<GUI::TMessageBoxType>(), GUI::MessageBox_Critical);
        QCOMPARE(oMessages.at(0).at(1).toString(), QStringLiteral("Export Data to XLSX"));
        QCOMPARE(oMessages.at(0).at(2).toString(),
                 QStringLiteral("The report could not be written to\n")
                     + QDir::toNativeSeparators(pWorkDir->filePath(sTarget)));
    }
    QCOMPARE(QDir().entryList(QDir::AllEntries | QDir::NoDotAndDotDot), lBefore);
    if (sExisting == QLatin1String("dir"))
        QVERIFY(QFileInfo(sTarget).isDir());
    else if (!sExisting.isEmpty())
        QCOMPARE(readFileBytes(sTarget), sExisting.toUtf8());
    if (!sLogged.isEmpty())
        QUENDAL_VERIFY_LOGGED(*pWorkDir, {sLogged, sLogged});
}

void TestReport::brokenTargetKeepsTheOldReport_data()
{
    QTest::addColumn<QString>("sCase");
    QTest::addColumn<QString>("sLogged");
    QTest::newRow("full disk") << "full" << "No space left on device; the old file is kept";
    QTest::newRow("link to a report elsewhere") << "link" << "is a symbolic link; not written through it";
    QTest::newRow("dangling link") << "dangling" << "is a symbolic link; not written through it";
}

void TestReport::brokenTargetKeepsTheOldReport()
{
    QFETCH(QString, sCase);
    QFETCH(QString, sLogged);
    QVERIFY(pHandler->openTrainingFile(kData + "/report_full.trn"));
    const QByteArray aOld = "an older report";
    QVERIFY(writeFileBytes(QStringLiteral("elsewhere/kept.xlsx"), aOld));
    const QString sElsewhere = pWorkDir->filePath(QStringLiteral("elsewhere/kept.xlsx"));
    const QString sTarget = pWorkDir->filePath(QStringLiteral("export/report.xlsx"));
    std::unique_ptr<TinyVolume> pVolume;
    if (sCase == QLatin1String("full")) {
        pVolume = std::make_unique<TinyVolume>(QStringLiteral("export"));
        if (!pVolume->isMounted())
            QSKIP(qPrintable(pVolume->reason()));
        QVERIFY(writeFileBytes(sTarget, aOld));
        QVERIFY(pVolume->fill());
    } else {
        QVERIFY(QDir().mkpath(QStringLiteral("export")));
        QVERIFY(QFile::link(sCase == QLatin1String("link") ? sElsewhere : pWorkDir->filePath("elsewhere/new.xlsx"),
                            sTarget));
    }
    QSignalSpy oMessages(DataExporter::instance(), &DataExporter::onShowMessage_signal);

    DataExporter::instance()->onExportDataToXLS_slot(sTarget);
    QCOMPARE(oMessages.count(), 1);
    QVERIFY(lOpened.isEmpty());
    QUENDAL_VERIFY_LOGGED(*pWorkDir, {sLogged});
    if (pVolume)
        QCOMPARE(readFileBytes(sTarget), aOld);
    else
        QVERIFY(QFileInfo(sTarget).isSymLink());
    QCOMPARE(readFileBytes(sElsewhere), aOld);
    QCOMPARE(QDir(QStringLiteral("elsewhere")).entryList(QDir::Files), QStringList{"kept.xlsx"});
    const QStringList lExport = QDir(QStringLiteral("export")).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    QCOMPARE(lExport, pVolume ? QStringList({"ballast", "report.xlsx"}) : QStringList{"report.xlsx"});
}

QTEST_MAIN(TestReport)
#include "tst_report.moc"
