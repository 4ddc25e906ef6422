/*
 * Builds the fixed-size About dialog: the program icon beside a column of text lines, with an OK
 * button that accepts the dialog. The lines are the description, the version with its build stamp,
 * the licence and project lines, and on Linux a note on updates. VersionLine is static, so the
 * line can be built apart from the dialog.
 */
#include "shell/aboutdlg.h"

#include "shell/appidentity.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

QString CAboutDlg::VersionLine(const QString& productVersion, const char* buildDate, const char* buildTime)
{
    // Joined as given; the date and time strings are read as Latin-1 and go in unchanged.
    return QStringLiteral("Версия: ") + productVersion + QStringLiteral(" (") + QString::fromLatin1(buildDate)
           + QLatin1Char(' ') + QString::fromLatin1(buildTime) + QLatin1Char(')');
}

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("О DKS_RZK"));
    setObjectName(QStringLiteral("aboutDialog"));

    auto* icon = new QLabel(this);
    icon->setPixmap(AppIcon().pixmap(64, 64));
    icon->setAlignment(Qt::AlignTop);

    auto* description = new QLabel(QStringLiteral("Программа управления регуляторами температуры\nсерии RZK"), this);
    description->setObjectName(QStringLiteral("aboutDescription"));
    // __DATE__ and __TIME__ stamp when this source file was built, apart from the product version.
    auto* version = new QLabel(VersionLine(ProductVersion(), __DATE__, __TIME__), this);
    version->setObjectName(QStringLiteral("aboutVersion"));
    // Made selectable so the version can be copied.
    version->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* licence = new QLabel(
        QStringLiteral("Свободная программа: распространяется на условиях\nGNU General Public License версии 3 или более поздней."),
        this);
    auto* project = new QLabel(QStringLiteral("Проект DKS_RZK: программа, симулятор регуляторов\nи программа командной строки."),
                               this);

    auto* text = new QVBoxLayout;
    text->addWidget(description);
    text->addWidget(version);
    text->addSpacing(8);
    text->addWidget(licence);
    text->addWidget(project);
#ifdef Q_OS_LINUX
    // Here the package manager updates the program; the update library is a Windows part.
    auto* updates = new QLabel(QStringLiteral("Обновления программы приходят с пакетом:\nих устанавливает менеджер пакетов системы."),
                               this);
    updates->setObjectName(QStringLiteral("aboutUpdates"));
    text->addWidget(updates);
#endif
    text->addStretch(1);

    auto* top = new QHBoxLayout;
    top->addWidget(icon);
    top->addSpacing(8);
    // Stretch factor 1 lets the text column take the width beyond the icon.
    top->addLayout(text, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(buttons);
    // SetFixedSize makes the dialog take its layout's size hint and stops it from being resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}
