#!/usr/bin/env python3
"""Writes the sample report templates shipped with the program, with openpyxl.

Usage: make_templates.py OUTDIR

One template per archive record family. Each has a first sheet (renamed to the device
name by the export) with a title, a header row and the first data row holding the named
cells: "_TIME_STAMP_" for the date and time and one binding name per archive field. The
export copies the data row's formats down and writes the newest hour into it.
"""
import os
import sys

from openpyxl import Workbook
from openpyxl.styles import Alignment, Border, Font, PatternFill, Side
from openpyxl.workbook.defined_name import DefinedName

T = "°C"
# Binding name, column header, number format.
FAMILIES = {
    "rzk04m_archive": ("Часовой архив RZK-04M / RZK-04P", [
        ("_RZCP_T0_AV_", "Tзд, " + T, "0.0"), ("_RZCP_T1_AV_", "T1, " + T, "0.0"),
        ("_RZCP_T2_AV_", "T2, " + T, "0.0"), ("_RZCP_T3_AV_", "T3, " + T, "0.0"),
        ("_RZCP_T4_AV_", "T4, " + T, "0.0"), ("_RZCP_EVENT_", "События", "@"),
        ("_RZCP_ERROR_", "Ошибки", "@"), ("_RZCP_OPTM_K1_", "Траб1", "0"),
        ("_RZCP_OPTM_K2_", "Траб2", "0"), ("_RZCP_OPTM_H1_", "Тнар1", "0"),
        ("_RZCP_OPTM_H2_", "Тнар2", "0"), ("_RZCP_MAX_T1T0_", "макс(T1-Tзд), " + T, "0.0"),
        ("_RZCP_SIGMA_T1T0_", "ско(T1-Tзд), " + T, "0.00"), ("_RZCP_TCP_", "Тип Н", "@"),
        ("_RZCP_SA_", "Тип К", "@"), ("_RZCP_MOP_", "Режим Н", "@"), ("_RZCP_MOC_", "Режим К", "@"),
        ("_RZCP_D_INP_", "Входы", "@"), ("_RZCP_R_OUT_", "Выходы", "@"), ("_RZCP_CRC_", "Crc", "@"),
    ]),
    "rzk05m_archive": ("Часовой архив RZK-05M / RZK-05M-32 / RZK-17M-32", [
        ("_RZCP_MOD_A_", "Режим A", "@"), ("_RZCP_PI1_S_", "P1", "0.00"), ("_RZCP_TA_S_", "TA, " + T, "0.0"),
        ("_RZCP_T1_AV_S_", "T1, " + T, "0.0"), ("_RZCP_T2_AV_S_", "T2, " + T, "0.0"),
        ("_RZCP_T3_AV_S_", "T3, " + T, "0.0"), ("_RZCP_T4_AV_S_", "T4, " + T, "0.0"),
        ("_RZCP_MOD_B_", "Режим B", "@"), ("_RZCP_PI2_S_", "P2", "0.00"), ("_RZCP_TB_S_", "TB, " + T, "0.0"),
        ("_RZCP_T5_AV_S_", "T5, " + T, "0.0"), ("_RZCP_T6_AV_S_", "T6, " + T, "0.0"),
        ("_RZCP_D_INP_", "Входы", "@"), ("_RZCP_R_OUT_", "Выходы", "@"), ("_RZCP_FLGS_", "События", "@"),
        ("_RZCP_OPTM_N1_", "Н1", "0"), ("_RZCP_OPTM_N2_", "Н2", "0"), ("_RZCP_OPTM_N3_", "Н3", "0"),
        ("_RZCP_OPTM_N4_", "Н4", "0"), ("_RZCP_TCPU_S_", "Tcpu, " + T, "0.0"),
    ]),
    "rzk04m32_archive": ("Часовой архив RZK-04M-32", [
        ("_RZCP_MOD_A_", "Режим A", "@"), ("_RZCP_TA_S_", "TA, " + T, "0.0"),
        ("_RZCP_T1_AV_S_", "T1, " + T, "0.0"), ("_RZCP_T2_AV_S_", "T2, " + T, "0.0"),
        ("_RZCP_T3_AV_S_", "T3, " + T, "0.0"), ("_RZCP_T4_AV_S_", "T4, " + T, "0.0"),
        ("_RZCP_MOD_B_", "Режим B", "@"), ("_RZCP_TB_S_", "TB, " + T, "0.0"),
        ("_RZCP_T5_AV_S_", "T5, " + T, "0.0"), ("_RZCP_T6_AV_S_", "T6, " + T, "0.0"),
        ("_RZCP_D_INP_", "Входы", "@"), ("_RZCP_R_OUT_", "Выходы", "@"), ("_RZCP_FLGS_", "События", "@"),
        ("_RZCP_OPTM_N1_", "Н1", "0"), ("_RZCP_OPTM_N2_", "Н2", "0"), ("_RZCP_TCPU_S_", "Tcpu, " + T, "0.0"),
    ]),
    "rzk04m36_archive": ("Часовой архив RZK-04M-36", [
        ("_RZCP_MOD_A_", "Режим A", "@"), ("_RZCP_OPTM_N1_", "Н1", "0"), ("_RZCP_OPTM_N2_", "Н2", "0"),
        ("_RZCP_MOD_B_", "Режим B", "@"), ("_RZCP_OPTM_N3_", "Н3", "0"), ("_RZCP_OPTM_N4_", "Н4", "0"),
        ("_RZCP_D_INP_", "Входы", "@"), ("_RZCP_R_OUT_", "Выходы", "@"), ("_RZCP_FLGS_", "События", "@"),
        ("_RZCP_TCPU_S_", "Tcpu, " + T, "0.0"),
    ]),
}

SHEET = "Архив"
HEAD_ROW = 3
DATA_ROW = 4


def col_letter(col):
    s = ""
    while col:
        col, rem = divmod(col - 1, 26)
        s = chr(65 + rem) + s
    return s


def build(title, fields):
    wb = Workbook()
    ws = wb.active
    ws.title = SHEET
    ws["A1"] = title
    ws["A1"].font = Font(bold=True, size=13)
    thin = Side(style="thin", color="FF808080")
    box = Border(left=thin, right=thin, top=thin, bottom=thin)
    head_fill = PatternFill("solid", fgColor="FFDDE4EE")
    columns = [("_TIME_STAMP_", "Дата/время", "@")] + fields
    for i, (name, header, fmt) in enumerate(columns, start=1):
        head = ws.cell(row=HEAD_ROW, column=i, value=header)
        head.font = Font(bold=True)
        head.fill = head_fill
        head.border = box
        head.alignment = Alignment(horizontal="center", vertical="center", wrap_text=True)
        data = ws.cell(row=DATA_ROW, column=i)
        data.number_format = fmt
        data.border = box
        data.alignment = Alignment(horizontal="center" if i == 1 else "right")
        ws.column_dimensions[col_letter(i)].width = 16 if i == 1 else max(9, len(header) + 2)
        q = "'%s'" % SHEET
        wb.defined_names.append(DefinedName(name, attr_text="%s!$%s$%d" % (q, col_letter(i), DATA_ROW)))
    ws.freeze_panes = ws.cell(row=DATA_ROW, column=2)
    return wb


def main():
    if len(sys.argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for stem, (title, fields) in FAMILIES.items():
        build(title, fields).save(os.path.join(out, stem + ".xlsx"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
