#pragma once

#include "formdesigner/template/FormTemplate.h"

#include <QDateTime>
#include <QString>

namespace kesto::form {

// An element's name is a key of its kind's list and part of its section name: "]", "=",
// a line break, or a leading ";" or "[" could not be read back as written, and an empty
// name has no section. Returns the refusal's text, or empty when the name can be stored.
QString elementNameProblem(const QString& name);

// The name of an element placed (or pasted) as the `position`-th of its kind: the kind
// word + position, or, when an element of that kind already has that name, the kind word
// + "mmddhhmmss" of `now`, counted on by a second until no element of the kind has it.
QString newElementName(const FormTemplate& t, ElementKind kind, int position, const QDateTime& now);

} // namespace kesto::form
