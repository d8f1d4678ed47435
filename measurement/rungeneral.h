#pragma once

#include "run.h"

// The common run: start gate (0), intermediate gates 1..8, finish gate (9).
class RunGeneral : public Run
{
    Q_OBJECT
public:
    explicit RunGeneral(QObject* parent = nullptr);

    bool setup(const TemplateParams& sTemplate) override;
    RunStationEvents* checkStart(station::TStationPosition ePosition, const EventsGroup* pGroup,
                                 uint& nTime, const StationConnectionStates& oStates) override;
    RunStationEvents* checkFinish(station::TStationPosition ePosition, const EventsGroup* pGroup,
                                  uint& nDuration, const StationConnectionStates& oStates) override;
    bool wouldRestart(station::TStationPosition ePosition) const override;
    bool wouldRestartByCovering(station::TStationPosition ePosition, uint nDuration) const override;
    bool reset(bool bToWaiting) override;
    RunStationEvents* acceptIntermediate(station::TStationPosition ePosition, const EventsGroup* pGroup) override;
    void copyFrom(const Run& oSource) override;

private:
    // Puts back the latest earlier start crossing stamped before nTime; false when none.
    bool takeStartBefore(quint32 nTime);
    // Puts back the latest earlier start that makes the finish a sprinter's
    // time; false (the start unchanged) when none does.
    bool takeEarlierStartFor(quint32 nFinish);

    QList<RunStationEvents> lEarlierStarts;
};
