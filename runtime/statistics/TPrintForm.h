#pragma once

#include "core/statistics/PrintFields.h"
#include "core/statistics/ReportRows.h"
#include "reportdesigner/render/ListReport.h"

#include <QDialog>
#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;
class QSpinBox;

namespace kesto {

class PickGrid;

// "预览及打印" of a plain list: the print-field grid (序号, 字段名, 宽度, 字段号), the page
// settings and fonts; the columns and widths are kept per table in the program-folder
// file ("保存设置").
class TPrintForm : public QDialog {
    Q_OBJECT
public:
    struct Source {
        QStringList displayNames; // offered in the grid
        QList<SqlReportRows::Column> columns; // the data printed for each offered field
        QString from, condition, order; // the query's rows in its order
        QString table;
        QString iniPath; // the program folder's sys.ini
        // A master-detail list: the active detail table, its columns, and the link.
        QString detailTable;
        QStringList detailNames;
        QString masterLink; // the master column as the statement spells it
        QString detailLink; // the detail column
        bool masterDetail() const { return !detailTable.isEmpty(); }
    };
    TPrintForm(Database& db, Source source, QWidget* parent = nullptr);

    PickGrid* grid() const { return grid_; }
    PickGrid* detailGrid() const { return detailGrid_; }
    QList<PrintFields::Column> chosenColumns(const PickGrid* grid) const;
    void loadLayout();
    void saveLayout();
    // The list as it would print, or nullptr with "没有设置打印字段！  " shown.
    std::shared_ptr<report::PagedDocument> document();
    // "预览及打印".
    void preview();
    report::ListReportSettings settings() const;

    QCheckBox* serialBox() const { return serial_; }
    QLineEdit* closingEdit() const { return closing_; }
    QCheckBox* pageNumberBox() const { return pageNumber_; }

private:
    QFont pickFont(QFont& font);
    void loadGrid(PickGrid* grid, bool detail);
    QList<report::ListColumn> listColumns(const QList<PrintFields::Column>& chosen, const QStringList& names,
                                          const QList<int>& lefts) const;
    Database& db_;
    Source source_;
    PickGrid* grid_ = nullptr;
    PickGrid* detailGrid_ = nullptr;
    PickGrid* lastClicked_ = nullptr;
    QRadioButton* landscape_ = nullptr;
    QSpinBox* margins_[4] = {}; // 上, 下, 左, 右
    QCheckBox* pageNumber_ = nullptr;
    QSpinBox* pageNumberHeight_ = nullptr;
    QComboBox* pageNumberAlign_ = nullptr;
    QLineEdit* title_ = nullptr;
    QComboBox* titleAlign_ = nullptr;
    QSpinBox* titleHeight_ = nullptr;
    QLineEdit* closing_ = nullptr;
    QComboBox* closingAlign_ = nullptr;
    QSpinBox* closingHeight_ = nullptr;
    QSpinBox* columnTitleHeight_ = nullptr;
    QSpinBox* recordHeight_ = nullptr;
    QSpinBox* spacing_ = nullptr;
    QCheckBox* serial_ = nullptr;
    QSpinBox* serialWidth_ = nullptr;
    QFont titleFont_, columnTitleFont_, recordFont_, closingFont_, pageNumberFont_;
};

} // namespace kesto
