#pragma once

#include "reportdesigner/PropertySheet.h"

#include <QFrame>

class QComboBox;
class QListWidget;
class QTableWidget;
class QTabWidget;
class QLabel;

namespace kesto::report {

class TBuildReportForm;

// The floating " 属性设置栏": the element chooser, the tab "属性" with the rows of the
// subject on show, the tab "字段" with the field list. Dragging its title bar moves it
// over the surface; "×" hides it.
class TPropertyPanel : public QFrame {
    Q_OBJECT
public:
    explicit TPropertyPanel(TBuildReportForm* form);

    void showRows(const QList<PropertyRow>& rows);
    void setFields(const QStringList& fields, bool showTab = false);
    void refreshChooser(const ReportTemplate& t);

    QTableWidget* grid() const { return grid_; }
    QListWidget* fieldList() const { return fields_; }
    QComboBox* chooser() const { return chooser_; }
    QTabWidget* tabs() const { return tabs_; }
    const QList<PropertyRow>& rows() const { return rows_; }
    // The value shown in the row of that name (empty when there is none).
    QString value(const QString& row) const;
    // Types a value into a row, as the user's editing would.
    void edit(const QString& row, const QString& value);
    // The ellipsis button of a dialog row.
    void openDialog(int row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fill();
    void cellChanged(int row, int column);

    TBuildReportForm* form_;
    QLabel* title_;
    QComboBox* chooser_;
    QTabWidget* tabs_;
    QTableWidget* grid_;
    QListWidget* fields_;
    QList<PropertyRow> rows_;
    bool filling_ = false;
    bool applying_ = false;
    bool refillPending_ = false;
    QPoint dragFrom_;
};

} // namespace kesto::report
