/*
 * Collects every tour step by calling each part's Add function in turn. This call order is the
 * order the steps run.
 */
#include "tour/tour_steps.h"

std::vector<CTourStep> AllTourSteps()
{
    std::vector<CTourStep> steps;
    AddShellTourSteps(steps);
    AddTreeTourSteps(steps);
    AddDialogTourSteps(steps);
    AddNetScanTourSteps(steps);
    AddReadAllTourSteps(steps);
    AddParamTourSteps(steps);
    AddDocTourSteps(steps);
    AddPolishTourSteps(steps);
    AddStoredTourSteps(steps);
    AddTrafficTourSteps(steps);
    AddHistoryTourSteps(steps);
    AddVisitReportTourSteps(steps);
    return steps;
}
