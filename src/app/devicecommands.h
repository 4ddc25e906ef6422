#pragma once

#include "device/paramtaskio.h"

#include <QObject>

class CDKSRZKDocBase;
class CMainFrame;
class QDialog;

// The device commands of the ribbon: each builds the task of the active document's device
// from the database, runs its operation window, tells the user how it ended and hands on
// what was read. The status check works on every device of the database. The main window
// creates one and keeps it; the commands are bound on construction.
class CDeviceCommands : public QObject
{
    Q_OBJECT
public:
    explicit CDeviceCommands(CMainFrame& frame);

    void OnTimeSync();
    void OnTimeSyncFull();
    void OnCheckStatDev();

    // The task record of the last device command.
    const CParamTaskIO& GetTask() const { return m_task; }

signals:
    // A device's state as a command found it: its tree icon becomes normal or faulty.
    void DeviceStateChanged(int idDev, bool normal);

private:
    // The active document and its freshly built task; null when there is none, or when the
    // database has no device, network or connection for it (the command then ends silently).
    CDKSRZKDocBase* BuildTask();
    int Exec(QDialog& dialog);

    CMainFrame& m_frame;
    CParamTaskIO m_task;
    CArrayEx<_PARAM_IO_OBJ> m_objects;
};
