#pragma once

#include <QByteArrayView>
#include <QList>
#include <QStringList>
#include <QStringView>

namespace kesto::TextSplit {

// "空格分隔": pieces between runs of blanks (space and tab; a full-width space is text),
// leading and trailing blanks ignored, at most `n` pieces (the rest of the line is
// dropped), each trimmed.
QStringList blanks(QStringView line, int n);

// "固定宽度": piece k is the `widths[k]` characters after the pieces before it, trimmed;
// a line too short gives short or empty pieces.
QStringList fixedWidths(QStringView line, const QList<int>& widths);

// The same over a line's bytes in `encoding`, as files aligned by their bytes are
// written (a Chinese character two bytes wide in GBK, three in UTF-8): piece k is the
// `widths[k]` bytes after the pieces before it, untrimmed. A character belongs to the
// piece its first byte falls in, so no character is ever cut.
QList<QByteArrayView> fixedWidthBytes(QByteArrayView line, const QList<int>& widths, const QString& encoding);

// Leading and trailing characters up to the space (controls included) removed; a
// full-width space stays.
QString trimmed(QStringView text);

} // namespace kesto::TextSplit
