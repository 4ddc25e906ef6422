#pragma once

#include "device/paramtaskio.h"
#include "dialogs/dlgboxreport.h"
#include "operations/statusresults.h"

// "Отчёт о состоянии приборов": the status check's report, one box-drawn table per network.
class CDlgReportStatDev : public CDlgBoxReport
{
    Q_OBJECT
public:
    CDlgReportStatDev(const CArrayEx<_PARAM_IO_OBJ>& objects, const CCheckStatNetMap& netResults,
                      const CCheckStatDevMap& devResults, IMessageSink* sink, QWidget* parent = nullptr);
};
