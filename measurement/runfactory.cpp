#include "runfactory.h"

#include "runlap.h"
#include "rungeneral.h"
#include "runshuttle.h"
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

Run* createRun(QObject* pParent, const TemplateParams& sTemplate)
{
    Run* pRun = createRun(pParent, sTemplate.getRunType());
    if (pRun && !pRun->init(sTemplate)) {
        delete pRun;
        return nullptr;
    }
    return pRun;
}
