// A training file carries the settings it was measured with: opened, they are
// in force; refused, nothing of it is. A run measured afterwards, through the
// emulator and the real link, takes its gate times by the rule of the settings
// in force (the fixture: trainingenginefixture.h).

#include "trainingenginefixture.h"

#include <QDomDocument>

namespace {

// Every setting the training file's settings element can carry, as text.
QString settingsText()
{
    QDomDocument oDoc;
    QDomElement oRoot = oDoc.createElement(QStringLiteral("S"));
    oDoc.appendChild(oRoot);
    SystemPreferencies::instance()->writeXml(oDoc, oRoot, false);
    return oDoc.toString(-1);
}

} // namespace

class TestOpenThenMeasure : public QObject, private TrainingEngineFixture
{
    Q_OBJECT

private slots:
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    void settingsFollowOnlyAnOpenedFile_data();
    void settingsFollowOnlyAnOpenedFile();
};

void TestOpenThenMeasure::settingsFollowOnlyAnOpenedFile_data()
{
    QTest::addColumn<QString>("sBreak"); // put in for the first run's state; empty: the file reads whole
    QTest::addColumn<int>("nDuration");
    QTest::newRow("refused: a run of the last person cannot be read") << "x" << 1950;
    QTest::newRow("opened") << QString() << 2000;
}

void TestOpenThenMeasure::settingsFollowOnlyAnOpenedFile()
{
    QFETCH(QString, sBreak);
    QFETCH(int, nDuration);
    // The defaults: metric, error correction on, no backlight.
    QCOMPARE(SystemPreferencies::instance()->values().eSystem, 0);
    QCOMPARE(SystemPreferencies::instance()->stationFilter(), 0);
    const QString sBefore = settingsText();

    // Measured in imperial units with error correction off and the display lit.
    QString sText = QString::fromUtf8(readFileBytes(QStringLiteral(QUENDAL_TEST_DATA "/trainings/hand_written.trn")));
    const QString sMetric = QStringLiteral("System=\"Metric\" StationFilter=\"ECP_ON\"");
    const QString sBacklight = QStringLiteral("BacklightEnabled=\"0\"");
    QVERIFY(sText.contains(sMetric) && sText.contains(sBacklight));
    sText.replace(sMetric, QStringLiteral("System=\"Imperial\" StationFilter=\"ECP_OFF\""));
    sText.replace(sBacklight, QStringLiteral("BacklightEnabled=\"1\""));
    if (!sBreak.isEmpty()) {
        const int nAt = sText.lastIndexOf(QStringLiteral("RunState=\"0\""));
        QVERIFY(nAt > 0);
        sText.replace(nAt, 12, QStringLiteral("RunState=\"%1\"").arg(sBreak));
    }
    QVERIFY(writeFileBytes(QStringLiteral("measured.trn"), sText.toUtf8()));

    QString sWhy;
    QCOMPARE(pTraining->openTrainingFile(QStringLiteral("measured.trn"), &sWhy), sBreak.isEmpty());
    if (sBreak.isEmpty()) {
        QVERIFY2(sWhy.isEmpty(), qPrintable(sWhy));
        QCOMPARE(SystemPreferencies::instance()->values().eSystem, 1);
        QCOMPARE(SystemPreferencies::instance()->stationFilter(), 1);
    } else {
        QUENDAL_VERIFY_LOGGED(*pWorkDir, {QStringLiteral("measured.trn cannot be read whole")});
        QVERIFY2(sWhy.endsWith(QStringLiteral("The training on screen is unchanged.")), qPrintable(sWhy));
        QCOMPARE(settingsText(), sBefore);
    }

    // The start is a passage of two coverings: the longest begins at 550 (the
    // rule with error correction on), the first at 500 (off); the finish at 2500.
    QVERIFY(startTraining(servicesfixture::twoGateCourse()));
    pPersons->selectPlayerRun(nAnn, -1);
    play(QStringLiteral("500 pass 11 30 20 200\n2500 pass 12 80\n"));
    TrainingPlayerItem* pAnn = pPersons->playerItemById(nAnn);
    QTRY_VERIFY_WITH_TIMEOUT(pAnn->runCount() == 1 && pAnn->run(0)->isFinished(), 15000);
    QCOMPARE(pAnn->runDuration(0), nDuration);
}

QTEST_MAIN(TestOpenThenMeasure)
#include "tst_openthenmeasure.moc"
