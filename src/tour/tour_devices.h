#pragma once

#include "operations/devicecommands.h"
#include "operations/operationframe.h"
#include "operations/opresult.h"

#include "device/paramtaskio.h"

#include <map>

class CPrgSQLiteDBDKS;

// The demo devices of the tour: the first device of each model in the database, by model.
std::map<int, int> TourDevicesByModel(CPrgSQLiteDBDKS& db);

// Runs a device operation (made of the device's task and `args`) on a device without a window
// and hands the finished operation and its frame to `take`; false when the device could not be
// reached.
template <class Op, class Take, class... Args>
bool RunTourOperation(CPrgSQLiteDBDKS& db, int idDev, Take take, Args... args)
{
    CParamTaskIO task;
    if (!BuildTask(db, idDev, task))
        return false;
    Op op(task, args...);
    COperationFrame frame;
    if (frame.Exec(op) != OP_RESULT_OK)
        return false;
    take(op, frame);
    return true;
}
