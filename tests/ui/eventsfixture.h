#pragma once

// A finished group of sensor events, as a station reports it. Header-only.

#include <eventsgroup.h>

#include <initializer_list>
#include <utility>

// The events are (start, length) pairs in the station's time.
inline EventsGroup group(std::initializer_list<std::pair<quint32, quint32>> lEvents, quint32 nId)
{
    EventsGroup oGroup(nId);
    for (const auto& e : lEvents)
        oGroup.addEvent(TSensorEvent(e.first, e.second));
    oGroup.bFinished = true;
    return oGroup;
}
