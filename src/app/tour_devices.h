#pragma once

#include "operations/devicecommands.h"
#include "operations/operationframe.h"
#include "operations/opresult.h"

#include "device/paramtaskio.h"

#include <map>

class CPrgSQLiteDBDKS;

// The demo devices of the tour: the first device of each model in the database, by model.
std::map<int, int> TourDevicesByModel(CPrgSQLiteDBDKS& db);

// Runs a device operation on a device without a window and hands the finished operation to
// `take`; false when the device could not be reached.
template <class Op, class Take>
bool RunTourOperation(CPrgSQLiteDBDKS& db, int idDev, Take take)
{
    CParamTaskIO task;
    if (!BuildTask(db, idDev, task))
        return false;
    Op op(task);
    COperationFrame frame;
    if (frame.Exec(op) != OP_RESULT_OK)
        return false;
    take(op);
    return true;
}
