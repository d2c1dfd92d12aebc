#pragma once

namespace kesto {

// Qt's own texts (the open, save and print dialogs, the standard buttons) in Chinese:
// loads qtbase_zh_CN from Qt's translations folder when it is there (Debian package
// qt6-translations-l10n). False when there is no such file.
bool installQtTranslation();

} // namespace kesto
