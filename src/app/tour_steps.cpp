/*
 * Gathers the tour steps: the shell steps first, then the dialog steps.
 */
#include "app/tour_steps.h"

std::vector<CTourStep> AllTourSteps()
{
    std::vector<CTourStep> steps;
    AddShellTourSteps(steps);
    AddDialogTourSteps(steps);
    return steps;
}
