#pragma once

#include "shell_fixture.h"

#include "device/rzkarchrec.h"
#include "device/rzkdataitem.h"
#include "documents/childframe.h"
#include "documents/dksrzkdocbase.h"
#include "documents/dksrzkviewbase.h"
#include "link/netparam.h"
#include "shell/objctrlview_frame.h"
#include "storage/objtreestore.h"
#include "storage/prgsqlitedbdks.h"
#include "tree/objctrlview.h"
#include "tree/viewtreeobjctrl.h"

#include <QAction>
#include <QDateTime>
#include <QTreeWidget>

// An archive block of records of models 1 and 6 for the hours first .. first + hours - 1, newest first.
inline CRZKDataItemArchBlock ArchBlockFrom(const QDateTime& first, int hours)
{
    CRZKDataItemArchBlock block;
    for (int h = hours - 1; h >= 0; --h) {
        const QDateTime t = first.addSecs(3600 * h);
        _ARCH_REC_RZK04 rec;
        rec.time_shtamp = _DATE_TIME_RZK::Pack(t.date().year(), t.date().month(), t.date().day(), t.time().hour(), 0, 0);
        CRZKDataItem item;
        EXPECT_EQ(item.SetBlock(BLOCK_ARCH_RZK04, rec.Bytes(), sizeof(rec)), 0);
        block.Append(item);
    }
    return block;
}

// The real main window on a database file holding one object, one network and the devices a
// test adds; devices are opened the way the tree opens them.
class DocFixture : public ShellFixture
{
protected:
    CMainFrame& MakeFrameWithDb(const QString& name = QStringLiteral("docs.sqlite"))
    {
        CMainFrame& main = MakeFrame();
        EXPECT_TRUE(main.OpenDatabase(PathIn(name)));
        CObjTreeStore store(main.Database());
        idObj = store.AddObj(QStringLiteral("Котельная"), QString());
        _PARAM_NET_DEV net;
        net.name = QStringLiteral("Сеть");
        net.type_connect = CONNECT_TCPIP;
        net.tcpip.ip = QStringLiteral("127.0.0.1");
        net.modbus_mode = 1;
        net.tcpip.port = 1;
        net.tcpip.del_open = 2000;
        net.tcpip.del_answ = 1000;
        idNet = store.AddNet(idObj, net);
        EXPECT_GT(idObj, 0);
        EXPECT_GT(idNet, 0);
        return main;
    }

    int AddDevice(int typeDev, int address)
    {
        CObjTreeStore store(frame->Database());
        const int id = store.AddDev(idNet, QStringLiteral("SN%1").arg(address, 4, 10, QLatin1Char('0')), uint8_t(typeDev), uint8_t(address));
        EXPECT_GT(id, 0) << store.GetLastErrorText().toStdString();
        Pane()->LoadTree();
        return id;
    }

    CObjCtrlView* Pane() { return FindObjCtrlView(*frame); }

    // Selects the device in the tree and runs "Открыть устройство".
    bool OpenFromTree(int idDev)
    {
        QTreeWidgetItem* item = Pane()->Tree()->FindTreeItem(2, idDev);
        if (!item)
            return false;
        Pane()->Tree()->setCurrentItem(item);
        QAction* open = Pane()->Action(32815);
        if (!open->isEnabled())
            return false;
        open->trigger();
        return true;
    }

    QString TreeText(int idDev) { return Pane()->Tree()->FindTreeItem(2, idDev)->text(0); }

    int idObj = 0;
    int idNet = 0;
};
