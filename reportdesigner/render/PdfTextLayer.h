#pragma once

#include <QByteArray>
#include <QString>

namespace kesto::report {

// The PDF writer names each glyph by the lowest code point the font maps to it. CJK
// fonts give a radical and its ideograph one glyph, so 日 drawn reads back as the
// radical ⽇ (U+2F47) and a search for "日期" finds nothing. Rewrites those names in
// the text layer's maps to the ideograph; every replacement keeps its length, so the
// file's offsets stay right. Returns how many names were changed.
int unifyRadicalNames(QByteArray& pdf);
int unifyRadicalNames(char* data, qsizetype size);
// The same over a written file, in place; -1 when it cannot be changed.
int unifyRadicalNamesInFile(const QString& path);

} // namespace kesto::report
