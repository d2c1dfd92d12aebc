#pragma once

#include "core/text/TextCodec.h"
#include "formdesigner/template/FormTemplate.h"

#include <QString>

namespace kesto::form {

// A form template file is an INI text: the area in [<T>Form], one name list per kind
// and one section per element (prefix + name). Nothing is required: a missing file,
// section or key reads as its default.
//
// Lists are read in the order edit boxes, labels, multi-line boxes, picture boxes; a
// list that names one element twice gives two elements read from the one section.
FormTemplate parseFormTemplate(const QString& text, const QString& table);
FormTemplate readFormTemplate(const QString& path, const QString& table);

// The whole template in one pass: [<T>Form], the four name lists, then the element
// sections kind by kind, each with the keys its kind has, in their fixed order. Two
// elements of one kind and name share one section, which holds the later one.
QString formTemplateText(const FormTemplate& t);
// Replaces the file in one step (the old file stays whole when writing fails, which
// raises kesto::Error). A file already there keeps its encoding; a new one is GB18030.
void writeFormTemplate(const FormTemplate& t, const QString& path);

// The template file of `formName` in `folder`, or empty when there is none. The name
// comes from a settings file, so only a plain file name is taken: a path separator, "..",
// or a name the file system cannot hold gives none. When no file has the exact name, a
// file whose name differs only in letter case is found (the names came from a system
// whose disks ignore case).
QString formTemplatePath(const QString& folder, const QString& formName);

} // namespace kesto::form
