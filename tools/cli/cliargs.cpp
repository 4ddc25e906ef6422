/*
 * Splits the words after a command into positional arguments, options with values, and flags,
 * checked against the two name sets the command gives. Each Parse clears the results of the
 * previous one, and the accessors read them afterwards. Two number parsers check text against
 * inclusive bounds.
 */
#include "cliargs.h"

bool CCliArgs::Parse(const QStringList& words, const std::set<QString>& valueOptions,
                     const std::set<QString>& flagOptions, QString& error)
{
    m_positional.clear();
    m_values.clear();
    m_flags.clear();
    bool optionsEnded = false;
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString& w = words[i];
        // Only words starting with "--" are options, so "-5" and "-x" are positional. After a bare
        // "--", every word is positional.
        if (optionsEnded || !w.startsWith(QLatin1String("--")) || w == QLatin1String("-")) {
            m_positional << w;
            continue;
        }
        if (w == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        QString name = w.mid(2);
        std::optional<QString> inlineValue;
        // The split is at the first '=': "--out=a=b" gives the name "out" and the value "a=b".
        if (const qsizetype eq = name.indexOf(u'='); eq >= 0) {
            inlineValue = name.mid(eq + 1);
            name = name.left(eq);
        }
        // A name that appears in both sets is treated as a flag.
        if (flagOptions.count(name)) {
            if (inlineValue) {
                error = QStringLiteral("option --%1 takes no value").arg(name);
                return false;
            }
            m_flags.insert(name);
        } else if (valueOptions.count(name)) {
            if (inlineValue) {
                // A repeated option keeps its last value, and a repeated flag is stored once.
                m_values[name] = *inlineValue;
            } else if (i + 1 < words.size()) {
                // The next word is taken as the value even when it starts with "--": "--out --x"
                // sets out to "--x".
                m_values[name] = words[++i];
            } else {
                error = QStringLiteral("option --%1 needs a value").arg(name);
                return false;
            }
        } else {
            // A "--" followed by an unknown name, including "--=x" whose name is empty, stops
            // parsing with this error.
            error = QStringLiteral("unknown option --%1").arg(name);
            return false;
        }
    }
    return true;
}

bool CCliArgs::Has(const QString& name) const
{
    // True for a flag or for any option that was given a value.
    return m_flags.count(name) || m_values.count(name);
}

std::optional<QString> CCliArgs::Value(const QString& name) const
{
    const auto it = m_values.find(name);
    if (it == m_values.end())
        return std::nullopt;
    return it->second;
}

QString CCliArgs::ValueOr(const QString& name, const QString& fallback) const
{
    return Value(name).value_or(fallback);
}

std::optional<long long> ParseWholeNumber(const QString& text, long long low, long long high)
{
    bool ok = false;
    // Surrounding blanks are dropped. toLongLong fails on a fraction, an exponent, empty text or
    // overflow, so " 42 " passes and "4.0" fails.
    const long long v = text.trimmed().toLongLong(&ok, 10);
    if (!ok || v < low || v > high)
        return std::nullopt;
    return v;
}

std::optional<double> ParseRealNumber(const QString& text, double low, double high)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !(v >= low && v <= high))
        return std::nullopt;
    return v;
}
