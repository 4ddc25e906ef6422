/*
 * Plans and paces the reading of the hourly archive ring. PlanArchRead checks a request against
 * the ring and works out the newest record, the count and the records per request. A caller then
 * loops with NextArchBatch and NextArchFirst, walking backwards and wrapping to the top of the
 * ring below record 0. Separate helpers convert answers to host order, estimate the time left and
 * encode valve commands.
 */
#include "device/archring.h"

#include "device/rzkarchrec.h"
#include "device/wireconv.h"

#include <algorithm>
#include <cmath>
#include <limits>

SArchPlan PlanArchRead(unsigned lastRecord, unsigned capacity, long long hoursAhead, unsigned wanted,
                       unsigned recordLength, unsigned limit)
{
    SArchPlan plan;
    // Both inputs are checked before any arithmetic: R must lie inside the ring and N must fit in
    // it.
    if (lastRecord >= capacity) {
        plan.result = ARCH_PLAN_BAD_LAST;
        return plan;
    }
    if (wanted > capacity) {
        plan.result = ARCH_PLAN_TOO_MANY;
        return plan;
    }
    const long long R = lastRecord;
    const long long Q = capacity;
    if (hoursAhead > 0) {
        // The newest hoursAhead wanted hours are not recorded yet. Computed wide: as a 16-bit
        // value an end hour some 7 years ahead would wrap round to a positive count.
        const long long m = static_cast<long long>(wanted) - hoursAhead;
        if (m <= 0) {
            plan.result = ARCH_PLAN_NOT_RECORDED;
            return plan;
        }
        // Example: R=100, N=24, H=4 gives first 100 and count 20, because the 4 newest wanted
        // hours are not recorded yet.
        plan.first = lastRecord;
        plan.count = static_cast<unsigned>(m);
    } else {
        // The ring holds the Q hours up to the newest record; an end hour further back than that
        // has nothing recorded (going on would fetch other hours than the ones asked for).
        if (hoursAhead <= -Q) {
            plan.result = ARCH_PLAN_NOT_RECORDED;
            return plan;
        }
        // Example without wrap: R=100, Q=1000, H=-3, N=24 gives s=97, available=997, count 24.
        // With wrap: R=5, H=-10 gives s=995 and available 990 (Q+H).
        long long s = R + hoursAhead;
        if (s < 0)
            s += Q;
        const long long available = s > R ? s - R : Q + s - R;
        plan.first = static_cast<unsigned>(s);
        plan.count = static_cast<unsigned>(std::min<long long>(wanted, available));
    }
    // Example: a record of 16 registers gives 252/34 = 7 records per request; a smaller nonzero
    // limit replaces that.
    plan.perRequest = 252u / (2u * recordLength + 2u);
    if (limit != 0 && limit < plan.perRequest)
        plan.perRequest = limit;
    // Forced to at least 1 so the read loop always advances, even for a very long record.
    if (plan.perRequest == 0)
        plan.perRequest = 1;
    return plan;
}

QString ArchPlanErrorText(int result)
{
    switch (result) {
    case ARCH_PLAN_BAD_LAST:
        return QStringLiteral("Ошибочный номер текущей записи архива.");
    case ARCH_PLAN_TOO_MANY:
        return QStringLiteral("Число запрошенных записей больше размера архива.");
    case ARCH_PLAN_NOT_RECORDED:
        return QStringLiteral("Запрошенные записи отсутствуют в архиве прибора.");
    default:
        return {};
    }
}

unsigned NextArchBatch(unsigned first, unsigned left, unsigned perRequest)
{
    // The first + 1 cap keeps a batch from passing record 0: first=2, left=10, P=7 gives 3
    // (records 2, 1, 0); max keeps the result at least 1.
    return std::max(1u, std::min({left, perRequest, first + 1}));
}

unsigned NextArchFirst(unsigned first, unsigned batch, unsigned capacity)
{
    // Continuing that example, first=2 with batch 3 moves to Q−1, the top of the ring.
    if (batch > first)
        return capacity > 0 ? capacity - 1 : 0;
    return first - batch;
}

QString ArchProgressText(long long elapsedMs, unsigned done, unsigned left)
{
    QString text = QStringLiteral("Считывание часовых архивов");
    if (done > 0) {
        // Example: 6000 ms for 3 records with 9 left estimates 18000 ms, shown as " (осталось
        // 00:18)".
        const double estimate = static_cast<double>(std::max(0LL, elapsedMs)) / done * left;
        const long long ms = std::llround(estimate);
        const int minutes = static_cast<int>(ms / 60000);
        const int seconds = static_cast<int>((ms % 60000) / 1000);
        text += QString::asprintf(" (осталось %02i:%02i)", minutes, seconds);
    }
    return text;
}

size_t DecodeArchAnswerData(const uint8_t* data, size_t size, int archKind, QByteArray& out)
{
    // The leading byte must equal the number of bytes after it; any mismatch, null data or empty
    // data appends nothing and returns 0.
    if (data == nullptr || size == 0 || data[0] != size - 1)
        return 0;
    QByteArray tail(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    auto* p = reinterpret_cast<uint8_t*>(tail.data());
    const size_t n = static_cast<size_t>(tail.size());
    const SWireLayout* layout = GetArchLayout(archKind);
    // Each sub-response: length byte (reference type plus record bytes), reference type, record.
    for (size_t pos = 0; pos < n; pos += 1u + p[pos]) {
        const size_t len = p[pos];
        if (len == ARCH_REC_SIZE + 1 && pos + 1 + len <= n && layout != nullptr)
            SwapWireFields(p + pos + 2, ARCH_REC_SIZE, *layout);
    }
    // The leading count byte is dropped, so `out` gets only the sub-responses.
    out.append(tail);
    return n;
}

int16_t FlapCommandValue(double value)
{
    // Example: 1.25 gives 12.5, rounded to 13; -1.25 gives -13; NaN becomes 0.
    double tenths = std::round(value * 10.0);
    if (std::isnan(tenths))
        tenths = 0.0;
    tenths = std::clamp(tenths, static_cast<double>(std::numeric_limits<int32_t>::min()),
                        static_cast<double>(std::numeric_limits<int32_t>::max()));
    const auto v32 = static_cast<int32_t>(tenths);
    // Only the low 16 bits survive: a value of 4000.0 (40000 tenths) is sent as -25536.
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(v32) & 0xFFFFu));
}
