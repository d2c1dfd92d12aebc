#pragma once

#include <QDialog>

class QRadioButton;

namespace kesto {

// "选择数据库种类": a database file ("ACCESS", preset) or a database server ("MSSQL",
// which is the server kind of this system). "取消" counts as the file kind.
class DatabaseKindDialog : public QDialog {
    Q_OBJECT
public:
    enum class Kind { File, Server };
    explicit DatabaseKindDialog(QWidget* parent = nullptr);

    Kind chosen() const;
    QRadioButton* fileOption() const { return file_; }
    QRadioButton* serverOption() const { return server_; }

    static Kind ask(QWidget* parent);

private:
    QRadioButton* file_;
    QRadioButton* server_;
};

} // namespace kesto
