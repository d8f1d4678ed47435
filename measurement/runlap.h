#pragma once

#include "run.h"

// A run of several laps over one start station that is also the lap gate and the
// final gate, with intermediate gates per lap.
class RunLap : public Run
{
    Q_OBJECT
public:
    explicit RunLap(QObject* parent = nullptr);

    bool reset(bool bToWaiting) override;
    bool setup(const TemplateParams& sTemplate) override;
    RunStationEvents* checkStart(station::TStationPosition ePosition, const EventsGroup* pGroup,
                                 uint& nTime, const StationConnectionStates& oStates) override;
    RunStationEvents* checkFinish(station::TStationPosition ePosition, const EventsGroup* pGroup,
                                  uint& nDuration, const StationConnectionStates& oStates) override;
    RunStationEvents* acceptIntermediate(station::TStationPosition ePosition, const EventsGroup* pGroup) override;
    bool currentLap(int& nLap) const override;
    bool processEvent(station::TStationPosition ePosition, const EventsGroup* pGroup,
                      const StationConnectionStates& oStates) override;
    bool wouldRestartByCovering(station::TStationPosition ePosition, uint nDuration) const override;
    void copyFrom(const Run& oSource) override;

    int lapCount() const { return nLapCount; }

    // A covering of the start gate longer than this restarts a static-start run.
    static constexpr quint32 RestartCoveringMs = 1000;

private:
    qint32 nCurrentLap = -1; // laps completed: 0 after the start
    qint32 nLapCount = 0;
    quint32 nLastLapTime = 0; // time stamp of the gate accepted last
};
