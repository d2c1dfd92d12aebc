#pragma once

#include "runtime/importing/ImportRun.h"

#include <QDialog>
#include <QList>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace kesto {

class MappingGrid;

// "导入文本文件": lines of a text file split at blanks or at fixed widths.
class TLoadTextForm : public QDialog {
    Q_OBJECT
public:
    TLoadTextForm(ImportTarget target, QWidget* parent = nullptr);

    bool openFile(const QString& path); // "打开" once the file is chosen
    bool match();                       // "匹配"
    void clearText();                   // "清空"
    qint64 importRows();                // "导入"

    MappingGrid* mappingGrid() const { return mapping_; }
    QLineEdit* columnCountBox() const { return count_; }
    QLineEdit* startBox() const { return start_; }
    QLineEdit* endBox() const { return end_; }
    QLineEdit* widthBox(int i) const { return widths_.at(i); }
    QRadioButton* fixedWidthButton() const { return fixed_; }
    QPlainTextEdit* previewText() const { return text_; }
    // "文件编码": the first entry guesses (and shows the guess), the others name one.
    QComboBox* encodingBox() const { return encoding_; }

private:
    bool loadPreview();
    QString chosenEncoding() const;

    ImportTarget target_;
    QString path_;
    QPlainTextEdit* text_;
    QRadioButton* blanks_;
    QRadioButton* fixed_;
    QComboBox* encoding_;
    QList<QLineEdit*> widths_;
    QLineEdit* count_;
    QLineEdit* start_;
    QLineEdit* end_;
    MappingGrid* mapping_;
    QPushButton* removeButton_;
};

} // namespace kesto
