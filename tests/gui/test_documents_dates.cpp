// Dates in device windows read in Russian whatever locale the system gives the program.
#include "documents/dksrzkdocs.h"
#include "documents/formviewcurvar.h"
#include "documents/formviewparam.h"
#include "device/modeltable.h"
#include "device/rzkcurdata.h"
#include "documents_param_sets.h"

#include <QDateTime>
#include <QLabel>
#include <QLocale>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The program's default locale as the system would set it, restored afterwards.
class SystemLocale
{
public:
    // The member m_saved is built before the body runs, so it holds the default locale in force
    // before this change.
    explicit SystemLocale(const QLocale& locale) { QLocale::setDefault(locale); }
    ~SystemLocale() { QLocale::setDefault(m_saved); }
    // Copying is deleted so that only one object restores the saved locale.
    SystemLocale(const SystemLocale&) = delete;
    SystemLocale& operator=(const SystemLocale&) = delete;

private:
    QLocale m_saved;
};

// The test runs under each of these as the program default, and every date must come out the same
// under all of them.
const QLocale kSystemLocales[] = {
    QLocale::c(),                                      // LANG=C
    QLocale(QLocale::English, QLocale::UnitedStates),  // an English desktop
    QLocale(QLocale::German, QLocale::Germany),
    QLocale(QLocale::Russian, QLocale::Russia),
};

} // namespace

TEST(DeviceWindowDates, CurrentDataTimesAreRussianUnderAnyLocale)
{
    // Both times are local seconds since the epoch. Between them, day, hour, minute and second
    // each need a leading zero, so zero padding is tested too.
    const int64_t read = QDateTime(QDate(2026, 12, 13), QTime(9, 5, 7)).toSecsSinceEpoch();
    const int64_t device = QDateTime(QDate(2024, 9, 1), QTime(23, 0, 0)).toSecsSinceEpoch();
    for (const QLocale& system : kSystemLocales) {
        // The scope ends at the end of every pass, so each locale replaces the previous one and
        // the original returns after the loop.
        const SystemLocale scope(system);
        std::unique_ptr<CDKSRZKDocBase> doc(CreateDeviceDocument(DEV_RZK04M_03));
        doc->SetDevice(DEV_RZK04M_03, 7, QStringLiteral("device"));
        doc->OnNewDocument();
        CDKSRZK04FormViewCurVar page(doc.get());
        // The block is zero-filled and has the model's size; only the two times are checked.
        doc->SetCurVal(read, device, QByteArray(int(GetCurDataSize(DEV_RZK04M_03)), '\0'));
        doc->UpdateAllViews(CDKSRZKDocBase::HINT_CUR_VAL);
        EXPECT_EQ(page.ValueText(CDKSRZKFormViewCurVarBase::IDC_READ_TIME), QStringLiteral(" 13 дек. 2026 09:05:07"))
            << system.name().toStdString();
        EXPECT_EQ(page.ValueText(CDKSRZKFormViewCurVarBase::IDC_DEV_TIME), QStringLiteral(" 01 сент. 2024 23:00:00"))
            << system.name().toStdString();
    }
}

TEST(DeviceWindowDates, ParameterReadTimeIsRussianUnderAnyLocale)
{
    for (const QLocale& system : kSystemLocales) {
        const SystemLocale scope(system);
        std::unique_ptr<CDKSRZKFormViewParam> view(CreateFormViewParam(DEV_RZK04M_03));
        // The parameter view takes its read time as a QDateTime instead of seconds and must show
        // the same Russian format.
        view->Refresh(PlainSet(DEV_RZK04M_03), QDateTime(QDate(2025, 5, 2), QTime(3, 4, 5)));
        EXPECT_EQ(view->ReadTimeLabel()->text(), QStringLiteral(" 02 мая 2025 03:04:05")) << system.name().toStdString();
    }
}
