// The settings history table: made on the first store, tolerated by every later opening, gone
// with its device.
#include "storagetestutil.h"

#include "storage/objtreestore.h"

using namespace storage_test;

namespace {

// Two devices of model 3 in one net, so history saved for one can be checked against the other.
class ParamHistoryTest : public CDatabaseTest
{
protected:
    void SetUp() override
    {
        CDatabaseTest::SetUp();
        _PARAM_NET_DEV net;
        net.name = QStringLiteral("Сеть");
        const int idNet = m_tree.AddNet(m_tree.AddObj(QStringLiteral("Объект"), QString()), net);
        m_dev = m_tree.AddDev(idNet, QStringLiteral("300001"), 3, 1);
        m_other = m_tree.AddDev(idNet, QStringLiteral("300002"), 3, 2);
    }
    // Builds a history row with the given time, source and bytes, and typeDev 3. The leading
    // member is left at 0.
    static CPrgSQLiteDBDKS::SParamHistoryRow Row(int64_t time, int source, const char* bytes)
    {
        return {0, time, source, 3, QByteArray(bytes)};
    }

    CObjTreeStore m_tree{m_db};
    int m_dev = 0;
    int m_other = 0;
};

TEST_F(ParamHistoryTest, AFileWithoutTheTableHasNoHistoryAndKeepsItsTables)
{
    // The vector starts with one row, to show that loading clears it.
    std::vector<CPrgSQLiteDBDKS::SParamHistoryRow> rows{Row(1, 0, "x")};
    ASSERT_TRUE(m_db.LoadParamHistory(m_dev, rows));
    EXPECT_TRUE(rows.empty());
    EXPECT_EQ(ScalarInt(Conn(), "SELECT count(*) FROM sqlite_master WHERE name='t_dev_param_hist';"), 0)
        << "reading the history makes no table";
}

TEST_F(ParamHistoryTest, StoredSetsComeBackNewestFirstAndTheFileReopens)
{
    ASSERT_TRUE(m_db.SaveParamHistory(m_dev, Row(1000, 0, "read")));
    ASSERT_TRUE(m_db.SaveParamHistory(m_dev, Row(2000, 0, "before")));
    ASSERT_TRUE(m_db.SaveParamHistory(m_dev, Row(2000, 1, "after")));
    ASSERT_TRUE(m_db.SaveParamHistory(m_other, Row(3000, 0, "other")));
    // The same device, time and source once more replaces the row.
    ASSERT_TRUE(m_db.SaveParamHistory(m_dev, Row(1000, 0, "read again")));

    // A later opening checks the structure and accepts the table of our own.
    CRecordingSink sink;
    // A second store object opens the same file and must report no structure errors.
    CPrgSQLiteDBDKS again(&sink);
    ASSERT_TRUE(again.OpenDB(Path(QStringLiteral("test.sqlite")))) << sink.errors.join(u'|').toStdString();
    std::vector<CPrgSQLiteDBDKS::SParamHistoryRow> rows;
    ASSERT_TRUE(again.LoadParamHistory(m_dev, rows));
    // Rows come newest first. At time 2000, the row with source 1 comes before the one with source
    // 0.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].groups, QByteArray("after"));
    EXPECT_EQ(rows[0].source, 1);
    EXPECT_EQ(rows[1].groups, QByteArray("before"));
    EXPECT_EQ(rows[2].groups, QByteArray("read again"));
    EXPECT_EQ(rows[2].time, 1000);
    EXPECT_EQ(rows[2].typeDev, 3);
    EXPECT_TRUE(sink.errors.isEmpty());
}

TEST_F(ParamHistoryTest, ADeletedDeviceTakesItsHistoryAlong)
{
    ASSERT_TRUE(m_db.SaveParamHistory(m_dev, Row(1000, 0, "a")));
    ASSERT_TRUE(m_db.SaveParamHistory(m_other, Row(1000, 0, "b")));
    // Deleting the device removes only its history row; the other device keeps its own.
    ASSERT_TRUE(m_tree.DeleteItem(TREE_LEVEL_DEV, m_dev, 3));
    EXPECT_EQ(ScalarInt(Conn(), "SELECT count(*) FROM t_dev_param_hist;"), 1);
    std::vector<CPrgSQLiteDBDKS::SParamHistoryRow> rows;
    ASSERT_TRUE(m_db.LoadParamHistory(m_other, rows));
    EXPECT_EQ(rows.size(), 1u);
}

}  // namespace
