#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace kesto {

// One row of a field dictionary: how the rest of the system sees one column of a data
// table. Members carry the dictionary's own column names.
struct FieldEntry {
    std::optional<int> ID; // 1-based position; may be empty in a row being edited
    QString FName;         // column name in the data table
    QString DType;         // stored type name, e.g. "字符型"
    int FSize = 0;         // width of "字符型" columns, informative for the others
    QString CType;         // calculation type
    QString FAlias;        // display name, always written equal to FName
    QString FStyle;        // input style
    QString FSelect;       // drop-down choices joined by CR LF
    QString FKey;          // "是" for a key column, else "否" or empty

    bool operator==(const FieldEntry&) const = default;

    // A row added in the designer: ID = rows already stored + 1, a 20-character text box.
    static FieldEntry newEntry(int storedRows);

    QStringList choices() const;
    void setChoices(const QStringList& lines);
    bool isKey() const;
};

// Calculation types.
namespace CTypes {
QString plain();      // "普通型"
QString calculated(); // "计算型": may be used inside a formula
QString result();     // "结果型": receives the value of a formula
QStringList all();
} // namespace CTypes

// Input styles, in the order the designer offers them.
namespace FStyles {
QString textBox();        // "文本框"
QString singleDropDown(); // "单选下拉框"
QString multiDropDown();  // "多选下拉框"
QString memoBox();        // "备注框"
QString imageBox();       // "图像框"
QStringList all();
bool isDropDown(const QString& style);
} // namespace FStyles

namespace FKeys {
QString yes(); // "是"
QString no();  // "否"
QStringList all();
} // namespace FKeys

} // namespace kesto
