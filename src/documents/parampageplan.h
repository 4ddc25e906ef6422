#pragma once

#include "documents/parampage.h"

#include <vector>

// Which pages a model's parameter view has and where each field stands on them. The fields,
// labels and ranges come from the core's tables; this only arranges them.

struct SParamPagePlan
{
    QString title;
    EParamPage page;
    bool week;  // the weekly program grid
};

// The nested pages of a model's system group ("Настройки системы A"/"B"; the control loop,
// pumps and weekly program groups on models 1 and 6), in tab order.
std::vector<SParamPagePlan> GetSystemPagePlans(int type_dev);
// The blocks of fields of a page of a model.
std::vector<CParamPage::SColumn> GetPageColumns(int type_dev, EParamPage page);
