/*
 * Turns the view check marks and the arrangement into widget placement, in four cases: the
 * top/bottom layout, a page beside the left column, a navigator with no page, and the grid alone.
 * In the last two cases the grid is shown even when it was unchecked.
 */
#include "core/workspace/ViewArrangement.h"

namespace kesto {

ViewArrangement arrangeViews(const ViewChoice& v)
{
    ViewArrangement a;
    a.navigatorVisible = v.navigator;
    if (v.layout == 1) {
        // The grid goes below the page; the navigator, when on, is a left column.
        a.gridBelowPage = true;
        a.gridInLeftColumn = false;
        a.gridVisible = true;
        a.gridCheckedAgain = !v.grid;
        a.pageVisible = v.page;
        a.leftColumnVisible = v.navigator;
        a.navigatorHeight = 0;
        a.rightAreaWidth = 0;
        return a;
    }
    if (v.page) {
        a.pageVisible = true;
        a.gridVisible = v.grid;
        a.gridInLeftColumn = true;
        a.navigatorHeight = v.grid ? 200 : 0;
        a.leftColumnVisible = v.grid || v.navigator;
        a.rightAreaWidth = a.leftColumnVisible ? 642 : 0;
        return a;
    }
    a.pageVisible = false;
    if (v.navigator) {
        // Example: page off, grid off, navigator on. The grid is forced on in the 642-wide right
        // area, and gridCheckedAgain is true.
        a.gridCheckedAgain = !v.grid;
        a.gridVisible = true;
        a.gridInLeftColumn = false;
        a.leftColumnVisible = true;
        a.navigatorHeight = 0;
        a.rightAreaVisible = true;
        a.rightAreaWidth = 642;
        return a;
    }
    a.gridVisible = true;
    a.gridInLeftColumn = true;
    a.leftColumnVisible = true;
    a.rightAreaVisible = false;
    a.leftColumnFillsWindow = true;
    return a;
}

} // namespace kesto
