/*
 * Gives a table view the platform's grid look: shaded header and corner sections with a thin
 * border, 20-pixel rows, and the column widths a DictionaryModel names.
 */
#include "devplatform/PlatformGrid.h"

#include "devplatform/DictionaryModel.h"

#include <QHeaderView>
#include <QTableView>

namespace kesto::PlatformGrid {

void style(QTableView* grid)
{
    grid->setStyleSheet(QStringLiteral("QHeaderView::section { background-color: rgb(243, 243, 238); "
                                       "border: 1px solid rgb(200, 200, 195); padding: 2px; }"
                                       "QTableCornerButton::section { background-color: rgb(243, 243, 238); }"));
    grid->verticalHeader()->setDefaultSectionSize(20);
    // Only a DictionaryModel carries column specs; with any other model, or none, the view keeps
    // its current widths.
    if (auto* m = qobject_cast<DictionaryModel*>(grid->model()))
        for (int i = 0; i < m->columnSpecs().size(); ++i)
            grid->setColumnWidth(i, m->columnSpecs()[i].width);
}

} // namespace kesto::PlatformGrid
