#pragma once

#include "documents/collectdoctmpl.h"
#include "shell/mainframe.h"
#include "storage/prgsqlitedbdks.h"
#include "widgets/guimessagesink.h"

#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// The real main window on the offscreen platform with settings of the test's own; message
// boxes are recorded and answered with `answer`.
class ShellFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QSettings().clear();
        QSettings("Xelbro-Tan", "DKS_RZK").clear();
        RegisterDocTemplates(templates);
    }

    void TearDown() override
    {
        frame.reset();
        QSettings("Xelbro-Tan", "DKS_RZK").clear();
    }

    // The main window as started with `--db dbOverride`; that database is made first unless
    // `makeDb` is false.
    CMainFrame& MakeFrame(const QString& dbOverride = QString(), bool makeDb = true)
    {
        if (makeDb && !dbOverride.isEmpty() && !QFileInfo::exists(dbOverride)) {
            CPrgSQLiteDBDKS db;
            EXPECT_TRUE(db.OpenDB(dbOverride)) << dbOverride.toStdString();
        }
        frame = std::make_unique<CMainFrame>(templates);
        frame->MessageSink().SetHook([this](const CGuiMessageSink::Box& box) {
            boxes.push_back(box);
            return answer;
        });
        frame->Initialize(dbOverride);
        return *frame;
    }

    static void SetSetting(const QString& key, const QVariant& value)
    {
        QSettings("Xelbro-Tan", "DKS_RZK").setValue(key, value);
    }
    static QVariant Setting(const QString& key) { return QSettings("Xelbro-Tan", "DKS_RZK").value(key); }

    QString PathIn(const QString& name) const { return dir.filePath(name); }

    QTemporaryDir dir;
    CCollectDocTmpl templates;
    std::unique_ptr<CMainFrame> frame;
    std::vector<CGuiMessageSink::Box> boxes;
    QMessageBox::StandardButton answer = QMessageBox::Ok;
};
