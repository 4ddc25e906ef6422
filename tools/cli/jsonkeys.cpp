/*
 * Finds a key that stands twice in one JSON object, which the parsed object no longer shows.
 * CJsonKeyWalker steps a pointer through the text with mutually recursive Value, Object and Array,
 * passing down the dotted path of each value. It counts lines as it goes. The first repeated key
 * sets m_found, which ends every loop, and Walk returns that key's path and line. Malformed text
 * is not diagnosed, since the input is expected to have parsed already.
 */
#include "jsonkeys.h"

#include <set>

namespace {

// Walks a well-formed JSON text value by value, keeping the path to the current value.
class CJsonKeyWalker
{
public:
    explicit CJsonKeyWalker(const QByteArray& json) : m_p(json.constData()), m_end(json.constData() + json.size()) {}

    bool Walk(QString& place)
    {
        // The top value has an empty path, so top-level keys appear without a prefix.
        Value(QString());
        if (m_found)
            place = m_place;
        return m_found;
    }

private:
    void SkipBlanks()
    {
        while (m_p < m_end && (*m_p == ' ' || *m_p == '\t' || *m_p == '\r' || *m_p == '\n')) {
            // Only newlines advance m_line, which starts at 1, so reported lines are 1-based.
            if (*m_p == '\n')
                ++m_line;
            ++m_p;
        }
    }

    // A string at the opening quote, decoded; the walker stands after the closing quote.
    QString String()
    {
        // Plain bytes gather in utf8 and are decoded in one piece, so multi-byte characters are
        // never split; each escape flushes them first.
        QByteArray utf8;
        QString out;
        ++m_p;
        while (m_p < m_end && *m_p != '"') {
            if (*m_p != '\\') {
                utf8 += *m_p++;
                continue;
            }
            out += QString::fromUtf8(utf8);
            utf8.clear();
            if (++m_p >= m_end)
                break;
            const char c = *m_p++;
            switch (c) {
            case 'b': out += u'\b'; break;
            case 'f': out += u'\f'; break;
            case 'n': out += u'\n'; break;
            case 'r': out += u'\r'; break;
            case 't': out += u'\t'; break;
            case 'u':
                if (m_end - m_p >= 4) {
                    out += QChar(static_cast<char16_t>(QByteArray(m_p, 4).toUShort(nullptr, 16)));
                    m_p += 4;
                }
                break;
            default: out += QLatin1Char(c); break;
            }
        }
        out += QString::fromUtf8(utf8);
        if (m_p < m_end)
            ++m_p;
        return out;
    }

    void Value(const QString& path)
    {
        SkipBlanks();
        if (m_p >= m_end || m_found)
            return;
        switch (*m_p) {
        case '{':
            Object(path);
            break;
        case '[':
            Array(path);
            break;
        case '"':
            String();
            break;
        default:
            // Numbers, true, false and null are skipped up to the next delimiter or blank.
            while (m_p < m_end && *m_p != ',' && *m_p != ']' && *m_p != '}' && *m_p != ' ' && *m_p != '\n'
                   && *m_p != '\r' && *m_p != '\t')
                ++m_p;
        }
    }

    void Object(const QString& path)
    {
        ++m_p;
        std::set<QString> keys;
        while (m_p < m_end && !m_found) {
            SkipBlanks();
            if (m_p >= m_end || *m_p == '}')
                break;
            if (*m_p == ',') {
                ++m_p;
                continue;
            }
            // The line is taken before the key is read, so the report names the line where the
            // repeated key starts.
            const int line = m_line;
            const QString key = String();
            // Paths join keys with dots, e.g. key hex inside groups.loop gives groups.loop.hex.
            const QString keyPath = path.isEmpty() ? key : path + u'.' + key;
            if (!keys.insert(key).second) {
                m_found = true;
                m_place = QStringLiteral("%1, line %2").arg(keyPath).arg(line);
                return;
            }
            SkipBlanks();
            if (m_p < m_end && *m_p == ':')
                ++m_p;
            Value(keyPath);
        }
        if (m_p < m_end)
            ++m_p;
    }

    void Array(const QString& path)
    {
        ++m_p;
        int index = 0;
        while (m_p < m_end && !m_found) {
            SkipBlanks();
            if (m_p >= m_end || *m_p == ']')
                break;
            if (*m_p == ',') {
                ++m_p;
                continue;
            }
            // Elements get bracketed indexes counted by element, so a key inside the fourth
            // element of fields reads fields[3].offset.
            Value(QStringLiteral("%1[%2]").arg(path).arg(index++));
        }
        if (m_p < m_end)
            ++m_p;
    }

    const char* m_p;
    const char* m_end;
    int m_line = 1;
    bool m_found = false;
    QString m_place;
};

}  // namespace

bool FindDuplicateJsonKey(const QByteArray& json, QString& place)
{
    return CJsonKeyWalker(json).Walk(place);
}
