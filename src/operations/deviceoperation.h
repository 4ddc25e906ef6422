#pragma once

#include "operations/operationframe.h"

#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class CChannelIOBase;
class CDeviceIO_RZK;
class COperationContext;
class CParamTaskIO;

// Creates the connection of a kind (1 serial, 2 modem, 3 TCP/IP) working for the given
// operation and running flag; null for any other kind.
using ChannelFactory =
    std::function<std::unique_ptr<CChannelIOBase>(int kind, COperationContext* ctx, std::atomic<int>* running)>;
std::unique_ptr<CChannelIOBase> CreateChannelIO(int kind, COperationContext* ctx, std::atomic<int>* running);

// An operation on one device. Its worker opens the connection of the device's network, checks
// the device's identification text and serial number against the task, runs the operation's
// own steps and closes the connection again.
class CDeviceOperation : public COperation
{
public:
    explicit CDeviceOperation(const CParamTaskIO& task);
    ~CDeviceOperation() override;

    int DoWork(COperationFrame& frame) override;
    QString JournalDevice() const override;

    // What the identity checks read (the identification text as wide text).
    const QString& GetIdStr() const { return m_idStr; }
    const QString& GetSerNum() const { return m_serNum; }
    const CParamTaskIO& GetTask() const { return m_task; }

    // Connections come from CreateChannelIO unless a test gives its own.
    void SetChannelFactory(ChannelFactory factory) { m_factory = std::move(factory); }

protected:
    // The operation's own steps, after the identity checks passed; their success is the
    // operation's.
    virtual bool DoOwnSteps(COperationFrame& frame, CDeviceIO_RZK& dev) = 0;

private:
    bool CheckIdentity(COperationFrame& frame, CDeviceIO_RZK& dev);

    const CParamTaskIO& m_task;
    ChannelFactory m_factory;
    QString m_idStr;
    QString m_serNum;
};

// The text of a task whose connection kind is unknown or missing.
QString UnknownChannelText();
