/*
 * Reads or writes the settings groups of one device as the own steps of a device operation. The
 * constructor chooses read mode when the given set has no marks. DoOwnSteps then reads every group
 * of the model, or it writes each marked group and afterwards reads the marked groups back,
 * leaving the results in m_groups. Groups travel in host order as byte arrays and are converted to
 * and from the model's record types by ReadRecord and WriteRecord; visitor helpers pick the sensor
 * and system record types per model. The sensor group of every model but DEV_RZK04M_03 goes out as
 * a raw register write.
 */
#include "operations/rdwrparamop.h"

#include "device/deviceio_rzk.h"
#include "device/modeltable.h"
#include "device/paramtaskio.h"
#include "device/rzkparam.h"
#include "device/wireconv.h"
#include "link/mbframe.h"

#include <QDateTime>
#include <QStringList>

CRdWrParamOp::CRdWrParamOp(const CParamTaskIO& task, const SParamGroupSet& toWrite)
    : CDeviceOperation(task), m_groups(toWrite), m_readMode(!toWrite.AnyMarked())
{
    // The set's model is replaced by the task's, so the groups are always read as the device's
    // model.
    m_groups.type_dev = task.type_dev;
}

QString CRdWrParamOp::GetCaption() const
{
    return m_readMode ? QStringLiteral("Чтение параметров прибора") : QStringLiteral("Запись параметров прибора");
}

bool CRdWrParamOp::DoOwnSteps(COperationFrame& frame, CDeviceIO_RZK& dev)
{
    m_timeRead = QDateTime::currentSecsSinceEpoch();
    const std::vector<EParamGroup> groups = GetParamGroupsOfModel(GetTask().type_dev);
    // A read stops at the first group that fails; the groups read before it stay filled.
    if (m_readMode) {
        for (EParamGroup g : groups)
            if (!ReadGroup(dev, g))
                return false;
        return true;
    }
    // All writes come before any read-back, so a failed write leaves no group read back. The
    // read-back replaces the written bytes with what the device now holds.
    for (EParamGroup g : groups)
        if (m_groups.marks[g] && !WriteGroup(frame, dev, g))
            return false;
    for (EParamGroup g : groups)
        if (m_groups.marks[g] && !ReadGroup(dev, g))
            return false;
    return true;
}

namespace {

template <typename R, typename Fn>
bool ReadRecord(QByteArray& out, Fn read)
{
    R rec;
    if (!read(rec))
        return false;
    // `out` changes only after a successful read.
    out = rec.ToHost();
    return true;
}

template <typename R, typename Fn>
bool WriteRecord(const QByteArray& in, Fn write)
{
    R rec;
    // A block that does not decode into R is never sent.
    return rec.FromHost(in) && write(rec);
}

// The record type of a model's sensor group or system block, by a visitor.
template <typename Visit>
bool WithSensRecord(int type, Visit visit)
{
    switch (type) {
    case DEV_RZK04M_03:
        return visit(_SENS_RZK04{});
    case DEV_RZK04P_03:
        return visit(_SENS_RZK04P{});
    case DEV_RZK05M_03:
        return visit(_SENS_RZK05{});
    case DEV_RZK04M_32:
    case DEV_RZK04M_36:
        return visit(_SENS_RZK0432{});
    case DEV_RZK05M_32:
        return visit(_SENS_RZK0532{});
    case DEV_RZK17M_32:
        return visit(_SENS_RZK1732{});
    default:
        return false;
    }
}

template <typename Visit>
bool WithSystemRecord(int type, Visit visit)
{
    switch (type) {
    case DEV_RZK05M_03:
        return visit(_SYSTEM_RZK05{});
    case DEV_RZK04M_32:
    case DEV_RZK05M_32:
    case DEV_RZK04M_36:
        return visit(_SYSTEM_RZK0432{});
    case DEV_RZK17M_32:
        return visit(_SYSTEM_RZK1732{});
    default:
        return false;
    }
}

}  // namespace

bool CRdWrParamOp::ReadGroup(CDeviceIO_RZK& dev, EParamGroup group)
{
    return ReadParamGroup(dev, GetTask().type_dev, group, m_groups.groups[group]);
}

bool ReadParamGroup(CDeviceIO_RZK& dev, int type, EParamGroup group, QByteArray& out)
{
    // Every group other than SYS_B selects system A; the selector is used only by the system
    // cases.
    const int system = group == PARAM_GROUP_SYS_B ? CDeviceIO_RZK::SYSTEM_B : CDeviceIO_RZK::SYSTEM_A;
    switch (group) {
    case PARAM_GROUP_SENS:
        return WithSensRecord(type, [&](auto rec) {
            return ReadRecord<decltype(rec)>(out, [&](auto& r) { return dev.ReadParamSens(r) != 0; });
        });
    case PARAM_GROUP_CONT:
        return ReadRecord<_CONT_RZK04>(out, [&](auto& r) { return dev.ReadParamCont(r) != 0; });
    case PARAM_GROUP_PUMP:
        return ReadRecord<_PUMP_RZK04>(out, [&](auto& r) { return dev.ReadParamPump(r) != 0; });
    case PARAM_GROUP_WEEK:
        return ReadRecord<_WEEK_RZK04>(out, [&](auto& r) { return dev.ReadParamWeek(r) != 0; });
    case PARAM_GROUP_SYS_A:
    case PARAM_GROUP_SYS_B:
        return WithSystemRecord(type, [&](auto rec) {
            return ReadRecord<decltype(rec)>(out, [&](auto& r) { return dev.ReadParamSystem(system, r) != 0; });
        });
    default:
        return false;
    }
}

bool CRdWrParamOp::WriteGroup(COperationFrame& frame, CDeviceIO_RZK& dev, EParamGroup group)
{
    const QByteArray& in = m_groups.groups[group];
    const int type = GetTask().type_dev;
    const int system = group == PARAM_GROUP_SYS_B ? CDeviceIO_RZK::SYSTEM_B : CDeviceIO_RZK::SYSTEM_A;
    switch (group) {
    case PARAM_GROUP_SENS:
        // Only this model's sensor group uses the protocol write; the others go through
        // WriteSensorsByRegisters.
        if (type == DEV_RZK04M_03)
            return WriteRecord<_SENS_RZK04>(in, [&](const auto& r) { return dev.WriteParamSens(r) != 0; });
        return WriteSensorsByRegisters(frame, dev);
    case PARAM_GROUP_CONT:
        return WriteRecord<_CONT_RZK04>(in, [&](const auto& r) { return dev.WriteParamCont(r) != 0; });
    case PARAM_GROUP_PUMP:
        return WriteRecord<_PUMP_RZK04>(in, [&](const auto& r) { return dev.WriteParamPump(r) != 0; });
    case PARAM_GROUP_WEEK:
        return WriteRecord<_WEEK_RZK04>(in, [&](const auto& r) { return dev.WriteParamWeek(r) != 0; });
    case PARAM_GROUP_SYS_A:
    case PARAM_GROUP_SYS_B:
        return WithSystemRecord(type, [&](auto rec) {
            return WriteRecord<decltype(rec)>(in, [&](const auto& r) { return dev.WriteParamSystem(system, r) != 0; });
        });
    default:
        return false;
    }
}

// The sensor settings of every model but 1 have no write of the device protocol: the image
// of the group in device order goes out with one register write over the sensor area.
bool CRdWrParamOp::WriteSensorsByRegisters(COperationFrame& frame, CDeviceIO_RZK& dev)
{
    frame.SetOperationText(QStringLiteral("Запись параметров настройки датчиков"));
    const int type = GetTask().type_dev;
    const SWireLayout* layout = GetSensLayout(type);
    // Copied because the byte swap works in place and m_groups must stay in host order.
    QByteArray image = m_groups.groups[PARAM_GROUP_SENS];
    // A missing layout or a block of the wrong size fails before anything is sent.
    if (!layout || static_cast<unsigned>(image.size()) != GetSensBlockSize(type))
        return false;
    // Reorders the fields into device order by the model's layout.
    SwapWireFields(reinterpret_cast<uint8_t*>(image.data()), static_cast<size_t>(image.size()), *layout);
    const SRegArea area = GetRegArea(type, AREA_SENSORS);
    const CParamTaskIO& task = GetTask();
    ModBus::CMBFraneWRRegisters request(task.modbus_mode, task.num_net, area.start, area.count, ByteData(image),
                                        static_cast<unsigned>(image.size()));
    ModBus::CMBFrameAnswerBase answer;
    if (!dev.Transact(&request, &answer))
        return false;
    // The pause comes only after a successful exchange.
    dev.Pause();
    return true;
}

QString CRdWrParamOp::JournalDetail() const
{
    QStringList titles;
    // Read mode lists every group of the model; write mode lists only the marked ones, such as
    // "записано: Контур, Насосы".
    for (const EParamGroup group : GetParamGroupsOfModel(m_groups.type_dev))
        if (m_readMode || m_groups.marks[group])
            titles << GetParamGroupTitle(group);
    return (m_readMode ? QStringLiteral("считано: ") : QStringLiteral("записано: ")) + titles.join(QStringLiteral(", "));
}
