/*
 * Keeps one gate passage's sensor coverings in start order and derives its edges: the first start,
 * the latest end, and the start and end of the longest covering. addEvent merges one event at a
 * time with a list scan and an edge pass. readXml reads a whole file's events first and merges
 * them in one pass that gives the same list. Each change to lEvents ends in updateEdges, which
 * keeps nFirstStart once it is set, and isUsableGroup tests these edges.
 */
#include "eventsgroup.h"

#include "logger.h"
#include "mastertime.h"
#include "resultcodes.h"

#include <QDomDocument>
#include <QDomElement>

#include <algorithm>
#include <unordered_map>
#include <vector>

EventsGroup::EventsGroup() = default;

EventsGroup::EventsGroup(quint32 nId) : nID(nId) {}

EventsGroup::EventsGroup(const EventsGroup& o)
{
    // The copy's edges are recomputed from its events: clear resets nFirstStart, so the copy's
    // first start is that of its first event.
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
    // The first event in list order that starts with the new one or ends where it starts takes it.
    // Otherwise the new event goes before the first one starting after it, or last. Example:
    // [(1000,200)] plus (1200,50) gives [(1000,250)]; the grown event is not merged with the event
    // after it.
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
        if (MasterTime::isAfter(x.StartTime, sEvent.StartTime)) {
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
    // Set only while it is 0, so an event inserted before the first one later does not move it;
    // only clear resets it.
    if (nFirstStart == 0)
        nFirstStart = lEvents.first().StartTime;

    nLatestEnd = lEvents.first().endTime();
    int nLongest = 0;
    for (int i = 0; i < lEvents.size(); ++i) {
        const TSensorEvent& e = lEvents.at(i);
        nLatestEnd = MasterTime::later(nLatestEnd, e.endTime());
        // The strict comparison keeps the first of equally long events.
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
    // A self copy must not clear, which would empty the source too.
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
    // 0 while no longest event is known; the unsigned subtraction gives the span modulo 2^32, so
    // it still holds across the clock's wrap.
    if (nLongestEnd == 0 || nLongestStart == 0)
        return 0;
    return nLongestEnd - nLongestStart;
}

bool EventsGroup::longestStartsBy(quint32 t) const
{
    // True once t is not before the longest event's start; false while no longest event is known.
    return nLongestEnd != 0 && nLongestStart != 0 && !MasterTime::isBefore(t, nLongestStart);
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
    // Nothing here reports a failure, so the result is always Success.
    return Status::Success;
}

// The events of a file, merged as addEvent would merge them one by one in
// start order, in one pass: an event starting where a kept one starts replaces
// its duration; one starting where a kept one ends (the first such in start
// order) extends it; any other is appended. Kept ends are indexed so no pass
// searches the list.
static QList<TSensorEvent> mergeInStartOrder(std::vector<TSensorEvent> vEvents)
{
    // Start order across a wrap of the clock: distances from one event of the
    // group, a total order even for a damaged file.
    const quint32 nReference = vEvents.empty() ? 0 : vEvents.front().StartTime;
    // stable_sort keeps file order among equal starts, the order in which addEvent would have met
    // them.
    std::stable_sort(vEvents.begin(), vEvents.end(), [nReference](const TSensorEvent& a, const TSensorEvent& b) {
        return MasterTime::elapsed(nReference, a.StartTime) < MasterTime::elapsed(nReference, b.StartTime);
    });
    std::vector<TSensorEvent> vKept;
    vKept.reserve(vEvents.size());
    // End time -> positions in vKept, ascending; mostly one position each.
    std::unordered_map<quint32, std::vector<size_t>> mEnds;
    mEnds.reserve(vEvents.size());
    const auto indexEnd = [&](size_t i) {
        std::vector<size_t>& positions = mEnds[vKept[i].endTime()];
        positions.insert(std::lower_bound(positions.begin(), positions.end(), i), i);
    };
    const auto setDuration = [&](size_t i, quint32 nDuration) {
        // Moves position i from its old end to its new one so that mEnds keeps matching the kept
        // ends; an end with no positions left is erased.
        auto it = mEnds.find(vKept[i].endTime());
        std::vector<size_t>& positions = it->second;
        positions.erase(std::lower_bound(positions.begin(), positions.end(), i));
        if (positions.empty())
            mEnds.erase(it);
        vKept[i].Duration = nDuration;
        indexEnd(i);
    };
    for (const TSensorEvent& e : vEvents) {
        // Every kept event starts at or before e; only the last can start with it.
        size_t nTarget = vKept.size();
        // front() is the lowest kept position ending at e's start, because each list is kept
        // ascending.
        const auto ends = mEnds.find(e.StartTime);
        if (ends != mEnds.end())
            nTarget = ends->second.front();
        // Taking the lower index picks whichever candidate addEvent's scan in list order would
        // reach first.
        if (!vKept.empty() && vKept.back().StartTime == e.StartTime)
            nTarget = std::min(nTarget, vKept.size() - 1);
        if (nTarget == vKept.size()) {
            vKept.push_back(e);
            indexEnd(nTarget);
        } else if (vKept[nTarget].StartTime == e.StartTime) {
            setDuration(nTarget, e.Duration);
        } else {
            setDuration(nTarget, vKept[nTarget].Duration + e.Duration);
        }
    }
    QList<TSensorEvent> lResult;
    lResult.reserve(static_cast<int>(vKept.size()));
    for (const TSensorEvent& e : vKept)
        lResult.append(e);
    return lResult;
}

int EventsGroup::readXml(const QDomNode& oNode)
{
    // A Failure here leaves the group untouched; past this point it is cleared.
    if (oNode.isNull() || !oNode.hasChildNodes())
        return Status::Failure;
    // nID stays unless a Details element sets it.
    clear();
    // Read whole, then ordered and merged once: adding one by one costs a
    // search and an edge pass per event. A failed read keeps the events read
    // before the fault, as adding them one by one did.
    std::vector<TSensorEvent> vRead;
    const auto readElements = [&]() -> int {
        bool bOk = false;
        // Only Details and Events children are read and others are skipped; the events of several
        // Events elements are pooled.
        for (QDomElement oChild = oNode.firstChildElement(); !oChild.isNull(); oChild = oChild.nextSiblingElement()) {
            const QString sName = oChild.tagName();
            if (sName == "Details") {
                const quint32 nId = oChild.attribute("ID").toUInt(&bOk, 10);
                // An unparsable number ends the read at once with Failure.
                if (!bOk)
                    return Status::Failure;
                nID = nId;
                const int nFinished = oChild.attribute("Finished").toInt(&bOk, 10);
                if (!bOk)
                    return Status::Failure;
                bFinished = nFinished != 0;
            } else if (sName == "Events") {
                for (QDomElement oEvent = oChild.firstChildElement(); !oEvent.isNull();
                     oEvent = oEvent.nextSiblingElement()) {
                    const quint32 nStart = oEvent.attribute("StartTime").toUInt(&bOk, 10);
                    if (!bOk)
                        return Status::Failure;
                    const quint32 nDuration = oEvent.attribute("Duration").toUInt(&bOk, 10);
                    if (!bOk)
                        return Status::Failure;
                    vRead.emplace_back(nStart, nDuration);
                }
            }
        }
        return Status::Success;
    };
    const int nResult = readElements();
    // The merge and the edge pass run whatever the read returned.
    lEvents = mergeInStartOrder(std::move(vRead));
    // clear reset nFirstStart, so it becomes the first merged event's start.
    updateEdges();
    return nResult;
}

bool isUsableGroup(const EventsGroup* pGroup)
{
    // Needs events, the finished flag, nonzero edges and a longest event that starts before it
    // ends, so a longest event of zero length fails.
    return pGroup && !pGroup->lEvents.isEmpty() && pGroup->bFinished
        && pGroup->nLongestStart != 0 && pGroup->nLongestEnd != 0 && pGroup->nLatestEnd != 0
        && MasterTime::isBefore(pGroup->nLongestStart, pGroup->nLongestEnd);
}
