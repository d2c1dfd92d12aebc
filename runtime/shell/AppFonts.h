#pragma once

#include <QString>
#include <QStringList>

class QFont;

namespace kesto::AppFonts {

// The faces the windows and the designed reports name ("宋体", "黑体", ...) mapped to
// installed faces. Windows and the command line's PDF share this one set-up.
void installSubstitutions();
// "宋体" at size 9 for every window, mapped to an installed Song/Ming face.
void apply();
QFont windowFont();
// The larger face of window titles (the logon header).
QFont titleFont();

// The installed face that draws Chinese in place of "宋体"; empty when none can.
QString chineseFace();
// What to tell the user when no installed face draws Chinese, given the faces that do;
// empty when one does. English: without such a face Chinese text would be boxes.
QString missingChineseFontWarning(const QStringList& chineseFaces);
// The same for this machine's fonts.
QString missingChineseFontWarning();

} // namespace kesto::AppFonts
