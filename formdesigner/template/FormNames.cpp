/*
 * Checks that an element name can be stored as a section key, and makes names for new elements
 * that no element of the same kind already has.
 */
#include "formdesigner/template/FormNames.h"

namespace kesto::form {
namespace {

bool taken(const FormTemplate& t, ElementKind kind, const QString& name)
{
    // Sections match without regard to case, so names that differ only so collide too.
    for (const FormElement& e : t.list(kind))
        if (e.name.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

QString elementNameProblem(const QString& name)
{
    if (name.trimmed().isEmpty())
        return QStringLiteral("名称不能为空！  ");
    // Comparing with the trimmed name catches leading or trailing spaces.
    if (name.contains(QLatin1Char(']')) || name.contains(QLatin1Char('=')) || name.contains(QLatin1Char('\n'))
        || name.contains(QLatin1Char('\r')) || name.startsWith(QLatin1Char(';')) || name.startsWith(QLatin1Char('['))
        || name != name.trimmed())
        return QStringLiteral("名称“%1”不能保存：不能含有“]”“=”或换行，不能以“;”“[”或空格开头或结尾！  ").arg(name);
    return {};
}

QString newElementName(const FormTemplate& t, ElementKind kind, int position, const QDateTime& now)
{
    const QString word = placeNameWord(kind);
    QString name = word + QString::number(position);
    // Starting at `now` as month, day, hour, minute and second, the time moves on one second at a
    // time until the name is free, so two pastes in the same second still differ.
    for (QDateTime when = now; taken(t, kind, name); when = when.addSecs(1))
        name = word + when.toString(QStringLiteral("MMddhhmmss"));
    return name;
}

} // namespace kesto::form
