#!/usr/bin/env python3
"""Writes the seeds of the xlsx fuzz target into seeds/xlsx/ beside this script.

The seeds are small workbooks whose parts are stored, not deflated: a mutation of a
deflated part almost always fails the zip layer's checks, while a mutation of a stored
part reaches the XML readers. Each seed carries what the engine works on: named cells,
a first sheet referred to from formulas and names (also across sheets), shared formulas,
merged and conditionally formatted cells, row and column formats, stored formula
results, and parts in other encodings.
"""
import os
import zipfile

MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
DECL = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'

CONTENT_TYPES = DECL + (
    '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
    '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
    '<Default Extension="xml" ContentType="application/xml"/>'
    '<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>'
    '<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>'
    '<Override PartName="/xl/worksheets/sheet2.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>'
    '<Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>'
    '</Types>')

ROOT_RELS = DECL + (
    '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
    '<Relationship Id="rId1" Type="%s/officeDocument" Target="xl/workbook.xml"/></Relationships>' % REL)

WORKBOOK_RELS = DECL + (
    '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
    '<Relationship Id="rId1" Type="%s/worksheet" Target="worksheets/sheet1.xml"/>'
    '<Relationship Id="rId2" Type="%s/worksheet" Target="worksheets/sheet2.xml"/>'
    '<Relationship Id="rId3" Type="%s/styles" Target="styles.xml"/></Relationships>' % (REL, REL, REL))

STYLES = DECL + (
    '<styleSheet xmlns="%s"><fonts count="1"><font/></fonts>'
    '<fills count="3"><fill><patternFill patternType="none"/></fill><fill><patternFill patternType="gray125"/></fill>'
    '<fill><patternFill patternType="solid"><fgColor rgb="FFFFFF99"/></patternFill></fill></fills>'
    '<borders count="1"><border/></borders><cellStyleXfs count="1"><xf/></cellStyleXfs>'
    '<cellXfs count="3"><xf/><xf fillId="2" applyFill="1"/><xf numFmtId="2" applyNumberFormat="1"/></cellXfs>'
    '<dxfs count="1"><dxf><font><b/></font></dxf></dxfs></styleSheet>' % MAIN)


def workbook(first):
    return DECL + (
        '<workbook xmlns="%s" xmlns:r="%s"><sheets>'
        '<sheet name="%s" sheetId="1" r:id="rId1"/><sheet name="Итоги" sheetId="2" r:id="rId2"/></sheets>'
        '<definedNames>'
        "<definedName name=\"_TIME_STAMP_\">'%s'!$A$5</definedName>"
        "<definedName name=\"_RZCP_T1_AV_\">'%s'!$C$5</definedName>"
        "<definedName name=\"_RZCP_T2_AV_\" localSheetId=\"0\">'%s'!$D$5</definedName>"
        "<definedName name=\"_SUM3D_\">'%s:Итоги'!$B$2</definedName>"
        "<definedName name=\"_AREA_\">'%s'!$A$5:$D$9</definedName>"
        '</definedNames><calcPr calcId="191029"/></workbook>' % (MAIN, REL, first, first, first, first, first, first))


def sheet1():
    return DECL + (
        '<worksheet xmlns="%s"><dimension ref="A1:F6"/>'
        '<sheetViews><sheetView workbookViewId="0" topLeftCell="B3"><selection activeCell="C4" sqref="C4"/></sheetView></sheetViews>'
        '<cols><col min="4" max="6" width="12" style="2" customWidth="1"/></cols><sheetData>'
        '<row r="1"><c r="A1" t="inlineStr"><is><t>Часовой архив</t></is></c></row>'
        '<row r="2"><c r="A2" t="inlineStr"><is><t>Записей:</t></is></c>'
        "<c r=\"B2\" t=\"str\"><f>COUNTA('Лист отчёта'!$A$5:$A$400)</f><v>old</v></c></row>"
        '<row r="3"><c r="E3"><f t="shared" ref="E3:F6" si="0">C3*2+$A$1</f><v>0</v></c><c r="F3"><f t="shared" si="0"/><v>0</v></c></row>'
        '<row r="4"><c r="E4"><f t="shared" si="0"/><v>0</v></c></row>'
        '<row r="5"><c r="A5" s="1"/><c r="C5" s="2"/><c r="E5"><f t="shared" si="0"/><v>0</v></c></row>'
        '<row r="6" s="1" customFormat="1"><c r="F6"><f t="shared" si="0"/></c></row>'
        '<row r="8"><c r="A8" s="1"><v>1</v></c></row>'
        '</sheetData><mergeCells count="2"><mergeCell ref="A5:B5"/><mergeCell ref="A7:B8"/></mergeCells>'
        '<conditionalFormatting sqref="C5 E1:E3"><cfRule type="cellIs" dxfId="0" priority="1" operator="greaterThan">'
        '<formula>50</formula></cfRule></conditionalFormatting></worksheet>' % MAIN)


def sheet2(first):
    return DECL + (
        '<worksheet xmlns="%s"><sheetData>'
        "<row r=\"1\"><c r=\"A1\" t=\"str\"><f>'%s'!A5</f><v>old</v></c></row>"
        "<row r=\"2\"><c r=\"B2\"><f>SUM('%s:Итоги'!C5)</f><v>0</v></c></row>"
        '</sheetData></worksheet>' % (MAIN, first, first))


def recode(xml, codec, declared, bom=b""):
    return bom + xml.replace('encoding="UTF-8"', 'encoding="%s"' % declared).encode(codec, "xmlcharrefreplace")


def write(path, parts):
    with zipfile.ZipFile(path, "w", zipfile.ZIP_STORED) as z:
        for name, data in parts:
            z.writestr(name, data)


def main():
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "seeds", "xlsx")
    os.makedirs(out, exist_ok=True)
    first = "Лист отчёта"
    base = [("[Content_Types].xml", CONTENT_TYPES), ("_rels/.rels", ROOT_RELS), ("xl/workbook.xml", workbook(first)),
            ("xl/_rels/workbook.xml.rels", WORKBOOK_RELS), ("xl/styles.xml", STYLES),
            ("xl/worksheets/sheet1.xml", sheet1()), ("xl/worksheets/sheet2.xml", sheet2(first))]
    write(os.path.join(out, "full.xlsx"), base)
    encoded = dict(base)
    encoded["xl/worksheets/sheet1.xml"] = recode(encoded["xl/worksheets/sheet1.xml"], "utf-16-le", "UTF-16", b"\xff\xfe")
    encoded["xl/workbook.xml"] = recode(encoded["xl/workbook.xml"], "cp1251", "windows-1251")
    encoded["xl/styles.xml"] = recode(encoded["xl/styles.xml"], "iso-8859-1", "ISO-8859-1")
    write(os.path.join(out, "encodings.xlsx"), list(encoded.items()))
    # A plain sheet name, prefixes on the main namespace and cells without addresses.
    plain = dict(base)
    plain["xl/workbook.xml"] = workbook("Sheet1")
    plain["xl/worksheets/sheet2.xml"] = sheet2("Sheet1")
    plain["xl/worksheets/sheet1.xml"] = DECL + (
        '<x:worksheet xmlns:x="%s"><x:sheetData><x:row><x:c><x:v>1</x:v></x:c><x:c r="C1" s="2"/></x:row>'
        '<x:row r="5"><x:c r="a5" s="1"/><x:c r="$C$5"><x:f>A1</x:f><x:v>1</x:v></x:c></x:row></x:sheetData>'
        '<x:extLst><x:ext uri="{78C0D931-6437-407d-A8EE-F0AAD7539E65}"><x14:conditionalFormattings '
        'xmlns:x14="http://schemas.microsoft.com/office/spreadsheetml/2009/9/main" '
        'xmlns:xm="http://schemas.microsoft.com/office/excel/2006/main"><x14:conditionalFormatting>'
        '<xm:sqref>C5</xm:sqref></x14:conditionalFormatting></x14:conditionalFormattings></x:ext></x:extLst>'
        '</x:worksheet>' % MAIN)
    write(os.path.join(out, "prefixed.xlsx"), list(plain.items()))


if __name__ == "__main__":
    main()
