#include "device/deviceio_rzk.h"

#include "device/archring.h"
#include "device/modeltable.h"
#include "device/rzkarchrec.h"
#include "device/rzkdataitem.h"
#include "link/mbframe.h"
#include "link/operationcontext.h"

#include <chrono>

#include <vector>

namespace {

// Days from 1970-01-01 to a proleptic Gregorian date (any field values give some number).
long long DaysFromCivil(long long y, unsigned m, unsigned d)
{
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

// Wall-clock hours since 1970 of a calendar hour; the device clock knows no daylight saving, so
// hours are counted on the calendar, not on the time line.
long long HourIndex(long long year, unsigned month, unsigned day, unsigned hour)
{
    return DaysFromCivil(year, month, day) * 24 + hour;
}

long long HourIndex(const _CLOCK_RZK& c)
{
    return HourIndex(2000 + c.year, c.month, c.day, c.hour);
}

long long HourIndex(const QDateTime& t)
{
    const QDateTime l = t.toLocalTime();
    return HourIndex(l.date().year(), static_cast<unsigned>(l.date().month()), static_cast<unsigned>(l.date().day()),
                     static_cast<unsigned>(l.time().hour()));
}

// Milliseconds of a monotonic clock.
qint64 SteadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

void CDeviceIO_RZK::ShowArchProgress(qint64 startMs, unsigned done, unsigned left)
{
    if (!m_ctx || !m_ctx->IsRunning())
        return;
    m_ctx->SetOperationText(ArchProgressText(SteadyMs() - startMs, done, left));
}

void CDeviceIO_RZK::DecodeArchAnswer(const ModBus::CMBFrameAnswerBase& answer, QByteArray& collect) const
{
    const std::vector<uint8_t>& data = answer.Data();
    DecodeArchAnswerData(data.data(), data.size(), GetArchKind(m_type_dev), collect);
}

int CDeviceIO_RZK::ReadArchH(const QDateTime& endHour, uint16_t count, QByteArray* out, unsigned* outCount,
                             unsigned limit, QByteArray* kept, unsigned* keptCount)
{
    if (kept)
        kept->clear();
    if (keptCount)
        *keptCount = 0;
    if (!out || !outCount || count == 0 || !IsRunning())
        return 0;
    out->clear();
    *outCount = 0;

    // The record number is bracketed by two clock readings: when an hour boundary passed between
    // them, the device may have written a new record, so the number is read again.
    _CLOCK_RZK t1;
    _CLOCK_RZK t2;
    uint16_t last = 0;
    if (!ReadTimeDevRaw(t1) || !ReadNumLastArch(last) || !ReadTimeDevRaw(t2))
        return 0;
    if (HourIndex(t1) < HourIndex(t2)) {
        if (!ReadNumLastArch(last))
            return 0;
        t1 = t2;
    }
    // The newest record covers the hour before the device clock.
    const long long newestHour = HourIndex(t1) - 1;
    const SRegArea file = GetRegArea(m_type_dev, AREA_ARCH_FILE);
    const uint16_t recordLength = GetRegArea(m_type_dev, AREA_ARCH_REC_LEN).count;
    const SArchPlan plan =
        PlanArchRead(last, file.count, HourIndex(endHour) - newestHour, count, recordLength, limit);
    if (plan.result != ARCH_PLAN_OK) {
        ReportError(ArchPlanErrorText(plan.result));
        return 0;
    }

    const qint64 startMs = SteadyMs();
    ShowArchProgress(startMs, 0, plan.count);
    QByteArray collect;
    unsigned first = plan.first;
    unsigned left = plan.count;
    unsigned done = 0;
    // What arrived whole before a failure or a cancel is handed over for keeping.
    const auto keepWhatArrived = [&] {
        if (kept && keptCount) {
            *kept = collect;
            *keptCount = done;
        }
        return 0;
    };
    while (left > 0 && IsRunning()) {
        const unsigned k = NextArchBatch(first, left, plan.perRequest);
        std::vector<uint16_t> records;
        for (unsigned i = 0; i < k; ++i)
            records.push_back(static_cast<uint16_t>(first - i));
        const ModBus::CMBFraneRDFileRecords request(m_task.modbus_mode, m_task.num_net, file.start, recordLength,
                                                    records);
        if (m_ctx)
            m_ctx->SetDetailText(QString::asprintf("с %u по %u", first, first - k + 1));
        ModBus::CMBFrameAnswerBase answer;
        if (!Transact(&request, &answer))
            return keepWhatArrived();
        if (answer.Data().size() < ARCH_SLOT_SIZE * k + 1) {
            ReportError(QStringLiteral("Размер принятых данных меньше ожидаемого."));
            return keepWhatArrived();
        }
        DecodeArchAnswer(answer, collect);
        first = NextArchFirst(first, k, file.count);
        done += k;
        left -= k;
        ShowArchProgress(startMs, done, left);
        Pause();
    }
    if (left > 0)
        return keepWhatArrived();
    out->append(collect);
    *outCount = plan.count;
    return 1;
}
