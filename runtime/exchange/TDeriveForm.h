#pragma once

#include "core/exchange/TableExport.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QListWidget;
class QRadioButton;

namespace kesto {

class Database;

// "导出到Word或Excel中": the entries to export (ticked, in list order), "序号", the
// document form, and one button per format. The file is asked for, written and handed
// to the desktop's program for it.
class TDeriveForm : public QDialog {
    Q_OBJECT
public:
    // `entries`: the list in its first order; their columns are read from `source`.
    TDeriveForm(Database& db, const exchange::ExportSource& source, QWidget* parent = nullptr);

    // Replaceable for tests: the save dialog (suggested name → chosen path, empty when
    // cancelled) and the opening of the written file.
    std::function<QString(const QString& suggested, const QString& filter)> askFile;
    std::function<void(const QString& path)> openFile;

    QListWidget* list() const { return list_; }
    QCheckBox* serial() const { return serial_; }
    QRadioButton* tableForm() const { return tableForm_; }
    // Ticked: CSV text exactly as stored, for other programs; else text that a
    // spreadsheet would run as a formula starts with an apostrophe.
    QCheckBox* exactCsv() const { return exactCsv_; }

    void selectAll();
    void moveSelected(int step);
    void saveSettings();
    // Writes the ticked entries as `suffix` ("docx", "xlsx", "csv"); returns the path
    // written, empty when nothing was (the reason shown).
    QString exportAs(const QString& suffix);

private:
    void applyStoredTicks();

    Database& db_;
    exchange::ExportSource source_;
    QListWidget* list_;
    QCheckBox* serial_;
    QRadioButton* textForm_;
    QRadioButton* tableForm_;
    QCheckBox* exactCsv_ = nullptr;
};

// "选择数据库表类型" for master-detail (kind 1) and query-association (kind 2) views:
// 0 the main rows, 1 the related rows, -1 cancelled.
int askTableKind(int kind, QWidget* parent);

} // namespace kesto
