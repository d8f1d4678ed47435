#pragma once

#include "eventsgroup.h"
#include "stationtypes.h"

#include <QMetaType>

class QDomDocument;
class QDomElement;

// The description of one gate of a run.
struct TRunGate
{
    station::TStationPosition ePosition = station::Position_None;
    station::TStationID nStationID = station::NoStationID;
    qint32 nLapID = -1; // -1 = no lap

    TRunGate() = default;
    TRunGate(int ePos, station::TStationID nId, qint32 nLap)
        : ePosition(static_cast<station::TStationPosition>(ePos)), nStationID(nId), nLapID(nLap) {}

    // Same position, and the same lap or either lap negative; the station is not compared.
    bool matches(const TRunGate& o) const
    {
        return ePosition == o.ePosition && (nLapID == o.nLapID || nLapID < 0 || o.nLapID < 0);
    }
};

// One gate of a run: a copy of the group it accepted and the time it uses.
class RunStationEvents : public EventsGroup
{
public:
    RunStationEvents();
    explicit RunStationEvents(const TRunGate& sGate);
    RunStationEvents(const RunStationEvents& o);
    RunStationEvents& operator=(const RunStationEvents& o);
    ~RunStationEvents() override;

    // Empties the gate; position, station and lap stay.
    void reset();
    // Copies the group and stamps the gate with one of its edges (EventsGroup::TEdge).
    bool setFromGroup(const EventsGroup* pGroup, int eEdge);

    TRunGate gate() const { return TRunGate(ePosition, nStationID, nLapID); }
    bool matches(const TRunGate& sGate) const { return gate().matches(sGate); }
    // The gate took a group.
    bool holdsGroup() const { return bFinished; }

    // Fills a "StationEvent" element.
    int writeXml(QDomDocument& oDoc, QDomElement& oElement) const;
    int readXml(const QDomElement& oElement);

    station::TStationPosition ePosition = station::Position_None;
    station::TStationID nStationID = station::NoStationID;
    qint32 nLapID = -1;
    quint32 nTimeStamp = 0; // 0 = not passed
};

Q_DECLARE_METATYPE(RunStationEvents*)
