#pragma once

class QTableView;

namespace kesto::PlatformGrid {

// The look the platform's dialogs give their grids: fixed cells in RGB(243, 243, 238)
// and the column widths the model names.
void style(QTableView* grid);

} // namespace kesto::PlatformGrid
