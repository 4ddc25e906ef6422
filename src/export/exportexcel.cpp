/*
 * Fills an Excel template with the records of an archive block. For each record family, a table
 * lists every field's binding name, field id, byte offset and read width. FieldsOf picks the table
 * by model type, ReadRaw takes the raw number out of a record, and WriteField either leaves the
 * cell blank, writes a rounded number or writes formatted text. ExportExcel checks the sheet name,
 * the block and the bindings in turn. It then copies cell formats down over the rows and writes
 * one record per row, newest first, reporting progress and checking for cancellation through the
 * optional operation context.
 */
#include "export/exportexcel.h"

#include "device/archfield.h"
#include "device/rzkarchrec.h"
#include "device/rzkdataitem.h"
#include "device/valuetext.h"
#include "export/excel2010.h"
#include "link/operationcontext.h"

#include <QStringList>

#include <cmath>
#include <span>
#include <vector>

namespace {

// Where a field sits in a record and at which width it is read.
enum EWidth : uint8_t
{
    W_S16,     // signed 16 bits
    W_U16,     // unsigned 16 bits
    W_BYTE,    // one byte (its signedness comes with the field id)
    W_NIB_LO,  // low nibble of a byte
    W_NIB_HI,  // high nibble of a byte
};

// One column of the export: the template's binding name, the field id that decides how the value
// is written, and the byte offset and width at which it is read from a raw record.
struct SExportField
{
    const char* binding;
    int id;  // ArchFieldId
    uint8_t offset;
    EWidth width;
};

// The fields of each record family in the order of the archive table's columns.
constexpr SExportField kFieldsRzk04[] = {
    {"_RZCP_T0_AV_", AF_T_SET, 4, W_S16},         {"_RZCP_T1_AV_", AF_T1, 6, W_S16},
    {"_RZCP_T2_AV_", AF_T2, 8, W_S16},            {"_RZCP_T3_AV_", AF_T3, 10, W_S16},
    {"_RZCP_T4_AV_", AF_T4, 12, W_S16},           {"_RZCP_EVENT_", AF_EVENTS, 14, W_BYTE},
    {"_RZCP_ERROR_", AF_ERRORS, 15, W_BYTE},      {"_RZCP_OPTM_K1_", AF_RELAY_K1, 16, W_U16},
    {"_RZCP_OPTM_K2_", AF_RELAY_K2, 18, W_U16},   {"_RZCP_OPTM_H1_", AF_RELAY_H1, 20, W_U16},
    {"_RZCP_OPTM_H2_", AF_RELAY_H2, 22, W_U16},   {"_RZCP_MAX_T1T0_", AF_DEV_MAX, 24, W_S16},
    {"_RZCP_SIGMA_T1T0_", AF_DEV_RMS, 26, W_S16}, {"_RZCP_TCP_", AF_PUMP_CTRL_TYPE, 28, W_NIB_LO},
    {"_RZCP_SA_", AF_LOOP_TYPE, 28, W_NIB_HI},    {"_RZCP_MOP_", AF_PUMP_MODE, 29, W_NIB_LO},
    {"_RZCP_MOC_", AF_LOOP_MODE, 29, W_NIB_HI},   {"_RZCP_D_INP_", AF_INPUTS, 30, W_NIB_LO},
    {"_RZCP_R_OUT_", AF_OUTPUTS, 30, W_NIB_HI},   {"_RZCP_CRC_", AF_CRC, 31, W_BYTE},
};

// The same binding can sit elsewhere per family: "_RZCP_D_INP_" is a whole byte at 28 here but the
// low nibble of byte 30 in kFieldsRzk04.
constexpr SExportField kFieldsRzk05[] = {
    {"_RZCP_MOD_A_", AF_K4_MODE_A, 24, W_U16}, {"_RZCP_PI1_S_", AF_P1, 12, W_BYTE},
    {"_RZCP_TA_S_", AF_K4_TA, 4, W_BYTE},      {"_RZCP_T1_AV_S_", AF_K4_T1, 6, W_BYTE},
    {"_RZCP_T2_AV_S_", AF_K4_T2, 7, W_BYTE},   {"_RZCP_T3_AV_S_", AF_K4_T3, 8, W_BYTE},
    {"_RZCP_T4_AV_S_", AF_K4_T4, 9, W_BYTE},   {"_RZCP_MOD_B_", AF_K4_MODE_B, 26, W_U16},
    {"_RZCP_PI2_S_", AF_P2, 13, W_BYTE},       {"_RZCP_TB_S_", AF_K4_TB, 5, W_BYTE},
    {"_RZCP_T5_AV_S_", AF_K4_T5, 10, W_BYTE},  {"_RZCP_T6_AV_S_", AF_K4_T6, 11, W_BYTE},
    {"_RZCP_D_INP_", AF_INPUTS, 28, W_BYTE},   {"_RZCP_R_OUT_", AF_OUTPUTS, 29, W_BYTE},
    {"_RZCP_FLGS_", AF_HW_EVENTS, 30, W_BYTE}, {"_RZCP_OPTM_N1_", AF_RUN_H1, 16, W_U16},
    {"_RZCP_OPTM_N2_", AF_RUN_H2, 18, W_U16},  {"_RZCP_OPTM_N3_", AF_RUN_H3, 20, W_U16},
    {"_RZCP_OPTM_N4_", AF_RUN_H4, 22, W_U16},  {"_RZCP_TCPU_S_", AF_K4_TCPU, 15, W_BYTE},
};

// Same offsets and widths as kFieldsRzk05, but with AF_K5 ids, so NumberKind reads these
// temperatures as unsigned bytes instead of signed ones.
constexpr SExportField kFieldsRzk0532[] = {
    {"_RZCP_MOD_A_", AF_K5_MODE_A_IV, 24, W_U16}, {"_RZCP_PI1_S_", AF_P1, 12, W_BYTE},
    {"_RZCP_TA_S_", AF_K5_TA, 4, W_BYTE},         {"_RZCP_T1_AV_S_", AF_K5_T1, 6, W_BYTE},
    {"_RZCP_T2_AV_S_", AF_K5_T2, 7, W_BYTE},      {"_RZCP_T3_AV_S_", AF_K5_T3, 8, W_BYTE},
    {"_RZCP_T4_AV_S_", AF_K5_T4, 9, W_BYTE},      {"_RZCP_MOD_B_", AF_K5_MODE_B_IV, 26, W_U16},
    {"_RZCP_PI2_S_", AF_P2, 13, W_BYTE},          {"_RZCP_TB_S_", AF_K5_TB, 5, W_BYTE},
    {"_RZCP_T5_AV_S_", AF_K5_T5, 10, W_BYTE},     {"_RZCP_T6_AV_S_", AF_K5_T6, 11, W_BYTE},
    {"_RZCP_D_INP_", AF_INPUTS, 28, W_BYTE},      {"_RZCP_R_OUT_", AF_OUTPUTS, 29, W_BYTE},
    {"_RZCP_FLGS_", AF_HW_EVENTS, 30, W_BYTE},    {"_RZCP_OPTM_N1_", AF_RUN_H1, 16, W_U16},
    {"_RZCP_OPTM_N2_", AF_RUN_H2, 18, W_U16},     {"_RZCP_OPTM_N3_", AF_RUN_H3, 20, W_U16},
    {"_RZCP_OPTM_N4_", AF_RUN_H4, 22, W_U16},     {"_RZCP_TCPU_S_", AF_K5_TCPU, 15, W_BYTE},
};

// Unlike kFieldsRzk0532, this table has no pressure fields, no TA-to-TB gap beyond its own
// entries, and only two run-hour counters.
constexpr SExportField kFieldsRzk0432[] = {
    {"_RZCP_MOD_A_", AF_K5_MODE_A, 24, W_U16}, {"_RZCP_TA_S_", AF_K5_TA, 4, W_BYTE},
    {"_RZCP_T1_AV_S_", AF_K5_T1, 6, W_BYTE},   {"_RZCP_T2_AV_S_", AF_K5_T2, 7, W_BYTE},
    {"_RZCP_T3_AV_S_", AF_K5_T3, 8, W_BYTE},   {"_RZCP_T4_AV_S_", AF_K5_T4, 9, W_BYTE},
    {"_RZCP_MOD_B_", AF_K5_MODE_B, 26, W_U16}, {"_RZCP_TB_S_", AF_K5_TB, 5, W_BYTE},
    {"_RZCP_T5_AV_S_", AF_K5_T5, 10, W_BYTE},  {"_RZCP_T6_AV_S_", AF_K5_T6, 11, W_BYTE},
    {"_RZCP_D_INP_", AF_INPUTS, 28, W_BYTE},   {"_RZCP_R_OUT_", AF_OUTPUTS, 29, W_BYTE},
    {"_RZCP_FLGS_", AF_HW_EVENTS, 30, W_BYTE}, {"_RZCP_OPTM_N1_", AF_RUN_H1, 16, W_U16},
    {"_RZCP_OPTM_N2_", AF_RUN_H2, 18, W_U16},  {"_RZCP_TCPU_S_", AF_K5_TCPU, 15, W_BYTE},
};

// Only modes, run-hour counters, inputs, outputs, flags and the CPU temperature; no sensor
// temperatures are written for this type.
constexpr SExportField kFieldsRzk0436[] = {
    {"_RZCP_MOD_A_", AF_K5_MODE_A, 24, W_U16}, {"_RZCP_OPTM_N1_", AF_RUN_H1, 16, W_U16},
    {"_RZCP_OPTM_N2_", AF_RUN_H2, 18, W_U16},  {"_RZCP_MOD_B_", AF_K5_MODE_B, 26, W_U16},
    {"_RZCP_OPTM_N3_", AF_RUN_H3, 20, W_U16},  {"_RZCP_OPTM_N4_", AF_RUN_H4, 22, W_U16},
    {"_RZCP_D_INP_", AF_INPUTS, 28, W_BYTE},   {"_RZCP_R_OUT_", AF_OUTPUTS, 29, W_BYTE},
    {"_RZCP_FLGS_", AF_HW_EVENTS, 30, W_BYTE}, {"_RZCP_TCPU_S_", AF_K5_TCPU, 15, W_BYTE},
};

// Types 1 and 6 share a table, as do 4 and 5. Any other type gets an empty span, which ExportExcel
// reports as a wrong archive kind and GetExportBindingNames as an empty list.
std::span<const SExportField> FieldsOf(int type_dev)
{
    switch (type_dev) {
    case 1:
    case 6:
        return kFieldsRzk04;
    case 2:
        return kFieldsRzk05;
    case 3:
        return kFieldsRzk0432;
    case 4:
    case 5:
        return kFieldsRzk0532;
    case 7:
        return kFieldsRzk0436;
    default:
        return {};
    }
}

QString WrongKindMessage(int type_dev)
{
    // Types 1 and 6 give the first family name, type 2 the second, and every other type the third.
    const char* family = type_dev == 1 || type_dev == 6 ? "RZK-04M" : type_dev == 2 ? "RZK-05M" : "RZK-05M-32";
    return QStringLiteral("Тип данных архива не соответствует прибору %1.\nЭкспорт данных осуществить нельзя.")
        .arg(QLatin1String(family));
}

int32_t ReadRaw(const uint8_t* rec, const SExportField& f)
{
    // The 16-bit value is assembled little-endian: bytes 0x34 then 0x12 give 0x1234, and read as
    // W_S16 the bytes 0xFE, 0xFF give -2.
    const auto u16 = static_cast<uint16_t>(rec[f.offset] | (rec[f.offset + 1] << 8));
    switch (f.width) {
    case W_S16:
        return static_cast<int16_t>(u16);
    case W_U16:
        return u16;
    case W_BYTE:
        return rec[f.offset];
    // For a byte 0xA5 the low nibble gives 5 and the high nibble gives 10.
    case W_NIB_LO:
        return rec[f.offset] & 0x0F;
    case W_NIB_HI:
        return rec[f.offset] >> 4;
    }
    return 0;
}

// Value kind of a field written as a number, or -1 for a field written as text.
int NumberKind(int id)
{
    // Whole id ranges are tested, so every id from AF_T_SET through AF_T4 counts as a 16-bit
    // temperature; anything matching no test returns -1 and WriteField writes it as text.
    if ((id >= AF_T_SET && id <= AF_T4) || id == AF_DEV_MAX || id == AF_DEV_RMS)
        return VK_TEMP16;
    if ((id >= AF_RELAY_K1 && id <= AF_RELAY_H2) || (id >= AF_RUN_H1 && id <= AF_RUN_H4))
        return VK_TIME_TENTHS;
    if (id >= AF_K4_TA && id <= AF_K4_TCPU)
        return VK_TEMP8_SIGNED;
    if (id >= AF_K5_TA && id <= AF_K5_TCPU)
        return VK_TEMP8_UNSIGNED;
    if (id == AF_P1 || id == AF_P2)
        return VK_PRESSURE8;
    return -1;
}

// The number at the kind's decimals: the single-precision conversion carries binary noise
// (23.449999 for 23.45) that a spreadsheet would show.
double NumberValue(int kind, int32_t raw)
{
    // The float from RawToValue is scaled, rounded and scaled back: with two decimals, 23.449999
    // becomes 2344.9999, rounds to 2345 and gives 23.45.
    const double scale = std::pow(10.0, double(GetValueDecimals(kind)));
    return std::round(double(RawToValue(kind, raw)) * scale) / scale;
}

// Writes one field of one record at row offset row from the column's named cell. Marker values
// leave the cell blank, and these tests see the raw value before sign extension, so 0x80 is
// compared as the unsigned byte 128.
void WriteField(CExcel2010& xl, const CExcelCell& cell, int row, const SExportField& f, const uint8_t* rec, int type_dev)
{
    int32_t raw = ReadRaw(rec, f);
    const int kind = NumberKind(f.id);
    if (kind == VK_TEMP16 && raw < -8191)
        return; // sensor fault code
    if ((kind == VK_TEMP8_SIGNED || kind == VK_TEMP8_UNSIGNED) && raw == 0)
        return; // no value
    if ((kind == VK_TEMP8_SIGNED && raw == 0x80) || (kind == VK_PRESSURE8 && raw == 0xFF))
        return; // sensor fault, shown as "ошибка" in the archive table
    // Zero hardware flags are left blank for every family except types 1 and 6, where a zero is
    // written.
    if (f.id == AF_HW_EVENTS && type_dev != 1 && type_dev != 6 && raw == 0)
        return;
    // Sign extension comes only after the marker tests: 0xF6 becomes -10.
    if (kind == VK_TEMP8_SIGNED)
        raw = static_cast<int8_t>(raw);
    if (kind >= 0)
        xl.WriteCell(cell, row, NumberValue(kind, raw));
    else
        xl.WriteCell(cell, row, FormatArchField(f.id, raw));
}

QString DateText(const _DATE_TIME_RZK& t)
{
    // Only the last two digits of the year are printed, each part padded to two digits.
    return QString::asprintf("%02u.%02u.%02u %02u:%02u", t.Day(), t.Month(), t.Year() % 100, t.Hour(), t.Minute());
}

bool Cancelled(COperationContext* ctx)
{
    // A null context never cancels; otherwise cancellation means the context's running flag was
    // cleared.
    return ctx != nullptr && !ctx->IsRunning();
}

void StartPhase(COperationContext* ctx, const QString& text, int steps)
{
    // Without a context there is no progress to report; otherwise the bar restarts at 0 with one
    // position per StepProgress call.
    if (ctx == nullptr)
        return;
    ctx->SetOperationText(text);
    ctx->SetProgressRange(0, steps);
    ctx->SetProgressStep(1);
    ctx->SetProgressPos(0);
}

} // namespace

QStringList GetExportBindingNames(int type_dev)
{
    QStringList names;
    // Names come from the same table ExportExcel writes, so they follow its column order.
    for (const SExportField& f : FieldsOf(type_dev))
        names << QLatin1String(f.binding);
    return names;
}

SExportOutcome ExportExcel(CExcel2010& xl, int type_dev, const QString& deviceName, const CRZKDataItemArchBlock& block,
                           COperationContext* ctx)
{
    // The checks stop at the first failure in this order: sheet rename (with the workbook's own
    // error text), an invalid or empty block (no message), then a model without a table or a
    // mismatched kind, then the bindings.
    if (!xl.SetSheetName(deviceName))
        return {EXPORT_FAILED, xl.GetErrorText()};
    const auto& items = block.GetItems();
    if (!block.IsValid() || items.empty())
        return {EXPORT_FAILED, QString()};
    const std::span<const SExportField> fields = FieldsOf(type_dev);
    // Only the first record's kind is compared with the model's archive kind.
    if (fields.empty() || items.front().GetKind() != GetArchKind(type_dev))
        return {EXPORT_FAILED, WrongKindMessage(type_dev)};

    const CExcelCell timeCell = xl.FindNamedCell(QStringLiteral("_TIME_STAMP_"));
    // cells runs parallel to fields: cells[i] is the named cell of fields[i], invalid when the
    // template lacks that name.
    std::vector<CExcelCell> cells;
    bool anyBinding = false;
    for (const SExportField& f : fields) {
        cells.push_back(xl.FindNamedCell(QLatin1String(f.binding)));
        anyBinding = anyBinding || cells.back().IsValid();
    }
    // The time stamp cell is required, but a single field binding is enough; fields whose names
    // are missing are skipped during writing.
    if (!timeCell.IsValid() || !anyBinding)
        return {EXPORT_FAILED, QStringLiteral("В шаблоне не найдены имена привязки.\nЭкспорт данных осуществить нельзя.")};

    const int n = int(items.size());
    // A single record fills only the named row, which already has its format, so copying is
    // skipped. Otherwise the phase has one step for the time column plus one per field, and each
    // named cell's format is copied over the n-1 rows below it.
    if (n > 1) {
        StartPhase(ctx, QStringLiteral("\nУстановка форматирования ячеек..."), int(fields.size()) + 1);
        xl.CopyFormatDown(timeCell, n - 1);
        if (ctx)
            ctx->StepProgress();
        for (const CExcelCell& cell : cells) {
            if (Cancelled(ctx))
                return {EXPORT_CANCELLED, QString()};
            xl.CopyFormatDown(cell, n - 1);
            if (ctx)
                ctx->StepProgress();
        }
    }

    // The newest record goes into the named row. The block is normally held oldest first;
    // a block held newest first is walked the other way so the order on the sheet holds.
    const bool oldestFirst = items.front().GetTimeStamp().Raw() <= items.back().GetTimeStamp().Raw();
    StartPhase(ctx, QStringLiteral("\nЗапись значений..."), n);
    // When the block is oldest first, k=0 takes items[n-1], the newest: for n=3, rows 0, 1 and 2
    // get items 2, 1 and 0. Otherwise item k goes to row k. Equal first and last stamps count as
    // oldest first.
    for (int k = 0; k < n; ++k) {
        if (Cancelled(ctx))
            return {EXPORT_CANCELLED, QString()};
        const CRZKDataItem& item = items[size_t(oldestFirst ? n - 1 - k : k)];
        const uint8_t* rec = item.Data();
        // A record shorter than ARCH_REC_SIZE leaves its row blank, but the row and its progress
        // step still count, so later records keep their rows.
        if (item.GetBytes().size() >= qsizetype(ARCH_REC_SIZE)) {
            xl.WriteCell(timeCell, k, DateText(item.GetTimeStamp()));
            for (size_t i = 0; i < fields.size(); ++i) {
                if (cells[i].IsValid())
                    WriteField(xl, cells[i], k, fields[i], rec, type_dev);
            }
        }
        if (ctx)
            ctx->StepProgress();
    }
    // A cancellation during the last record's step is still reported as cancelled rather than as
    // success.
    if (Cancelled(ctx))
        return {EXPORT_CANCELLED, QString()};
    return {EXPORT_OK, QString()};
}
