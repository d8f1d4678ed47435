#pragma once

class QObject;
class Run;
class TemplateParams;

// A new run of the given kind (0 common, 1 shuttle, 2 lap) with that parent; null
// for any other kind. Its station filter is on until it reads its own.
Run* createRun(QObject* pParent, int eRunType);
// A run of the template's kind set up from the template, with the given station
// filter (Run::TFilterMode); null when the template has no usable run type,
// start type or gates.
Run* createRun(QObject* pParent, const TemplateParams& sTemplate, int eFilterMode);
// The same with the station filter in force in the settings.
Run* createRun(QObject* pParent, const TemplateParams& sTemplate);
