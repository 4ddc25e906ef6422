#include "tour/tour_steps.h"

std::vector<CTourStep> AllTourSteps()
{
    std::vector<CTourStep> steps;
    AddShellTourSteps(steps);
    AddTreeTourSteps(steps);
    AddDialogTourSteps(steps);
    AddParamTourSteps(steps);
    AddDocTourSteps(steps);
    AddHistoryTourSteps(steps);
    AddVisitReportTourSteps(steps);
    return steps;
}
