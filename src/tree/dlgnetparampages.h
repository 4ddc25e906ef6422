#pragma once

#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <vector>

class CChannelParamCOM;
class CChannelParamModem;
class CChannelParamTCPIP;
class CComboBoxCOMports;
class QComboBox;
class QGridLayout;
class QLineEdit;

// A settings page of the network dialog: it loads its settings group, says whether its input
// is complete and in range, and stores it back. Every edit and list change emits Changed.
class CPageNetParam : public QWidget
{
    Q_OBJECT

public:
    explicit CPageNetParam(QWidget* parent = nullptr);

    virtual bool IsComplete() const = 0;

signals:
    void Changed();

protected:
    QComboBox* AddList(const QString& label, const QString& name, const QStringList& items);
    CComboBoxCOMports* AddPortList(const QString& name);
    QLineEdit* AddEdit(const QString& label, const QString& name, int maxLength);
    void AddRow(const QString& label, QWidget* field);

private:
    QGridLayout* m_grid;
};

// The settings of a serial line, on the serial page and at the head of the modem page.
class CPageSerialParam : public CPageNetParam
{
    Q_OBJECT

public:
    CComboBoxCOMports* PortList() const { return m_port; }

protected:
    // What differs between the two pages: the speeds offered (and the one shown for any other
    // stored speed), the stop bit texts, and the answer timeout's length and maximum.
    struct SLayout
    {
        std::vector<uint32_t> bauds;
        int baudOther;
        QStringList stopBits;
        int delAnswLength;
        qlonglong delAnswMax;
    };
    CPageSerialParam(const SLayout& layout, QWidget* parent);

    // The serial group without the stop bits, which each page maps its own way.
    void LoadSerial(const CChannelParamCOM& com);
    void StoreSerial(CChannelParamCOM& com) const;
    bool IsSerialComplete() const;

    QComboBox* m_stopBits;

private:
    SLayout m_layout;
    CComboBoxCOMports* m_port;
    QComboBox* m_baud;
    QComboBox* m_parity;
    QLineEdit* m_delAnsw;
    QLineEdit* m_delBytesMax;
};

// "Параметры COM".
class CPageParamCOM : public CPageSerialParam
{
    Q_OBJECT

public:
    explicit CPageParamCOM(QWidget* parent = nullptr);

    void Load(const CChannelParamCOM& com);
    void Store(CChannelParamCOM& com) const;
    bool IsComplete() const override { return IsSerialComplete(); }
};

// "Параметры Модем".
class CPageParamModem : public CPageSerialParam
{
    Q_OBJECT

public:
    explicit CPageParamModem(QWidget* parent = nullptr);

    void Load(const CChannelParamModem& modem);
    void Store(CChannelParamModem& modem) const;
    bool IsComplete() const override;

private:
    QLineEdit* m_delRing;
    QLineEdit* m_numTel;
};

// "Параметры TCP/IP".
class CPageParamTCPIP : public CPageNetParam
{
    Q_OBJECT

public:
    explicit CPageParamTCPIP(QWidget* parent = nullptr);

    void Load(const CChannelParamTCPIP& tcpip);
    void Store(CChannelParamTCPIP& tcpip) const;
    bool IsComplete() const override;

private:
    QLineEdit* m_ip;
    QLineEdit* m_port;
    QLineEdit* m_delOpen;
    QLineEdit* m_delAnsw;
    QLineEdit* m_delBytesMax;
};
