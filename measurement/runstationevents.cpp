/*
 * Holds one gate of a run: an EventsGroup copy plus the gate's position, station, lap and the time
 * stamp the run uses. setFromGroup stamps the gate from a chosen edge of an accepted group, and
 * reset empties it while keeping its place. writeXml and readXml save and restore the gate as
 * attributes plus one nested "EventsGroup" element carrying the stamp.
 */
#include "runstationevents.h"

#include "resultcodes.h"

#include <QDomDocument>
#include <QDomElement>

RunStationEvents::RunStationEvents() = default;

RunStationEvents::RunStationEvents(const TRunGate& sGate)
    : ePosition(sGate.ePosition), nStationID(sGate.nStationID), nLapID(sGate.nLapID)
{
}

RunStationEvents::RunStationEvents(const RunStationEvents& o)
    : EventsGroup(o), ePosition(o.ePosition), nStationID(o.nStationID), nLapID(o.nLapID), nTimeStamp(o.nTimeStamp)
{
}

// The self-assignment check keeps the base group from being overwritten with itself.
RunStationEvents& RunStationEvents::operator=(const RunStationEvents& o)
{
    if (this != &o) {
        EventsGroup::operator=(o);
        ePosition = o.ePosition;
        nStationID = o.nStationID;
        nLapID = o.nLapID;
        nTimeStamp = o.nTimeStamp;
    }
    return *this;
}

RunStationEvents::~RunStationEvents() = default;

void RunStationEvents::reset()
{
    nTimeStamp = 0;
    EventsGroup::clear();
}

bool RunStationEvents::setFromGroup(const EventsGroup* pGroup, int eEdge)
{
    if (!pGroup)
        return false;
    bool bOk = false;
    // Read the edge first: the source may be this gate itself.
    const quint32 nStamp = pGroup->edge(eEdge, &bOk);
    // The group is copied even when the edge is missing; then the old stamp stays and false is
    // returned.
    copyFrom(pGroup);
    if (!bOk)
        return false;
    nTimeStamp = nStamp;
    return true;
}

int RunStationEvents::writeXml(QDomDocument& oDoc, QDomElement& oElement) const
{
    // The position is saved in its training numbering and mapped back with toStationPosition on
    // reading.
    oElement.setAttribute("Position", QString::number(static_cast<uint>(toTrainingPosition(ePosition))));
    oElement.setAttribute("StationID", QString::number(nStationID));
    oElement.setAttribute("LapID", QString::number(nLapID));

    QDomElement oGroup = oDoc.createElement("EventsGroup");
    oGroup.setAttribute("TimeStamp", QString::number(nTimeStamp));
    EventsGroup::writeXml(oDoc, oGroup);
    oElement.appendChild(oGroup);
    return Status::Success;
}

int RunStationEvents::readXml(const QDomElement& oElement)
{
    if (oElement.isNull())
        return Status::Failure;
    bool bOk = false;
    const int nPosition = oElement.attribute("Position").toInt(&bOk, 10);
    if (!bOk)
        return Status::Failure;
    ePosition = toStationPosition(static_cast<uint>(nPosition));
    // No save writes a gate without a place on the course, and such a gate would
    // be saved as a number this reader refuses.
    if (ePosition == station::Position_None)
        return Status::Failure;
    const int nStation = oElement.attribute("StationID").toInt(&bOk, 10);
    if (!bOk)
        return Status::Failure;
    // Only the low 8 bits of the saved number are kept, so 257 reads as station 1.
    nStationID = static_cast<station::TStationID>(nStation & 0xFF);
    const int nLap = oElement.attribute("LapID").toInt(&bOk, 10);
    if (!bOk)
        return Status::Failure;
    nLapID = nLap;

    // Any child node passes this check; without an "EventsGroup" element the gate is then read as
    // empty with stamp 0.
    if (!oElement.hasChildNodes())
        return Status::Failure;
    nTimeStamp = 0;
    EventsGroup::clear();
    // Each "EventsGroup" child is read in turn, so the stamp left is that of the last one.
    for (QDomElement oChild = oElement.firstChildElement("EventsGroup"); !oChild.isNull();
         oChild = oChild.nextSiblingElement("EventsGroup")) {
        const quint32 nStamp = oChild.attribute("TimeStamp").toUInt(&bOk, 10);
        if (!bOk)
            return Status::Failure;
        nTimeStamp = nStamp;
        if (EventsGroup::readXml(oChild) != Status::Success)
            return Status::Failure;
    }
    return Status::Success;
}
