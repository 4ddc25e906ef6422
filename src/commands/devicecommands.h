#pragma once

#include "commands/desktopopener.h"
#include "device/paramtaskio.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class CDKSRZKDocBase;
class CRZKDataItemArchBlock;
struct SParamGroupSet;
class ICommandHost;
class QDialog;

// The device commands of the ribbon: each builds the task of the active document's device
// from the database, runs its operation window, tells the user how it ended and hands on
// what was read. The status check works on every device of the database. The main window
// creates one and keeps it; the commands are bound on construction.
class CDeviceCommands : public QObject
{
    Q_OBJECT
public:
    explicit CDeviceCommands(ICommandHost& host);

    void OnReadActivePage();
    void OnReadCurVal();
    void OnReadArchH();
    void OnReadParam();
    void OnWriteParam();
    void OnParamHistory();
    // "Копировать настройки в...": from the device of the tree to a twin the user chooses.
    void OnCopySettings(int idSource);
    // "Отчёт о посещении" of the active device window's device, and of the devices given (a
    // device or every device of an object, named by `subject`).
    void OnVisitReport();
    void OnVisitReportOf(const std::vector<int>& idDevs, const QString& subject);
    void OnVisitReportOfObject(int idObj, const QString& subject);
    void OnTimeSync();
    void OnTimeSyncFull();
    void OnCtrlFlap();
    void OnCheckStatDev();
    void OnReadAll();
    void OnExport();

    // The valve step the next valve window starts with.
    double GetFlapStep() const { return m_flapStep; }
    // How a written report is shown to the user: the desktop's default program.
    void SetFileOpener(FileOpener opener) { m_openFile = std::move(opener); }

    // The computer's clock the clock correction compares with (seconds since 1970); the
    // system clock unless a test sets one.
    using ComputerClock = std::function<int64_t()>;
    void SetComputerClock(ComputerClock clock) { m_computerClock = std::move(clock); }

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
    // Lists what a write changes and asks; true when the user chose "Записать".
    bool ConfirmWrite(const CDKSRZKDocBase& doc, const SParamGroupSet& toWrite);
    // Reads and stores the settings of a device behind the progress window; m_task is then its
    // task. False when it could not be read (the user was told).
    bool ReadParamsOf(int idDev, SParamGroupSet& groups, int64_t& readTime);
    // A store failed after a successful read: the data are shown all the same.
    void TellNotStored();
    // Shows a read archive block in the document with the stored span as it now stands.
    void ShowArchBlock(CDKSRZKDocBase* doc, const CRZKDataItemArchBlock& block);
    // After a failed or cancelled archive read: stores and shows the whole records that arrived
    // and says how many of the wanted hours were kept.
    void KeepPartialArchive(CDKSRZKDocBase* doc, const QByteArray& kept, unsigned keptCount, unsigned hoursWanted);

    ICommandHost& m_host;
    CParamTaskIO m_task;
    CArrayEx<_PARAM_IO_OBJ> m_objects;
    double m_flapStep = 10.0;
    FileOpener m_openFile;
    ComputerClock m_computerClock;
};
