/*
 * Decides which parameter pages a model's system window has and in what order, and which fields
 * each page shows in which column. Fields are found by control id in the model's table.
 * Single-loop models have one loop group table per page, while other models use one system table
 * for all pages. An id the table lacks is dropped, so one id list can serve models with different
 * tables.
 */
#include "documents/parampageplan.h"

#include "device/loopgroupfields.h"
#include "device/modeltable.h"
#include "device/sensorgroupfields.h"

#include <initializer_list>
#include <span>

namespace {

using Column = CParamPage::SColumn;

// The pumps and sensors pages map to their loop groups and every other page to the control group.
// A model without that layout gives an empty span, so every lookup on it finds nothing.
std::span<const SSysField> PageTableFields(int type_dev, EParamPage page)
{
    if (IsSingleLoopModel(type_dev)) {
        const SLoopGroupLayout* layout = GetLoopGroupLayout(
            type_dev, page == PARAM_PAGE_PUMPS ? LOOP_GROUP_PUMP : page == PARAM_PAGE_SENSORS ? LOOP_GROUP_SENS : LOOP_GROUP_CONT);
        return layout ? layout->fields : std::span<const SSysField>();
    }
    return GetSysFields(type_dev);
}

const SSysField* FindField(int type_dev, EParamPage page, int control)
{
    for (const SSysField& f : PageTableFields(type_dev, page)) {
        // The page is matched by casting EParamPage to ESysPage, which relies on the two
        // enumerations giving a page the same number.
        if (f.page == static_cast<ESysPage>(page) && f.control == control)
            return &f;
    }
    return nullptr;
}

// Follows the order of `controls`, not the table order, and skips a missing id without leaving a
// gap.
std::vector<const SSysField*> Fields(int type_dev, EParamPage page, std::initializer_list<int> controls)
{
    std::vector<const SSysField*> out;
    for (int control : controls) {
        if (const SSysField* f = FindField(type_dev, page, control))
            out.push_back(f);
    }
    return out;
}

// Every field of a table page, in table order.
std::vector<const SSysField*> AllFields(int type_dev, EParamPage page)
{
    std::vector<const SSysField*> out;
    for (const SSysField& f : PageTableFields(type_dev, page)) {
        if (f.page == static_cast<ESysPage>(page))
            out.push_back(&f);
    }
    return out;
}

std::vector<Column> SensorColumns(int type_dev)
{
    const SSensGroupLayout* layout = GetSensGroupLayout(type_dev);
    if (!layout)  // model 1: the sensor type alone
        return {{0, QStringLiteral("Датчики температуры"), {}, AllFields(type_dev, PARAM_PAGE_SENSORS)}};
    std::vector<Column> out;
    // When the count is odd the first column takes the extra section: 5 sections put 3 in column 0
    // and 2 in column 1.
    const size_t half = (layout->sections.size() + 1) / 2;
    for (size_t i = 0; i < layout->sections.size(); ++i) {
        const SSensSection& section = layout->sections[i];
        Column column{i < half ? 0 : 1, section.title ? QString::fromUtf16(section.title) : QString(), {}, {}};
        for (uint16_t control : section.controls)
            column.fields.push_back(FindSensField(type_dev, control));
        out.push_back(column);
    }
    return out;
}

const QString kTempGraph = QStringLiteral("Температурный график");
const QString kLimitGraph = QStringLiteral("График ограничения");

std::vector<Column> GraphColumns(int type_dev)
{
    const EParamPage g = PARAM_PAGE_GRAPHS;
    // Single-loop models have two columns of eight points each.
    if (IsSingleLoopModel(type_dev))
        return {{0, kTempGraph, QStringLiteral("(Тсо=f(T2))"),
                 Fields(type_dev, g, {1300, 1301, 1302, 1303, 1304, 1305, 1306, 1307})},
                {1, kLimitGraph, QStringLiteral("(Тог = f(T2))"),
                 Fields(type_dev, g, {1310, 1311, 1312, 1313, 1314, 1315, 1316, 1317})}};
    // RZK05M_03 has two columns; its second column plots against T3 and has one more point.
    if (type_dev == DEV_RZK05M_03)
        return {{0, kTempGraph, QStringLiteral("Тсо=f(T2)"),
                 Fields(type_dev, g, {1205, 1107, 1207, 1209, 1211, 1213, 1215, 1217, 1219})},
                {1, kLimitGraph, QStringLiteral("Тсо = f(T3)"),
                 Fields(type_dev, g, {1206, 1270, 1272, 1274, 1276, 1278, 1280, 1218, 1220, 1221})}};
    // Other models have three columns, and the second and third share the limit graph title.
    return {{0, kTempGraph, QStringLiteral("Тсо=f(T2)"),
             Fields(type_dev, g, {1205, 1107, 1207, 1209, 1211, 1213, 1215, 1217, 1219})},
            {1, kLimitGraph, QStringLiteral("Тог = f(T2)"),
             Fields(type_dev, g, {1206, 1119, 1208, 1210, 1212, 1214, 1216, 1218, 1251})},
            {2, kLimitGraph, QStringLiteral("Тсо = f(T3)"),
             Fields(type_dev, g, {1222, 1122, 1223, 1224, 1225, 1226, 1227, 1228, 1252})}};
}

}  // namespace

std::vector<SParamPagePlan> GetSystemPagePlans(int type_dev)
{
    const SParamPagePlan loop{QStringLiteral("Контур"), PARAM_PAGE_LOOP, false};
    const SParamPagePlan pumps{QStringLiteral("Насосы"), PARAM_PAGE_PUMPS, false};
    const SParamPagePlan graphs{QStringLiteral("Графики"), PARAM_PAGE_GRAPHS, false};
    // The weekly program is told apart from the loop page only by its third member, since both
    // carry PARAM_PAGE_LOOP.
    const SParamPagePlan week{QStringLiteral("Недельная программа"), PARAM_PAGE_LOOP, true};
    switch (type_dev) {
    case DEV_RZK04M_03:
    case DEV_RZK04P_03:
        // The RZK04 models put the weekly program before the graphs, and RZK05M_03 puts it after
        // them.
        return {loop, pumps, week, graphs};
    case DEV_RZK05M_03:
        return {loop, pumps, graphs, week};
    case DEV_RZK04M_32:
    case DEV_RZK04M_36:
        return {loop, pumps, graphs};
    case DEV_RZK05M_32:
        return {loop, pumps};
    case DEV_RZK17M_32:
        return {loop};
    // An unknown model has no system pages.
    default:
        return {};
    }
}

std::vector<CParamPage::SColumn> GetPageColumns(int type_dev, EParamPage page)
{
    switch (page) {
    case PARAM_PAGE_SENSORS:
        return SensorColumns(type_dev);
    case PARAM_PAGE_GRAPHS:
        return GraphColumns(type_dev);
    default:
        // Other pages get one untitled column holding every field of the page in table order.
        return {{0, {}, {}, AllFields(type_dev, page)}};
    }
}
