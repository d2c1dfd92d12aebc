#pragma once

#include <QComboBox>
#include <functional>

namespace kesto {

// "选择或输入查询数据": an editable box whose list of a column's values is read when it
// is first dropped down (never when the field changes), so choosing fields costs nothing.
class ValueBox : public QComboBox {
    Q_OBJECT
public:
    explicit ValueBox(QWidget* parent = nullptr);
    // The values to offer; empty clears the list. The text is cleared.
    void setSource(std::function<QStringList()> values);
    void showPopup() override;
    // Reads the list now (tests).
    void fill();

private:
    std::function<QStringList()> values_;
    bool filled_ = false;
};

} // namespace kesto
