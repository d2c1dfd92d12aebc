#pragma once

#include "core/importing/ImportSource.h"
#include "runtime/importing/ImportRun.h"

#include <QDialog>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace kesto {

class MappingGrid;

// "导入数据库": a table of an Access file, or a Paradox, dBase or FoxPro table file,
// previewed, mapped onto the open table's fields and appended to it.
class TLoadDataForm : public QDialog {
    Q_OBJECT
public:
    enum class SourceKind { Access, FoxPro, Dbase, Paradox };
    TLoadDataForm(ImportTarget target, QWidget* parent = nullptr);
    ~TLoadDataForm() override;

    // "打开" once the file is chosen (the password of an Access file is not needed to
    // read it); false with the message shown when it cannot be opened.
    bool openFile(SourceKind kind, const QString& path);
    // Choosing a table of the Access file.
    bool openTable(const QString& table);
    void autoMatch();  // "自动匹配"
    qint64 importRows(); // "导入"

    MappingGrid* mappingGrid() const { return mapping_; }
    QTableWidget* preview() const { return preview_; }
    QLineEdit* startBox() const { return start_; }
    QLineEdit* endBox() const { return end_; }
    QComboBox* tableBox() const { return tables_; }
    // "文件编码" of a dBase or FoxPro file: the first entry reads it by its own code page
    // (and shows which), the others name one.
    QComboBox* encodingBox() const { return encoding_; }
    QString statusText(int panel) const;

private:
    void chooseFile();
    bool showSource();
    std::unique_ptr<ImportSource> reopen() const;

    ImportTarget target_;
    SourceKind kind_ = SourceKind::Access;
    QString path_;
    QString table_;
    QList<SourceColumn> columns_;
    bool open_ = false;
    QComboBox* kindBox_;
    QComboBox* tables_;
    QComboBox* encoding_;
    QTableWidget* preview_;
    MappingGrid* mapping_;
    QLineEdit* start_;
    QLineEdit* end_;
    QPushButton* importButton_;
    QLabel* panel0_;
    QLabel* panel1_;
};

} // namespace kesto
