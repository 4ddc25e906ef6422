/*
 * Builds the status report lines from the objects and the network and device check results, and
 * hands them to the box-report window together with its title and file name.
 */
#include "dialogs/dlgreportstatdev.h"

#include "operations/statusreport.h"

CDlgReportStatDev::CDlgReportStatDev(const CArrayEx<_PARAM_IO_OBJ>& objects, const CCheckStatNetMap& netResults,
                                     const CCheckStatDevMap& devResults, IMessageSink* sink, QWidget* parent)
    : CDlgBoxReport(QStringLiteral("Отчёт о состоянии приборов"), BuildStatusReportLines(objects, netResults, devResults),
                    QStringLiteral("Отчёт о состоянии приборов.txt"), sink, parent)
{
}
