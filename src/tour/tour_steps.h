#pragma once

#include "tour/tour.h"

// The tour steps of each part of the program, appended in the order they are shown.
void AddShellTourSteps(std::vector<CTourStep>& steps);
void AddTreeTourSteps(std::vector<CTourStep>& steps);
void AddDialogTourSteps(std::vector<CTourStep>& steps);
void AddReadAllTourSteps(std::vector<CTourStep>& steps);
void AddParamTourSteps(std::vector<CTourStep>& steps);
void AddDocTourSteps(std::vector<CTourStep>& steps);
void AddPolishTourSteps(std::vector<CTourStep>& steps);
void AddNetScanTourSteps(std::vector<CTourStep>& steps);
void AddStoredTourSteps(std::vector<CTourStep>& steps);
void AddTrafficTourSteps(std::vector<CTourStep>& steps);
void AddHistoryTourSteps(std::vector<CTourStep>& steps);
void AddVisitReportTourSteps(std::vector<CTourStep>& steps);
