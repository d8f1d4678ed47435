/*
 * Builds a run of a given kind: the kind-only overload picks RunGeneral, RunShuttle or RunLap, and
 * the template overloads add the station filter and init, deleting any run that init refuses so
 * callers get null.
 */
#include "runfactory.h"

#include "runlap.h"
#include "rungeneral.h"
#include "runshuttle.h"
#include "systempreferencies.h"
#include "templateparams.h"

Run* createRun(QObject* pParent, int eRunType)
{
    switch (eRunType) {
    case Training::RunType_Common: return new RunGeneral(pParent);
    case Training::RunType_Shuttle: return new RunShuttle(pParent);
    case Training::RunType_Lap: return new RunLap(pParent);
    default: return nullptr;
    }
}

Run* createRun(QObject* pParent, const TemplateParams& sTemplate, int eFilterMode)
{
    Run* pRun = createRun(pParent, sTemplate.getRunType());
    // The filter is set before init, so it is already in place while the run reads the template.
    if (pRun)
        pRun->setFilterMode(eFilterMode);
    if (pRun && !pRun->init(sTemplate)) {
        delete pRun;
        return nullptr;
    }
    return pRun;
}

Run* createRun(QObject* pParent, const TemplateParams& sTemplate)
{
    return createRun(pParent, sTemplate, SystemPreferencies::instance()->stationFilter());
}
