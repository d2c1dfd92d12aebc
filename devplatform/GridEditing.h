#pragma once

class QAbstractItemView;

namespace kesto::GridEditing {

// Hands the text of a cell editor still open in `view` to its model and closes the
// editor, so that a command sees what the user typed (a tool button does not take the
// focus away from the cell).
void commit(QAbstractItemView* view);

} // namespace kesto::GridEditing
