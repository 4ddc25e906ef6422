/*
 * Tests the command-line helpers. It covers how a clock deviation is worded, how options are split
 * from positional arguments and numbers are range-checked, and how a raw current-values record is
 * turned into labelled texts and flag lists. It also checks that a parameter set survives a trip
 * through its JSON document and that edits mark only their group. The last two tests cover the
 * progress line printed to a terminal and the search for repeated JSON keys with their path and
 * line.
 */
#include "cliargs.h"
#include "curvalprint.h"
#include "jsonkeys.h"
#include "paramjson.h"

#include <QJsonArray>

#include "device/wireconv.h"
#include "operations/paramgroupfields.h"

#include <gtest/gtest.h>

namespace {

TEST(CliParts, ClockDeviationAsThePageShowsIt)
{
    // Each case puts the first argument d seconds past the second; a gap of one second either way
    // gives an empty text. Zero lower units are kept once a higher unit is shown, so 3600 prints
    // as 1ч. 0м. 0с.
    const int64_t read = 1'800'000'000;
    struct
    {
        int64_t d;
        const char* text;
    } cases[] = {
        {0, ""}, {1, ""}, {-1, ""}, {-2, " -2с."}, {65, " +1м. 5с."}, {3600, " +1ч. 0м. 0с."},
        {86405, " +1д. 0ч. 0м. 5с."}, {-(2 * 86400 + 3 * 3600 + 4 * 60 + 5), " -2д. 3ч. 4м. 5с."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatClockDeviation(read + c.d, read), QString::fromUtf8(c.text)) << c.d;
}

TEST(CliParts, ArgumentsValuesFlagsAndErrors)
{
    CCliArgs args;
    QString error;
    // The second list names options that take a value, given either as the next word or after "=",
    // and the third names bare flags. Everything after "--" is positional, so "--x" lands next to
    // "12".
    ASSERT_TRUE(args.Parse({"12", "--hours", "5", "--to=2026-01-01 10:00", "--json", "--", "--x"}, {"hours", "to"},
                           {"json"}, error));
    EXPECT_EQ(args.Positional(), (QStringList{"12", "--x"}));
    EXPECT_EQ(args.Value("hours").value_or(""), QStringLiteral("5"));
    EXPECT_EQ(args.Value("to").value_or(""), QStringLiteral("2026-01-01 10:00"));
    EXPECT_TRUE(args.Has("json"));
    EXPECT_FALSE(args.Has("yes"));

    // A value option at the end of the words has no value and fails, and the error names it.
    EXPECT_FALSE(args.Parse({"--hours"}, {"hours"}, {}, error));
    EXPECT_EQ(error, QStringLiteral("option --hours needs a value"));
    // A flag given a value is refused.
    EXPECT_FALSE(args.Parse({"--json=1"}, {}, {"json"}, error));
    EXPECT_FALSE(args.Parse({"--what"}, {}, {}, error));
    EXPECT_EQ(error, QStringLiteral("unknown option --what"));

    // Surrounding spaces are accepted and both range ends are inclusive, so 247 passes and 248
    // fails. Trailing letters and the empty string fail.
    EXPECT_EQ(ParseWholeNumber(" 247 ", 1, 247), 247);
    EXPECT_FALSE(ParseWholeNumber("248", 1, 247));
    EXPECT_FALSE(ParseWholeNumber("12a", 1, 247));
    EXPECT_FALSE(ParseWholeNumber("", 0, 1));
    EXPECT_EQ(ParseRealNumber("-12.5", -100, 100), -12.5);
    EXPECT_FALSE(ParseRealNumber("150", -100, 100));
}

TEST(CliParts, CurrentValuesOfModel5)
{
    // A zeroed record of 76 bytes, so every field not set below reads as zero.
    QByteArray rec(76, '\0');
    auto* p = reinterpret_cast<uint8_t*>(rec.data());
    p[0] = 0x12;                         // system A kind 1, system B kind 2
    // Stored in hundredths: 2345 prints as 23.45 °С.
    PutHostU16(p + 20, 2345);            // TA
    // 0xFFFF read as signed is -1, which the text shows as "отключен" rather than a percentage.
    PutHostU16(p + 72, 0xFFFF);          // analogue output A: -1
    // Stored in tenths: 505 becomes 50.5.
    PutHostU16(p + 74, 505);             // analogue output B: 50.5 %
    p[39] = 3;                           // source of the outdoor temperature
    p[14] = 0x01;                        // low supply
    p[40] = 0x04;                        // input D3
    const SCurValView view = DescribeCurVal(5, rec);
    auto text = [&](const char* label) {
        for (const SCurValText& v : view.values)
            if (v.label == QString::fromUtf8(label))
                return v.text;
        return QStringLiteral("<none>");
    };
    EXPECT_EQ(text("Задающая температура, TA"), QStringLiteral("23.45 °С"));
    EXPECT_EQ(text("Положение аналогового выхода A"), QStringLiteral("отключен"));
    EXPECT_TRUE(text("Положение аналогового выхода B").startsWith(QStringLiteral("50.5")));
    EXPECT_EQ(text("Источник получения значения Тнв"), QStringLiteral("сглаживание T2"));
    // An untouched pressure still gets a line, printed with three decimals.
    EXPECT_EQ(text("Давление, P1"), QStringLiteral("0.000 МПа"));
    // Each flag group pairs with the list of texts of its set bits, so one set bit in each byte
    // gives one text per group.
    ASSERT_EQ(view.flags.size(), 2u);
    EXPECT_EQ(view.flags[0].second, QStringList{QStringLiteral("НПИТ – низкое питание")});
    EXPECT_EQ(view.flags[1].second, QStringList{QStringLiteral("Сигнал дискретного входа, D3")});

    p[39] = 5;
    // Source code 5 yields an empty text, and the source is the last value in the list.
    EXPECT_EQ(DescribeCurVal(5, rec).values.back().text, QString());
    // Model 3 has no pressures and no run times of pumps 3 and 4; model 7 no temperatures.
    for (const SCurValText& v : DescribeCurVal(3, rec.left(64)).values) {
        EXPECT_FALSE(v.label.startsWith(QStringLiteral("Давление"))) << v.label.toStdString();
        EXPECT_NE(v.label, QStringLiteral("Наработка насоса, Н3"));
    }
    for (const SCurValText& v : DescribeCurVal(7, rec.left(64)).values)
        EXPECT_FALSE(v.label.contains(QStringLiteral("температура, T"))) << v.label.toStdString();
    // Model 0 yields no values at all.
    EXPECT_TRUE(DescribeCurVal(0, rec).values.empty());
}

TEST(CliParts, ParameterDocumentRoundTrips)
{
    SParamGroupSet set;
    set.type_dev = 1;
    // Every byte gets i * 7 + g, so groups of the same size still differ and a byte landing in the
    // wrong group would be noticed.
    for (EParamGroup g : GetParamGroupsOfModel(1)) {
        QByteArray b(static_cast<int>(GetParamGroupSize(1, g)), '\0');
        for (int i = 0; i < b.size(); ++i)
            b[i] = static_cast<char>(i * 7 + g);
        set.groups[g] = b;
    }
    QJsonObject doc = ParamSetToJson(42, QStringLiteral("000777"), set, 1'800'000'000);
    SParamFile file;
    QString error;
    // Reading back fills both the read and the edited copy with the same bytes, which is why the
    // write set below marks nothing.
    ASSERT_TRUE(ParamSetFromJson(doc, file, error)) << error.toStdString();
    EXPECT_EQ(file.device, 42);
    EXPECT_EQ(file.serNum, QStringLiteral("000777"));
    const SParamGroupSet& read = file.read;
    const SParamGroupSet& edited = file.edited;
    for (EParamGroup g : GetParamGroupsOfModel(1)) {
        EXPECT_EQ(read.groups[g], set.groups[g]) << g;
        EXPECT_EQ(edited.groups[g], set.groups[g]) << g;
    }
    EXPECT_FALSE(BuildParamWriteSet(edited, read).AnyMarked());

    // A changed field of the pumps (the delay word at offset 10) marks the pumps only.
    QJsonObject groups = doc.value("groups").toObject();
    QJsonObject pumps = groups.value("pumps").toObject();
    QJsonArray fields = pumps.value("fields").toArray();
    for (qsizetype i = 0; i < fields.size(); ++i) {
        QJsonObject f = fields[i].toObject();
        if (f.value("offset").toInt() == 10) {
            EXPECT_EQ(f.value("size").toInt(), 2);
            f.insert("value", 1234);
            fields[i] = f;
        }
    }
    pumps.insert("fields", fields);
    groups.insert("pumps", pumps);
    doc.insert("groups", groups);
    ASSERT_TRUE(ParamSetFromJson(doc, file, error));
    EXPECT_EQ(HostU16(ByteData(edited.groups[PARAM_GROUP_PUMP]) + 10), 1234);
    const SParamGroupSet w = BuildParamWriteSet(edited, read);
    EXPECT_TRUE(w.marks[PARAM_GROUP_PUMP]);
    EXPECT_FALSE(w.marks[PARAM_GROUP_SENS] || w.marks[PARAM_GROUP_CONT] || w.marks[PARAM_GROUP_WEEK]);

    // Values that do not fit, unknown offsets and broken bytes are refused.
    for (const auto& [offset, value] : std::vector<std::pair<int, double>>{{10, 70000}, {10, 1.5}, {1, 256}, {11, 1}}) {
        QJsonObject bad = doc;
        QJsonObject g = bad.value("groups").toObject();
        QJsonObject p = g.value("pumps").toObject();
        p.insert("fields", QJsonArray{QJsonObject{{"offset", offset}, {"value", value}}});
        g.insert("pumps", p);
        bad.insert("groups", g);
        EXPECT_FALSE(ParamSetFromJson(bad, file, error)) << offset << " " << value;
    }
    QJsonObject wrongModel = doc;
    wrongModel.insert("type_dev", 3);
    EXPECT_FALSE(ParamSetFromJson(wrongModel, file, error));  // loop/pumps/week are not model 3's
    QJsonObject shortHex = doc;
    QJsonObject g = shortHex.value("groups").toObject();
    QJsonObject s = g.value("sensors").toObject();
    // Two bytes of hex are shorter than the sensors group, so the document is refused.
    s.insert("hex", "0011");
    g.insert("sensors", s);
    shortHex.insert("groups", g);
    EXPECT_FALSE(ParamSetFromJson(shortHex, file, error));
}

}  // namespace

#include "terminalprogress.h"
#include "operations/opresult.h"

#include <cstdio>

namespace {

// A small operation that sets both texts, turns the progress on and takes one step of a 0 to 3
// range, so the printed line can be checked.
class CTextOp : public COperation
{
public:
    QString GetCaption() const override { return QStringLiteral("Проба"); }
    int DoWork(COperationFrame& f) override
    {
        f.SetOperationText(QStringLiteral("Чтение ID устройства"));
        f.SetDetailText(QStringLiteral("с 5 по 1"));
        f.ShowProgress(true);
        f.SetProgressRange(0, 3);
        f.SetProgressStep(1);
        f.StepProgress();
        return OP_RESULT_OK;
    }
};

// Runs the operation through a terminal frame that writes into a temporary file, then reads the
// whole file back as text.
QString RunPrinting(bool show)
{
    FILE* out = std::tmpfile();
    {
        // The inner scope ends the frame before reading, so all of its output, including any
        // written when it is destroyed, is already in the file.
        CTerminalProgressFrame frame(nullptr, show, out);
        CTextOp op;
        EXPECT_EQ(frame.Exec(op), OP_RESULT_OK);
    }
    // Flush, then rewind, so reading starts at the first byte written.
    std::fflush(out);
    std::rewind(out);
    QByteArray bytes;
    char buf[512];
    size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof buf, out)) > 0)
        bytes.append(buf, static_cast<qsizetype>(n));
    std::fclose(out);
    return QString::fromLocal8Bit(bytes);
}

TEST(CliParts, ProgressLineOnATerminalOnly)
{
    // With showing off, nothing is printed.
    EXPECT_TRUE(RunPrinting(false).isEmpty());
    const QString shown = RunPrinting(true);
    // Every redraw starts with a carriage return and the erase-line sequence, so it overwrites the
    // same terminal line. The detail text follows the operation text, and after one step the count
    // shows as [1/3].
    EXPECT_TRUE(shown.contains(QStringLiteral("\r\x1b[KЧтение ID устройства с 5 по 1"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("\r\x1b[KЧтение ID устройства [1/3]"))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("\r\x1b[K")));  // the line is wiped at the end
}

}  // namespace

namespace {

TEST(CliParts, DuplicateJsonKeysAreFoundWithTheirPlace)
{
    const struct
    {
        const char* json;
        const char* place;  // nullptr: no key stands twice
    } cases[] = {
        {R"({"a": 1, "b": {"a": 2}, "c": [{"a": 3}, {"a": 4}]})", nullptr},
        {R"({"a": 1, "a": 2})", "a, line 1"},
        {"{\"groups\": {\n \"loop\": {\"hex\": \"00\",\n \"hex\": \"01\"}}}", "groups.loop.hex, line 3"},
        {R"({"groups": {"week": {"fields": [{"offset": 0}, {"offset": 2, "value": 1, "value": 3}]}}})",
         "groups.week.fields[1].value, line 1"},
        {R"({"s": "a,\"b\":{", "b": 1, "\u0062": 2})", "b, line 1"},
        {R"({"x": [1, [2, {"y": true, "z": null, "y": false}]]})", "x[1][1].y, line 1"},
    };
    for (const auto& c : cases) {
        QString place;
        EXPECT_EQ(FindDuplicateJsonKey(QByteArray(c.json), place), c.place != nullptr) << c.json;
        if (c.place) {
            EXPECT_EQ(place, QString::fromUtf8(c.place)) << c.json;
        }
    }
}

}  // namespace
