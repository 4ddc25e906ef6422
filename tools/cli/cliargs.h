#pragma once

#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <set>

// The words of one command line after the command words: positional arguments and
// "--name value", "--name=value" or "--flag" options. Which names take a value and which are
// flags is given by the command; anything else is an error.
class CCliArgs
{
public:
    // Parses `words`; false with `error` set on an unknown option or a missing value.
    bool Parse(const QStringList& words, const std::set<QString>& valueOptions,
               const std::set<QString>& flagOptions, QString& error);

    const QStringList& Positional() const { return m_positional; }
    bool Has(const QString& name) const;
    std::optional<QString> Value(const QString& name) const;
    QString ValueOr(const QString& name, const QString& fallback) const;

private:
    QStringList m_positional;
    std::map<QString, QString> m_values;
    std::set<QString> m_flags;
};

// A whole decimal number (optional sign) within [low, high]; nothing else in the text.
std::optional<long long> ParseWholeNumber(const QString& text, long long low, long long high);
// A decimal number with an optional fraction ('.' as the separator) within [low, high].
std::optional<double> ParseRealNumber(const QString& text, double low, double high);
