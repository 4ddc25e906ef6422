#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

// The hourly archive of a regulator is a ring of Q records; R is the number of the record written
// last, which covers the hour before the device clock. These helpers work out which records cover
// a wanted span of hours and how they are fetched: newest first, at most P per request, and never
// wrapping past record 0 inside one request.

enum EArchPlanResult : int
{
    ARCH_PLAN_OK = 0,
    ARCH_PLAN_BAD_LAST,      // "Ошибочный номер текущей записи архива."
    ARCH_PLAN_TOO_MANY,      // "Число запрошенных записей больше размера архива."
    ARCH_PLAN_NOT_RECORDED,  // "Запрошенные записи отсутствуют в архиве прибора."
};

struct SArchPlan
{
    int result = ARCH_PLAN_OK;
    unsigned first = 0;       // S: record number of the newest record to fetch
    unsigned count = 0;       // M: records to fetch
    unsigned perRequest = 0;  // P: records per request
};

// R = lastRecord, Q = capacity, H = hoursAhead (whole hours from the newest record's hour to the
// wanted end hour; positive when the end hour is later), N = wanted, record length in registers
// and the limit L of records per request (0 for none).
SArchPlan PlanArchRead(unsigned lastRecord, unsigned capacity, long long hoursAhead, unsigned wanted,
                       unsigned recordLength, unsigned limit);

// The text of a failed plan, empty for success.
QString ArchPlanErrorText(int result);

// Records in the next request: the smallest of the records left, P and first + 1.
unsigned NextArchBatch(unsigned first, unsigned left, unsigned perRequest);
// The record after a batch: first − batch, or the top of the ring (Q − 1) below record 0.
unsigned NextArchFirst(unsigned first, unsigned batch, unsigned capacity);

// The progress caption: "Считывание часовых архивов", with " (осталось %02i:%02i)" once records
// are done, estimating elapsed / done × left.
QString ArchProgressText(long long elapsedMs, unsigned done, unsigned left);

// Appends the sub-responses of a read-file-record answer's data to `out`, converting each whole
// 32-byte record to host order for the record kind. The first data byte must be the count of the
// bytes after it; otherwise nothing is appended. Returns the number of bytes appended.
size_t DecodeArchAnswerData(const uint8_t* data, size_t size, int archKind, QByteArray& out);

// The valve command of a movement: value × 10 rounded half away from zero, clamped to the 32-bit
// range, of which the low 16 bits are sent as a signed number.
int16_t FlapCommandValue(double value);
