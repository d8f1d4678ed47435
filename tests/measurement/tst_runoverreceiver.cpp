// A common run measured over the whole chain: the receiver emulator plays the
// stations on a pseudo-terminal, the real link reads their reports through a
// QSerialPort, the station handler turns them into events groups and the run
// takes them. Passage times are scripted in master time, so the stamps are exact.

#include "emulatorscenario.h"
#include "receiveremulator.h"
#include "runfactory.h"
#include "resultcodes.h"
#include "runtesthelpers.h"
#include "stationhandler.h"
#include "systempreferencies.h"
#include "servicesfixture.h"
#include "testworkdir.h"

#include <receiverportsource.h>
#include <rf_master.h>

#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace runtest;

class TestRunOverReceiver : public QObject
{
    Q_OBJECT
private slots:
    void commonRunFromEmulatedStations();
};

void TestRunOverReceiver::commonRunFromEmulatedStations()
{
    servicesfixture::GuardedWorkDir oWorkDir;
    SystemPreferencies* pPreferences = SystemPreferencies::instance();
    pPreferences->load();
    SystemPreferences::TSystemSettings sValues = pPreferences->values();
    sValues.eStationFilter = SystemPreferences::ECP_ON;
    pPreferences->setValues(sValues);

    ReceiverEmulator oEmulator;
    QVERIFY(oEmulator.open());
    auto pPorts = std::make_shared<ListReceiverPortSource>(
        QList<TReceiverPort>{ListReceiverPortSource::receiverPort(oEmulator.portName(), QStringLiteral("SIM0"))});

    // Course 0, 1, 9 on the gate ids 11, 12, 13.
    const TemplateParams oTemplate = makeTemplate(Training::RunType_Common, Training::StartType_Normal, 3);
    std::unique_ptr<Run> pRun(createRun(nullptr, oTemplate));
    QVERIFY(pRun);
    SignalLog oLog(pRun.get());

    auto pLink = std::make_unique<RF_master>();
    pLink->setPortSource(pPorts);
    pLink->initialize();
    pLink->onRFParametersSet_slot(RFCom::Europe, 2);
    pLink->createNewPositioning(oTemplate);

    StationHandler* pHandler = StationHandler::instance();
    QCOMPARE(pHandler->createStations(oTemplate), Status::Success);
    pHandler->setRFMaster(pLink.get());
    connect(pLink.get(), &RF_master::onMessageReceived_signal, pHandler, &StationHandler::onRF_MessageReceived_slot);
    connect(pHandler, &StationHandler::onStationTimeEvent_signal, pRun.get(),
            [&](station::TStationID, station::TStationPosition ePosition, EventsGroup* pGroup,
                StationConnectionStates oStates) { pRun->processEvent(ePosition, pGroup, oStates); });

    QSignalSpy oReporting(&oEmulator, &ReceiverEmulator::reportingStarted);
    pLink->setConnectionCommand(Training::Connect);
    QVERIFY(oReporting.wait(15000));

    // Start:  body 1000..2500, back foot 2600..2680: latest end 2680.
    // Gate 1: (4000,60), (4100,120), (4300,40): longest start 4100.
    // Finish: (6000,90), (6110,110), (6250,70): longest start 6110.
    // 6110 - 2680 = 3430; the start to gate 1 split 4100 - 2680 = 1420.
    EmulatorScenario oScenario;
    QVERIFY(oScenario.parse("1000 pass 11 1500 100 80\n"
                            "4000 pass 12 60 40 120 80 40\n"
                            "6000 pass 13 90 20 110 30 70\n"));
    const quint32 nStart = oEmulator.masterClock();
    oScenario.play(&oEmulator, nStart);

    QTRY_VERIFY_WITH_TIMEOUT(pRun->isFinished(), 20000);
    QStringList lStamps;
    for (const RunStationEvents* pGate : pRun->stationEvents())
        lStamps << QString("%1=%2").arg(pGate->ePosition).arg(qint64(pGate->nTimeStamp) - nStart);
    QCOMPARE(lStamps.join(' '), QString("0=2680 1=4100 9=6110"));
    int nDuration = 0;
    QVERIFY(pRun->duration(nDuration));
    QCOMPARE(nDuration, 3430);
    int nSplit = 0;
    QVERIFY(pRun->splitTime(TRunGate(0, 0, -1), TRunGate(1, 0, -1), nSplit));
    QCOMPARE(nSplit, 1420);
    QCOMPARE(oLog.text(), QString("A0 S0 A1 A9 F9"));

    pLink->setConnectionCommand(Training::Disconnect);
    QTRY_VERIFY_WITH_TIMEOUT(pLink->isFinished(), 10000);
    delete pHandler;
    pLink.reset();
    delete pPreferences;
}

QTEST_GUILESS_MAIN(TestRunOverReceiver)
#include "tst_runoverreceiver.moc"
