#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

// The zip container of an OOXML document: its parts in file order, held in memory.
// Loading checks sizes before it inflates anything, so a damaged or hostile file gives
// an error text and never exhausts memory.
class CXlsxPackage
{
public:
    // Limits of what a template may hold once inflated.
    static constexpr qint64 MAX_PART_SIZE = 256LL * 1024 * 1024;
    static constexpr qint64 MAX_TOTAL_SIZE = 512LL * 1024 * 1024;
    static constexpr qint64 MAX_PARTS = 10000;

    bool LoadBuffer(const QByteArray& data);
    // The whole package as zip bytes; empty with an error text on failure.
    QByteArray SaveToBuffer();

    bool HasPart(const QString& name) const;
    // Content of a part ("xl/workbook.xml", no leading slash); empty when missing.
    QByteArray GetPart(const QString& name) const;
    // Replaces a part or appends a new one.
    void SetPart(const QString& name, const QByteArray& data);
    void RemovePart(const QString& name);
    QStringList PartNames() const;

    QString GetErrorText() const { return m_error; }

private:
    struct SPart
    {
        QString name;
        QByteArray data;
    };
    bool LoadFromSource(void* source);
    const SPart* Find(const QString& name) const;

    std::vector<SPart> m_parts;
    QString m_error;
};
