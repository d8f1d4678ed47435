#include "eventsgroup.h"

#include "logger.h"
#include "resultcodes.h"

#include <QDomDocument>
#include <QDomElement>

EventsGroup::EventsGroup() = default;

EventsGroup::EventsGroup(quint32 nId) : nID(nId) {}

EventsGroup::EventsGroup(const EventsGroup& o)
{
    copyFrom(&o);
}

EventsGroup& EventsGroup::operator=(const EventsGroup& o)
{
    if (this != &o)
        copyFrom(&o);
    return *this;
}

EventsGroup::~EventsGroup() = default;

bool EventsGroup::addEvent(const TSensorEvent& sEvent)
{
    bool bPlaced = false;
    for (int i = 0; i < lEvents.size(); ++i) {
        TSensorEvent& x = lEvents[i];
        if (x.StartTime == sEvent.StartTime) {
            // A later report replaces a covering it had left open.
            x.Duration = sEvent.Duration;
            bPlaced = true;
            break;
        }
        if (x.StartTime + x.Duration == sEvent.StartTime) {
            x.Duration += sEvent.Duration;
            bPlaced = true;
            break;
        }
        if (x.StartTime > sEvent.StartTime) {
            lEvents.insert(i, sEvent);
            bPlaced = true;
            break;
        }
    }
    if (!bPlaced)
        lEvents.append(sEvent);
    updateEdges();
    return true;
}

void EventsGroup::updateEdges()
{
    if (lEvents.isEmpty()) {
        nLongestStart = nLongestEnd = nLatestEnd = nFirstStart = 0;
        return;
    }
    if (nFirstStart == 0)
        nFirstStart = lEvents.first().StartTime;

    nLatestEnd = 0;
    int nLongest = 0;
    for (int i = 0; i < lEvents.size(); ++i) {
        const TSensorEvent& e = lEvents.at(i);
        if (e.endTime() > nLatestEnd)
            nLatestEnd = e.endTime();
        if (e.Duration > lEvents.at(nLongest).Duration)
            nLongest = i;
    }
    nLongestStart = lEvents.at(nLongest).StartTime;
    nLongestEnd = lEvents.at(nLongest).endTime();
}

int EventsGroup::clear()
{
    const int nCount = lEvents.size();
    lEvents.clear();
    nLongestStart = nLongestEnd = nLatestEnd = nFirstStart = 0;
    bFinished = false;
    return nCount;
}

bool EventsGroup::copyFrom(const EventsGroup* pSource)
{
    if (!pSource)
        return false;
    if (pSource == this)
        return true;
    clear();
    nID = pSource->nID;
    lEvents = pSource->lEvents;
    bFinished = pSource->bFinished;
    updateEdges();
    return true;
}

bool EventsGroup::getEvent(int i, TSensorEvent& sEvent) const
{
    if (i < 0 || i >= lEvents.size())
        return false;
    sEvent = lEvents.at(i);
    return true;
}

quint32 EventsGroup::longestDuration() const
{
    if (nLongestEnd == 0 || nLongestStart == 0)
        return 0;
    return nLongestEnd - nLongestStart;
}

bool EventsGroup::longestStartsBy(quint32 t) const
{
    return nLongestEnd != 0 && nLongestStart != 0 && t >= nLongestStart;
}

quint32 EventsGroup::edge(int eEdge, bool* pOk) const
{
    if (pOk)
        *pOk = true;
    switch (eEdge) {
    case Edge_LongestStart: return nLongestStart;
    case Edge_LongestEnd: return nLongestEnd;
    case Edge_LatestEnd: return nLatestEnd;
    case Edge_FirstStart: return nFirstStart;
    default:
        if (pOk)
            *pOk = false;
        return 0;
    }
}

void EventsGroup::dump() const
{
    SYSLOG('I', "count: %d, isFinshed: %d", lEvents.size(), bFinished ? 1 : 0);
    for (const TSensorEvent& e : lEvents)
        SYSLOG('I', "start: %10u, duration: %6u stop: %10u", e.StartTime, e.Duration, e.endTime());
}

int EventsGroup::writeXml(QDomDocument& oDoc, QDomNode& oParent) const
{
    QDomElement oDetails = oDoc.createElement("Details");
    oDetails.setAttribute("ID", QString::number(nID));
    oDetails.setAttribute("Finished", bFinished ? 1 : 0);
    oParent.appendChild(oDetails);

    QDomElement oEvents = oDoc.createElement("Events");
    for (const TSensorEvent& e : lEvents) {
        QDomElement oEvent = oDoc.createElement("Event");
        oEvent.setAttribute("StartTime", QString::number(e.StartTime));
        oEvent.setAttribute("Duration", QString::number(e.Duration));
        oEvents.appendChild(oEvent);
    }
    oParent.appendChild(oEvents);
    return Status::Success;
}

int EventsGroup::readXml(const QDomNode& oNode)
{
    if (oNode.isNull() || !oNode.hasChildNodes())
        return Status::Failure;
    clear();
    bool bOk = false;
    for (QDomElement oChild = oNode.firstChildElement(); !oChild.isNull(); oChild = oChild.nextSiblingElement()) {
        const QString sName = oChild.tagName();
        if (sName == "Details") {
            const quint32 nId = oChild.attribute("ID").toUInt(&bOk, 10);
            if (!bOk)
                return Status::Failure;
            nID = nId;
            const int nFinished = oChild.attribute("Finished").toInt(&bOk, 10);
            if (!bOk)
                return Status::Failure;
            bFinished = nFinished != 0;
        } else if (sName == "Events") {
            for (QDomElement oEvent = oChild.firstChildElement(); !oEvent.isNull(); oEvent = oEvent.nextSiblingElement()) {
                const quint32 nStart = oEvent.attribute("StartTime").toUInt(&bOk, 10);
                if (!bOk)
                    return Status::Failure;
                const quint32 nDuration = oEvent.attribute("Duration").toUInt(&bOk, 10);
                if (!bOk)
                    return Status::Failure;
                addEvent(TSensorEvent(nStart, nDuration));
            }
        }
    }
    return Status::Success;
}

bool isUsableGroup(const EventsGroup* pGroup)
{
    return pGroup && !pGroup->lEvents.isEmpty() && pGroup->bFinished
        && pGroup->nLongestStart != 0 && pGroup->nLongestEnd != 0 && pGroup->nLatestEnd != 0
        && pGroup->nLongestStart < pGroup->nLongestEnd;
}
