#pragma once

#include "device/paramranges.h"

// Ranges of the numeric fields of the "Настройки датчиков" pages, every model (nullptr for a
// control that is no numeric field of the model's sensor page).
const SParamRange* GetSensParamRange(int type_dev, int control);
