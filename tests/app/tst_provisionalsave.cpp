// SAVE in the real window while a time shown may still change, over the
// receiver emulator: the file gets the run as it stands, and a late report
// that changes or withdraws it afterwards marks the training changed, so NEW
// asks, the file a shutdown writes at that moment holds the new state, and the
// next SAVE writes it. Beside its control, where nothing changes after the SAVE.

#include "sessionfixture.h"
#include "storedruns.h"

#include <applicationstatehandler.h>
#include <traininghandler.h>
#include <trainingplayeritem.h>
#include <trainingplayershandler.h>
#include <trainingrecovery.h>

#include <QDomDocument>
#include <QRadioButton>
#include <QtTest>

namespace {

// Anna on the course's gates 0, 1 and 9 (0, 10 and 30 m), flying start:
// 1000 -> 2200 -> 4600. Somebody crosses the finish at 4300, reported at
// once (3.300 s shown); her own finish is reported some 2.3 s late.
const char* const kStrayThenLateFinish = "1000 pass 0 80\n2200 pass 1 80\n4300 pass 9 80\n4590 delay 9 2310\n"
                                         "4600 pass 9 80\n";
// The same, her own finish at 4900 reported some 9 s late: her run has
// closed with 3.300 s by then, and is taken back.
const char* const kStrayThenFinishPastTheBound = "1000 pass 0 80\n2200 pass 1 80\n4300 pass 9 80\n4890 delay 9 9000\n"
                                                 "4900 pass 9 80\n";
const char* const kInTime = "1000 pass 0 80\n2200 pass 1 80\n4600 pass 9 80\n";

// The durations of the runs the file stores for the person named.
QList<int> storedDurations(const QString& sPath, const QString& sSurname)
{
    return storedruns::durations(sPath, [&sSurname](const QDomElement& oPlayer) {
        return oPlayer.attribute(QStringLiteral("Surname")) == sSurname;
    });
}

} // namespace

class TestProvisionalSave : public SessionFixture
{
    Q_OBJECT

private slots:
    void init() { startApplication(); }
    void cleanup() { endApplication(); }

    void laterReportAfterSave_data();
    void laterReportAfterSave();

private:
    // Anna's runs as the table has them, in ms.
    QList<int> annasDurations() const
    {
        const TrainingPlayerItem* pAnna = persons()->playerItem(0);
        QList<int> l;
        for (int i = 0; pAnna && i < pAnna->runCount(); ++i)
            l << pAnna->runDuration(i);
        return l;
    }
};

void TestProvisionalSave::laterReportAfterSave_data()
{
    QTest::addColumn<QString>("sScenario");
    QTest::addColumn<QString>("sShownAtSave");
    QTest::addColumn<bool>("bChangedAfter");
    QTest::addColumn<int>("nSaveAtMs");   // the SAVE once the run shows and the master clock is past this
    QTest::addColumn<int>("nLastReportMs");
    QTest::newRow("her own finish reported late") << kStrayThenLateFinish << "3.300 s" << true << 0 << 6900;
    QTest::newRow("control: nothing reported late") << kInTime << "3.600 s" << false << 0 << 4600;
    QTest::newRow("her own finish reported past the bound, saved once her run closed")
        << kStrayThenFinishPastTheBound << "3.300 s" << true << 9000 << 13900;
}

void TestProvisionalSave::laterReportAfterSave()
{
    QFETCH(QString, sScenario);
    QFETCH(QString, sShownAtSave);
    QFETCH(bool, bChangedAfter);
    QFETCH(int, nSaveAtMs);
    QFETCH(int, nLastReportMs);
    startFlyingSprint();

    const quint32 nBase = pEmulator->masterClock();
    playSprint(sScenario);
    QTRY_COMPARE_WITH_TIMEOUT(rowCells(kAnna).value(0), sShownAtSave, kLinkTimeoutMs);
    QVERIFY(QTest::qWaitFor([this, nBase, nSaveAtMs]() { return qint32(pEmulator->masterClock() - nBase) > nSaveAtMs; },
                            kLinkTimeoutMs));
    QCOMPARE(rowCells(kAnna).value(0), sShownAtSave);
    const QStringList lAsked = trigger(QStringLiteral("SAVE"), QStringLiteral("Yes"));
    QVERIFY2(lAsked.value(0).startsWith(QLatin1String("|Save training|Would you like to save the training?\n")),
             qPrintable(lAsked.join('|')));
    QCOMPARE(trainingFiles().size(), 1);
    const QString sFile = trainingFiles().constFirst();
    QCOMPARE(storedDurations(sFile, QStringLiteral("Adams")), QList<int>({sShownAtSave.left(5).remove('.').toInt()}));

    // Past the last report that could change her run.
    QVERIFY(QTest::qWaitFor([this, nBase, nLastReportMs]() { return qint32(pEmulator->masterClock() - nBase) > std::max(4600 + 6500, nLastReportMs + 4500); },
                            kLinkTimeoutMs + 10000));
    QTRY_VERIFY_WITH_TIMEOUT(!persons()->isRunInProgress(), kLinkTimeoutMs);
    const QList<int> lFinal = annasDurations();
    // Her own time, or none where the passages cannot tell: never the stray's.
    QVERIFY(lFinal.isEmpty() || lFinal == QList<int>({3600}));
    QCOMPARE(rowCells(kAnna).value(0) != sShownAtSave, bChangedAfter);
    QCOMPARE(ApplicationStateHandler::instance()->isEdit(), bChangedAfter);

    // A shutdown at this moment writes the training when, and as, it changed.
    const QString sRecovered = TrainingRecovery::saveUnsaved();
    QCOMPARE(!sRecovered.isEmpty(), bChangedAfter);
    if (bChangedAfter)
        QCOMPARE(storedDurations(sRecovered, QStringLiteral("Adams")), lFinal);

    if (!bChangedAfter) {
        QCOMPARE(trigger(QStringLiteral("SAVE"), QStringLiteral("OK")).value(0),
                 QStringLiteral("|Save training|The training has not changed since it was opened or saved:\n")
                     + QFileInfo(sFile).fileName());
        // NEW does not ask: nothing would be lost.
        QCOMPARE(trigger(QStringLiteral("NEW"), QStringLiteral("Cancel")), QStringList());
        QTRY_COMPARE(personNames(), QStringList());
        return;
    }
    // NEW asks; cancelled, the training stays.
    QCOMPARE(trigger(QStringLiteral("NEW"), QStringLiteral("Cancel")),
             QStringList({"|New Training|Do you want to save current training?"}));
    QCOMPARE(personNames(), QStringList({kAnna, kBob}));
    // The next SAVE writes what the table shows, into the same file.
    QCOMPARE(trigger(QStringLiteral("SAVE"), QStringLiteral("Yes")), lAsked);
    QCOMPARE(storedDurations(sFile, QStringLiteral("Adams")), lFinal);
    QVERIFY(!ApplicationStateHandler::instance()->isEdit());
}

QTEST_MAIN(TestProvisionalSave)
#include "tst_provisionalsave.moc"
