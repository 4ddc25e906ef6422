#pragma once

#include <QObject>
#include <QString>

#include <cstdint>

// The document of one opened device: what was read from it in this run. It has no file of
// its own and is never modified in the framework's sense. The views refresh on UpdateAllViews
// with hint 0 (current values), 1 (hourly archive) or 2 (parameters).
class CDKSRZKDocBase : public QObject
{
    Q_OBJECT
public:
    explicit CDKSRZKDocBase(QObject* parent = nullptr) : QObject(parent) {}

    const QString& GetDevName() const { return m_devName; }
    uint8_t GetTypeDev() const { return m_typeDev; }
    int GetIdDev() const { return m_idDev; }
    void SetDevice(uint8_t typeDev, int idDev, const QString& name)
    {
        m_typeDev = typeDev;
        m_idDev = idDev;
        m_devName = name;
    }

    void UpdateAllViews(int hint) { emit Updated(hint); }

signals:
    void Updated(int hint);

protected:
    QString m_devName;
    uint8_t m_typeDev = 0;
    int m_idDev = 0;
};
