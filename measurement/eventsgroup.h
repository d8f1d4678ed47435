#pragma once

#include <QList>
#include <QMetaType>
#include <QtGlobal>

class QDomDocument;
class QDomNode;

// One covering of a station's sensor, in master-clock milliseconds.
struct TSensorEvent
{
    quint32 StartTime = 0;
    quint32 Duration = 0;

    TSensorEvent() = default;
    TSensorEvent(quint32 nStart, quint32 nDuration) : StartTime(nStart), Duration(nDuration) {}
    void clear() { StartTime = 0; Duration = 0; }
    quint32 endTime() const { return StartTime + Duration; }
    bool operator==(const TSensorEvent& o) const { return StartTime == o.StartTime && Duration == o.Duration; }
};

// The coverings of one passage through one gate, sorted by start time.
class EventsGroup
{
public:
    // Which derived time a run stamps a gate with.
    enum TEdge {
        Edge_LongestStart = 0,
        Edge_LongestEnd = 1,
        Edge_LatestEnd = 2,
        Edge_FirstStart = 3
    };

    EventsGroup();
    explicit EventsGroup(quint32 nId);
    EventsGroup(const EventsGroup& o);
    EventsGroup& operator=(const EventsGroup& o);
    virtual ~EventsGroup();

    // Inserts the event in start order, or merges it with an event that starts
    // at the same time or ends exactly where it begins; always true.
    bool addEvent(const TSensorEvent& sEvent);
    void updateEdges();
    // Removes every event and resets edges and the finished flag; the id stays.
    int clear();
    bool copyFrom(const EventsGroup* pSource);
    bool getEvent(int i, TSensorEvent& sEvent) const;
    int eventCount() const { return lEvents.size(); }
    const QList<TSensorEvent>& events() const { return lEvents; }

    quint32 longestDuration() const;
    bool longestStartsBy(quint32 t) const;
    // The value of one edge; 0 for an unknown edge.
    quint32 edge(int eEdge, bool* pOk = nullptr) const;

    void dump() const;

    // Fills the given "EventsGroup" element with "Details" and "Events".
    int writeXml(QDomDocument& oDoc, QDomNode& oParent) const;
    int readXml(const QDomNode& oNode);

    quint32 nID = 0xFFFFFFFFu;
    quint32 nLongestStart = 0;
    quint32 nLongestEnd = 0;
    quint32 nLatestEnd = 0;
    quint32 nFirstStart = 0;
    QList<TSensorEvent> lEvents;
    bool bFinished = false;
};

// The test every run applies before it looks at a group.
bool isUsableGroup(const EventsGroup* pGroup);

Q_DECLARE_METATYPE(EventsGroup)
