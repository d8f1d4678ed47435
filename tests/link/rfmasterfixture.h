#pragma once

// The link object end to end: its worker thread, the real serial port on the
// receiver emulator's pseudo-terminal, the send queue and the dispatcher. The one
// seam is the port list. Shared by the link's test executables, which split its
// behaviours by concern so that each stays quick.

#include "logguard.h"
#include "receiveremulator.h"
#include "servicesfixture.h"
#include "testworkdir.h"

#include <portremovalwatcher.h>
#include <receiverportsource.h>
#include <rf_master.h>

#include <QtTest>

#include <memory>

// Receives the link's signals in the GUI thread (queued from the worker).
class LinkRecorder : public QObject
{
public:
    explicit LinkRecorder(RF_master* pLink)
    {
        connect(pLink, &RF_master::onConnectionStateChange_signal, this,
                [this](Training::TConnection_state s) { lStates.append(int(s)); });
        connect(pLink, &RF_master::onProcessesFinished_signal, this, [this]() { ++nFinished; });
        connect(pLink, &RF_master::onAccidantlyDisconnected_signal, this, [this]() { ++nAccidents; });
        connect(pLink, &RF_master::onMessageReceived_signal, this,
                [this](const ser_com_messages::TMessage& m) { lForwardedCodes.append(m.nCode); });
    }

    QList<int> lStates;
    QList<int> lForwardedCodes;
    int nFinished = 0;
    int nAccidents = 0;

    bool seen(int state) const { return lStates.contains(state); }
    QList<int> since(int nIndex) const { return lStates.mid(nIndex); }
};

// Every port is present but those named gone; records what it was asked.
class GonePresence : public PortPresence
{
public:
    bool isPresent(const QString& sPortName) const override
    {
        asked.append(sPortName);
        return !gone.contains(sPortName);
    }
    QStringList gone;
    mutable QStringList asked;
};

inline QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}

// The lines of the log, one string, for a containment check.
inline QString joined(const QStringList& lLines)
{
    return lLines.join(QLatin1Char('\n'));
}

// A ceiling for waits on a state, never a pace: each wait ends as soon as its
// state holds, so only a failing test spends it.
constexpr int kStateWaitMs = 20000;

// One link on a fresh emulator per test function: a test class calls setUp()
// from its init() and tearDown() from its cleanup().
class RFMasterFixture
{
protected:
    void setUp()
    {
        pWorkDir = std::make_unique<servicesfixture::GuardedWorkDir>();
        pLog = pWorkDir.get();
        pEmulator = std::make_unique<ReceiverEmulator>();
        QVERIFY(pEmulator->open());
        pPorts = std::make_shared<ListReceiverPortSource>(QList<TReceiverPort> {
            ListReceiverPortSource::receiverPort(pEmulator->portName(), QStringLiteral("SIM0")) });
    }

    void tearDown()
    {
        pLink.reset();
        pRecorder.reset();
        // The link's thread has ended: no line is on its way.
        const QStringList lErrors = pLog->takeErrors();
        pLog = nullptr;
        pEmulator.reset();
        pPorts.reset();
        pWorkDir.reset();
        QVERIFY2(lErrors.isEmpty(), qPrintable(joined(lErrors)));
    }

    void makeLink(int nStations = 3)
    {
        pLink = std::make_unique<RF_master>();
        pLink->setPortSource(pPorts);
        pRecorder = std::make_unique<LinkRecorder>(pLink.get());
        pLink->initialize();
        pLink->onRFParametersSet_slot(RFCom::Europe, 2);
        pLink->createNewPositioning(nStations, { 0, 1, 9, 3, 4, 5, 6, 7, 8, 2 });
    }

    bool connectAndReceive()
    {
        pLink->setConnectionCommand(Training::Connect);
        return QTest::qWaitFor(
            [this] {
                return pEmulator->countReceived(ser_com_messages::Command::MasterTimeRequest) >= 1
                    && pEmulator->isReporting() && pRecorder->lStates.endsWith(Training::ReceivingOK)
                    && !pRecorder->lForwardedCodes.isEmpty();
            },
            kStateWaitMs);
    }

    std::unique_ptr<servicesfixture::GuardedWorkDir> pWorkDir;
    LogGuard* pLog = nullptr; // the work folder's
    std::unique_ptr<ReceiverEmulator> pEmulator;
    std::shared_ptr<ListReceiverPortSource> pPorts;
    std::unique_ptr<RF_master> pLink;
    std::unique_ptr<LinkRecorder> pRecorder;
};
