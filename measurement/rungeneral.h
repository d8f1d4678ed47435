/*
 * Declares the common run, which builds its course from the template as a common run and overrides
 * only setup and the start and finish checks; intermediate gates use Run's default.
 */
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
};
