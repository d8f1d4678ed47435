#pragma once

#include "run.h"

// A run between the two end gates (0 and 9) that may start at either end; its
// direction follows from the time stamps of the two ends.
class RunShuttle : public Run
{
    Q_OBJECT
public:
    explicit RunShuttle(QObject* parent = nullptr);

    bool setup(const TemplateParams& sTemplate) override;
    void afterLoad() override;
    RunStationEvents* checkStart(station::TStationPosition ePosition, const EventsGroup* pGroup,
                                 uint& nTime, const StationConnectionStates& oStates) override;
    RunStationEvents* checkFinish(station::TStationPosition ePosition, const EventsGroup* pGroup,
                                  uint& nDuration, const StationConnectionStates& oStates) override;
    void afterStateChange() override;
    bool startTime(uint& nTime) const override;
    bool finishTime(uint& nTime) const override;
    bool isForwardDirection(bool& bForward) const override;
    bool isBackwardDirection(bool& bBackward) const override;
    bool wouldRestart(station::TStationPosition ePosition) const override;
    void copyFrom(const Run& oSource) override;

private:
    // A usable group of one of the two end stations while both of them answer.
    bool isEndGroup(station::TStationPosition ePosition, const EventsGroup* pGroup,
                    const StationConnectionStates& oStates) const;
    RunStationEvents* endGate(station::TStationPosition ePosition) const;
    RunStationEvents* otherEnd(station::TStationPosition ePosition) const;

    bool bForward = true; // from position 0 to position 9
};
