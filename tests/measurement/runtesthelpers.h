#pragma once

// Small builders shared by the run tests: templates, groups from a compact text,
// and a text form of a run's stamped gates and announcements.

#include "eventsgroup.h"
#include "mastertime.h"
#include "run.h"
#include "templateparams.h"

#include <QObject>
#include <QPair>
#include <QStringList>

namespace runtest {

// Gate ids are 11, 12, ... by slot.
inline TemplateParams makeTemplate(int eRunType, int eStartType, int nStations, int nLaps = 1)
{
    TemplateParams oTemplate;
    oTemplate.setRunType(static_cast<Training::TRunType>(eRunType));
    oTemplate.setStartType(static_cast<Training::TStartType>(eStartType));
    oTemplate.setNrOfStation(static_cast<uint>(nStations));
    for (int i = 0; i < nStations; ++i)
        oTemplate.setGateId(static_cast<uint>(i), static_cast<uint8_t>(11 + i));
    oTemplate.lapRunNrOfLaps = nLaps; // directly: a file can carry any value
    return oTemplate;
}

// "1000+200,1300+500" -> a finished group with those (start+duration) events,
// the starts counted from master time nBase.
inline EventsGroup makeGroup(const QString& sEvents, quint32 nId = 1, quint32 nBase = 0)
{
    EventsGroup oGroup(nId);
    for (const QString& sEvent : sEvents.split(',', Qt::SkipEmptyParts)) {
        const QStringList l = sEvent.trimmed().split('+');
        oGroup.addEvent(TSensorEvent(nBase + l.value(0).toUInt(), l.value(1).toUInt()));
    }
    oGroup.bFinished = true;
    return oGroup;
}

// "0@1000+200,1300+500; 9@6000+400" -> (position, group) pairs.
inline QList<QPair<int, EventsGroup>> parseFeeds(const QString& sFeeds, quint32 nBase = 0)
{
    QList<QPair<int, EventsGroup>> lFeeds;
    quint32 nId = 1;
    for (const QString& sFeed : sFeeds.split(';', Qt::SkipEmptyParts)) {
        const QStringList l = sFeed.trimmed().split('@');
        lFeeds.append(qMakePair(l.value(0).toInt(), makeGroup(l.value(1), nId++, nBase)));
    }
    return lFeeds;
}

// "pos[:lap]=stamp" for every gate with a stamp, in gate order; stamps are
// given relative to master time nBase.
inline QString stamps(const Run* pRun, quint32 nBase = 0)
{
    QStringList l;
    for (const RunStationEvents* pGate : pRun->stationEvents()) {
        if (pGate->nTimeStamp == 0)
            continue;
        QString s = QString::number(pGate->ePosition);
        if (pGate->nLapID >= 0)
            s += ":" + QString::number(pGate->nLapID);
        l << s + "=" + QString::number(MasterTime::elapsed(nBase, pGate->nTimeStamp));
    }
    return l.join(' ');
}

// Records the run's announcements as "A<pos>", "S<pos>", "F<pos>".
class SignalLog : public QObject
{
public:
    explicit SignalLog(Run* pRun)
    {
        connect(pRun, &Run::onAcceptedEventsGroup_signal, this,
                [this](Run*, RunStationEvents* p) { lEntries << "A" + QString::number(p->ePosition); });
        connect(pRun, &Run::onStart_signal, this,
                [this](Run*, RunStationEvents* p) { lEntries << "S" + QString::number(p->ePosition); });
        connect(pRun, &Run::onFinish_signal, this,
                [this](Run*, RunStationEvents* p) { lEntries << "F" + QString::number(p->ePosition); });
    }
    QString text() const { return lEntries.join(' '); }
    QStringList lEntries;
};

} // namespace runtest
