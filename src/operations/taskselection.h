#pragma once

#include "device/paramtaskio.h"

// The part of a group list a command works on: one object (idObj), one network of whatever
// object holds it (idNet), one device (idDev), or everything when all are 0. Empty when the
// id is not there or has no devices.
CArrayEx<_PARAM_IO_OBJ> SelectObjTasks(const CArrayEx<_PARAM_IO_OBJ>& all, int idObj, int idNet, int idDev = 0);
