/*
 * Checks names and serial numbers; length is measured after trimming, but control characters are
 * sought in the untrimmed text, so a trailing tab still fails.
 */
#include "storage/treeinput.h"

bool HasControlChars(const QString& text)
{
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control)
            return true;
    }
    return false;
}

bool IsTreeNameValid(const QString& name)
{
    return !name.trimmed().isEmpty() && !HasControlChars(name);
}

bool IsSerNumValid(const QString& serNum)
{
    const qsizetype length = serNum.trimmed().size();
    return length >= kSerNumMinLength && length <= kSerNumMaxLength && !HasControlChars(serNum);
}
