#pragma once

namespace kesto {

// Where the grid, the navigator and the page go for the view check marks and the
// arrangement ("左右结构" 0, "上下结构" 1).
struct ViewChoice {
    bool page = true;
    bool grid = true;
    bool navigator = true;
    int layout = 0;
};

struct ViewArrangement {
    bool leftColumnVisible = true;
    bool navigatorVisible = true;
    int navigatorHeight = 200;      // 0: as high as the left column
    bool gridInLeftColumn = true;   // else in the right area (or below the page)
    bool gridVisible = true;
    bool gridBelowPage = false;     // top/bottom arrangement
    int gridBelowHeight = 175;
    bool rightAreaVisible = true;
    bool pageVisible = true;
    int rightAreaWidth = 642;       // 0: as wide as the window
    bool leftColumnFillsWindow = false;
    bool gridCheckedAgain = false;  // "表格视图" is checked again by the arrangement
};

ViewArrangement arrangeViews(const ViewChoice& v);

} // namespace kesto
