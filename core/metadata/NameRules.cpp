#include "core/metadata/NameRules.h"

namespace kesto {

Outcome checkStorableName(const QString& name, const QString& what)
{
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

} // namespace kesto
