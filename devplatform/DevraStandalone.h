#pragma once

namespace kesto {

// `kesto --devra`: shows the development platform window on its own and returns when it
// closes. The caller has made the QApplication and chosen the program folder. Returns
// the program's exit status: 0, or 1 when the system database could not be opened.
int runDevraStandalone();

} // namespace kesto
