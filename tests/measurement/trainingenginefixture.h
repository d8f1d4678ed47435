#pragma once

// The training engine end to end: the receiver emulator on a pseudo-terminal,
// the real serial port and link thread, the training handler with its station
// handler, persons handler and external display, persons from a persons database
// in the temporary folder. Scripted sprints must become runs of the chosen
// persons; every expected stamp, split, speed and beep time is worked out by hand
// in the comments beside it.

#include "emulatorscenario.h"
#include "receiveremulator.h"
#include "servicesfixture.h"
#include "storedruns.h"
#include "testworkdir.h"

#include <applicationstatehandler.h>
#include <dataexporter.h>
#include <externaldisplay.h>
#include <groupplayercombidlist.h>
#include <player.h>
#include <playergroup.h>
#include <playersdatabase.h>
#include <receiverportsource.h>
#include <rf_master.h>
#include <rfidmanager.h>
#include <run.h>
#include <runresults.h>
#include <station.h>
#include <stationhandler.h>
#include <systempreferencies.h>
#include <traininghandler.h>
#include <trainingplayershandler.h>
#include <trainingplayeritem.h>
#include <xmlfile.h>

#include <QDomDocument>
#include <QSignalSpy>
#include <QThread>
#include <QtTest>

#include <memory>

namespace {

namespace Cmd = ser_com_messages::Command;

// A beep frame on the wire: station and master time (cancels carry time 1).
struct TBeepFrame
{
    quint8 nStation = 0;
    quint32 nTime = 0;
    bool operator==(const TBeepFrame& o) const { return nStation == o.nStation && nTime == o.nTime; }
};

inline QString text(const QList<TBeepFrame>& l)
{
    QStringList s;
    for (const TBeepFrame& b : l)
        s << QStringLiteral("%1@%2").arg(b.nStation).arg(b.nTime);
    return s.join(' ');
}

using servicesfixture::twoGateCourse;

// The tag code as the link decodes it: five bytes in bits 8..47.
constexpr quint64 TagBob = 0x0A0B0C0D0EULL << 8;

// A common course over gates 11 (start), 12 (split) and 13 (finish), three
// runs a person; filter on: the split and the finish are stamped where their
// longest covering begins, a flying start too, a static one where its latest
// covering ends.
inline TemplateParams threeGateCourse(const QString& sName, Training::TStartType eStart, int nSplitMetres,
                                      int nTotalMetres)
{
    TemplateParams oTemplate;
    oTemplate.setName(sName);
    oTemplate.setRunType(Training::RunType_Common);
    oTemplate.setStartType(eStart);
    oTemplate.setNrOfStation(3);
    for (uint i = 0; i < 3; ++i)
        oTemplate.setGateId(i, quint8(11 + i));
    oTemplate.setDistance(0, nSplitMetres);
    oTemplate.setDistance(1, nTotalMetres - nSplitMetres);
    oTemplate.setTotalDistance(nTotalMetres);
    oTemplate.setNrOfRuns(3);
    return oTemplate;
}

// A person's run durations in ms; -1 for a run not finished.
inline QList<int> durations(const TrainingPlayerItem* pItem)
{
    QList<int> l;
    for (int i = 0; i < pItem->runCount(); ++i)
        l << (pItem->run(i)->isFinished() ? pItem->runDuration(i) : -1);
    return l;
}

// A person's runs as "duration:split1/split2", blank-separated; "-" for a run
// without a time.
inline QString runsText(const TrainingPlayersHandler* pPersons, uint nId)
{
    const TrainingPlayerItem* pItem = pPersons->playerItemById(nId);
    if (!pItem)
        return QStringLiteral("no person");
    QStringList lRuns;
    for (int i = 0; i < pItem->runCount(); ++i) {
        int nTime = 0;
        QList<int> lSplits;
        if (!RunResults::runTime(pItem, i, nTime)
            || !pPersons->results().playerRunSplitTimes(pItem, i, TableValues::Individuals, lSplits)) {
            lRuns << QStringLiteral("-");
            continue;
        }
        QStringList lSplitTexts;
        for (int nSplit : qAsConst(lSplits))
            lSplitTexts << QString::number(nSplit);
        lRuns << QStringLiteral("%1:%2").arg(nTime).arg(lSplitTexts.join('/'));
    }
    return lRuns.join(' ');
}

// The durations of the runs a training file stores for the person (-3 for a
// run without a time; -1, -2, -4: no file, an unreadable person, no person).
inline QList<int> storedDurations(const QString& sPath, uint nPersonId)
{
    return storedruns::durations(sPath, [nPersonId](const QDomElement& oPlayer) {
        return oPlayer.attribute(QStringLiteral("id")).toUInt() == nPersonId;
    });
}

} // namespace

// Gives a stored person the "Surname Name" a scenario's notes refer to.
inline void renamePerson(uint nId, const QString& sFullName)
{
    const QStringList l = sFullName.split(' ');
    Player* pPlayer = PlayersDatabase::instance()->playerById(nId);
    QVERIFY(pPlayer && l.size() == 2);
    pPlayer->setSurname(l.at(0));
    pPlayer->setName(l.at(1));
    QVERIFY(PlayersDatabase::instance()->savePlayer(pPlayer));
}

// The engine, the emulator and two persons of one group, set up afresh for
// every test; shared by the engine's test executables, which split its
// behaviours by concern so that each stays quick.
class TrainingEngineFixture
{
protected:
    void setUp();
    void tearDown();

    // Applies the template as a new team, takes both persons, connects and waits
    // for the ready state; then measuring starts. Base is the scenario's master time.
    bool startTraining(const TemplateParams& oTemplate);
    void play(const QString& sScenario);
    QList<TBeepFrame> beepFrames() const;
    // The beep orders sent, each once, without the cancels.
    QList<TBeepFrame> beepOrders() const;
    QList<QByteArray> displayFrames(quint8 nCommand) const;
    static QByteArray runTimeDigits(quint32 nMs);
    // The digits of the last "show digits" frame; empty when none went out.
    // The six digits of each time the display was given to show, in order.
    QList<QByteArray> shownDigits() const;
    QByteArray lastShownDigits() const;
    // The training saved, opened again and each person's runs compared again
    // (runsText); with a workbook file named, exported and copied to sOutDir.
    void checkStoredRuns(const QString& sAnn, const QString& sBob, const QString& sWorkbookFile,
                         const QString& sOutDir);

    std::unique_ptr<servicesfixture::GuardedWorkDir> pWorkDir;
    std::unique_ptr<ReceiverEmulator> pEmulator;
    TrainingHandler* pTraining = nullptr;
    TrainingPlayersHandler* pPersons = nullptr;
    uint nGroup = 0;
    uint nAnn = 0;
    uint nBob = 0;
    quint32 nBase = 0;
    qint32 nBeepOffsetShort = 0;
    qint32 nBeepOffsetLong = 0;
    qint32 nBeepOffsetTempo = 0;
};

inline void TrainingEngineFixture::setUp()
{
    pWorkDir = std::make_unique<servicesfixture::GuardedWorkDir>();
    SystemPreferencies::instance()->load();
    const SystemPreferences::TBeepSettings sBeeps = SystemPreferencies::instance()->beepSettings();
    nBeepOffsetShort = sBeeps.sAudioStart_Short.nTimeOffset;
    nBeepOffsetLong = sBeeps.sAudioStart_Long.nTimeOffset;
    nBeepOffsetTempo = sBeeps.sTempo.nTimeOffset;
    ApplicationStateHandler::instance();

    // Bob carries a tag the store knows; Ann carries none.
    TRFIDItem sTag;
    sTag.code = TagBob;
    sTag.alias = QStringLiteral("B1");
    QVERIFY(RFIDManager::instance()->addOrEditItem(sTag));
    PlayersDatabase* pDatabase = PlayersDatabase::instance();
    pDatabase->load();
    QVERIFY(pDatabase->addGroup(0, QStringLiteral("Sprinters")));
    nGroup = pDatabase->groupById(0)->pChildren.first()->nID;
    nAnn = servicesfixture::addPerson(QStringLiteral("Adams"), QStringLiteral("Ann"), nGroup);
    nBob = servicesfixture::addPerson(QStringLiteral("Brown"), QStringLiteral("Bob"), nGroup, sTag.ID);

    pEmulator = std::make_unique<ReceiverEmulator>();
    QVERIFY(pEmulator->open());
    pTraining = TrainingHandler::instance();
    pPersons = pTraining->trainingPlayersHandler();
    pTraining->rfMaster()->setPortSource(std::make_shared<ListReceiverPortSource>(QList<TReceiverPort> {
        ListReceiverPortSource::receiverPort(pEmulator->portName(), QStringLiteral("SIM0")) }));
    pTraining->rfMaster()->onRFParametersSet_slot(RFCom::Europe, 2);
    QCOMPARE(pTraining->initialize(), Result::Done);
}

inline void TrainingEngineFixture::checkStoredRuns(const QString& sAnn, const QString& sBob,
                                                   const QString& sWorkbookFile, const QString& sOutDir)
{
    pPersons->setTrainingDateTime(QDateTime(QDate(2024, 3, 1), QTime(9, 30, 0)));
    QVERIFY(pTraining->saveTraining(QStringLiteral("runs.trn")));
    QObject::connect(pTraining, &TrainingHandler::on_setTemplate_signal, pTraining,
                     [this](TemplateParams oTemplate) { pTraining->onCreateNewTraining_slot(oTemplate); });
    QVERIFY(pTraining->openTrainingFile(QStringLiteral("runs.trn")));
    QCOMPARE(runsText(pPersons, nAnn), sAnn);
    QCOMPARE(runsText(pPersons, nBob), sBob);
    if (sWorkbookFile.isEmpty())
        return;
    DataExporter::instance()->setOpenUrlHook([](const QUrl&) { return true; });
    QVERIFY(DataExporter::instance()->exportTraining(sWorkbookFile, pTraining->getTemplateParams(), *pPersons));
    delete DataExporter::instance();
    QVERIFY(QFile::copy(sWorkbookFile, sOutDir + '/' + sWorkbookFile));
}

inline void TrainingEngineFixture::tearDown()
{
    delete pTraining;
    pTraining = nullptr;
    pPersons = nullptr;
    pEmulator.reset();
    servicesfixture::deleteServices();
    pWorkDir.reset();
}

inline bool TrainingEngineFixture::startTraining(const TemplateParams& oTemplate)
{
    pTraining->onCreateNewTraining_slot(oTemplate, QString(), true);
    GroupPlayerCombIdList lPersons;
    lPersons.addPlayer(nGroup, nAnn);
    lPersons.addPlayer(nGroup, nBob);
    pPersons->setPlayers(lPersons, false);
    if (pPersons->playerCount() != 2)
        return false;
    pTraining->onRFCommandChange_slot(Training::Connect);
    if (!QTest::qWaitFor([this]() { return pPersons->meassuringState() == Training::Ready && pEmulator->isReporting(); },
                         15000))
        return false;
    pPersons->startMeassuring();
    return pPersons->meassuringState() == Training::Measuring;
}

inline void TrainingEngineFixture::play(const QString& sScenario)
{
    EmulatorScenario oScenario;
    QString sError;
    QVERIFY2(oScenario.parse(sScenario, &sError), qPrintable(sError));
    pEmulator->clearReceived();
    nBase = pEmulator->masterClock();
    oScenario.play(pEmulator.get(), nBase);
}

inline QList<TBeepFrame> TrainingEngineFixture::beepFrames() const
{
    QList<TBeepFrame> l;
    for (const ReceiverEmulator::TReceivedFrame& f : pEmulator->receivedFrames()) {
        if (f.code() != Cmd::StationBeep)
            continue;
        const QByteArray d = f.data();
        const quint32 t = (quint32(quint8(d.at(1))) << 24) | (quint32(quint8(d.at(2))) << 16)
            | (quint32(quint8(d.at(3))) << 8) | quint32(quint8(d.at(4)));
        l.append(TBeepFrame { quint8(d.at(0)), t });
    }
    return l;
}

inline QList<TBeepFrame> TrainingEngineFixture::beepOrders() const
{
    QList<TBeepFrame> l;
    for (const TBeepFrame& b : beepFrames())
        if (b.nTime != 1 && !l.contains(b))
            l.append(b);
    return l;
}

// The nine display bytes (command, six digits, mask, backlight) of each frame with that command.
inline QList<QByteArray> TrainingEngineFixture::displayFrames(quint8 nCommand) const
{
    QList<QByteArray> l;
    for (const ReceiverEmulator::TReceivedFrame& f : pEmulator->receivedFrames()) {
        const QByteArray d = f.data();
        if (f.code() == Cmd::ExternalDisplay && d.size() >= 10 && quint8(d.at(1)) == nCommand)
            l.append(d.mid(1, 9));
    }
    return l;
}

inline QList<QByteArray> TrainingEngineFixture::shownDigits() const
{
    QList<QByteArray> l;
    for (const QByteArray& d : displayFrames(1))
        l << d.mid(1, 6);
    return l;
}

inline QByteArray TrainingEngineFixture::lastShownDigits() const
{
    const QList<QByteArray> l = shownDigits();
    return l.isEmpty() ? QByteArray() : l.last();
}

inline QByteArray TrainingEngineFixture::runTimeDigits(quint32 t)
{
    const quint32 r = t % 60000;
    QByteArray a;
    a.append(char(t / 600000)).append(char((t / 60000) % 10)).append(char(r / 10000));
    a.append(char((r / 1000) % 10)).append(char((r % 1000) / 100)).append(char(((r % 1000) / 10) % 10));
    return a;
}
