/*
 * Validates names before they go into the configuration file or become database identifiers. There
 * are three checks: forbidden characters and edge spacing, a case-insensitive lookup of the
 * system's own tables, and a UTF-8 byte-length check against the backend's identifier limit. Each
 * check returns an Outcome whose failure carries the message and a warning caption.
 */
#include "core/metadata/NameRules.h"

#include "core/db/Dialect.h"

namespace kesto {

Outcome checkStorableName(const QString& name, const QString& what)
{
    // These characters are refused anywhere in the name, while ";" and "[" matter only as the
    // first character, checked below. An empty name passes every check in this function.
    static const QString forbidden = QStringLiteral("]=>.\r\n");
    for (QChar c : name) {
        if (forbidden.contains(c))
            return Outcome::failure(
                QStringLiteral("%1“%2”含有不能保存的字符“%3”！  ").arg(what, name, c == QLatin1Char('\n') || c == QLatin1Char('\r') ? QStringLiteral("换行") : QString(c)),
                QStringLiteral("警告  "));
    }
    if (name.startsWith(QLatin1Char(';')) || name.startsWith(QLatin1Char('[')))
        return Outcome::failure(QStringLiteral("%1“%2”不能以“%3”开头！  ").arg(what, name, name.left(1)),
                                QStringLiteral("警告  "));
    if (name.trimmed() != name)
        return Outcome::failure(QStringLiteral("%1“%2”的首尾不能有空格！  ").arg(what, name),
                                QStringLiteral("警告  "));
    return Outcome::success();
}

bool isSystemTableName(const QString& name)
{
    static const QStringList system = {QStringLiteral("UserPopedom"), QStringLiteral("SysQx"),
                                       QStringLiteral("SysIni"), QStringLiteral("SQLMemo"),
                                       QStringLiteral("Special")};
    // The name is trimmed and compared without case, so " sysini " matches "SysIni".
    return system.contains(name.trimmed(), Qt::CaseInsensitive);
}

Outcome checkNameLength(const Dialect& dialect, const QString& name, const QString& what, const QString& suffix)
{
    const int limit = dialect.maxIdentifierBytes();
    // A limit of zero or less means no limit. Bytes are counted, not characters: with a 64-byte
    // limit, a name of 22 Chinese characters is 66 UTF-8 bytes and is refused.
    if (limit > 0 && (name + suffix).toUtf8().size() > limit) {
        const QString text = suffix.isEmpty()
            ? QStringLiteral("%1“%2”太长：数据库只能保存%3个字节，它有%4个字节！  ")
                  .arg(what, name).arg(limit).arg((name + suffix).toUtf8().size())
            : QStringLiteral("%1“%2”太长：加上“%3”后超过数据库能保存的%4个字节！  ").arg(what, name, suffix).arg(limit);
        return Outcome::failure(text, QStringLiteral("警告  "));
    }
    return Outcome::success();
}

} // namespace kesto
