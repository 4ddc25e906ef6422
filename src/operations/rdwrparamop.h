#pragma once

#include "operations/deviceoperation.h"
#include "operations/paramgroups.h"

#include <cstdint>

// Reads one settings group of a model into `out` (host order).
bool ReadParamGroup(CDeviceIO_RZK& dev, int type_dev, EParamGroup group, QByteArray& out);

// Reads every settings group of a device, or writes the marked groups and reads them back.
class CRdWrParamOp : public CDeviceOperation
{
public:
    // A set without marks makes a read; otherwise the marked groups are written.
    CRdWrParamOp(const CParamTaskIO& task, const SParamGroupSet& toWrite = {});
    QString GetCaption() const override;
    QString JournalDetail() const override;

    bool IsReadMode() const { return m_readMode; }
    // The computer's time when the identity checks had passed.
    int64_t GetReadTime() const { return m_timeRead; }
    // Read mode: every group of the model as read. Write mode: the written groups as read
    // back (marked), the others as given.
    const SParamGroupSet& GetGroups() const { return m_groups; }

protected:
    bool DoOwnSteps(COperationFrame& frame, CDeviceIO_RZK& dev) override;

private:
    bool ReadGroup(CDeviceIO_RZK& dev, EParamGroup group);
    bool WriteGroup(COperationFrame& frame, CDeviceIO_RZK& dev, EParamGroup group);
    bool WriteSensorsByRegisters(COperationFrame& frame, CDeviceIO_RZK& dev);

    SParamGroupSet m_groups;
    bool m_readMode;
    int64_t m_timeRead = 0;
};
