/*
 * Holds three small form-designer dialogs: a system and table choice with the view modes, the view
 * modes alone, and a page size with a name. Each builds its widgets in the constructor and takes
 * its buttons from okClose; callers read table(), modes() or result() once the dialog is accepted.
 */
#include "formdesigner/FormDialogs.h"

#include "core/config/Folders.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace kesto::form {
namespace {

// Only the reject role is wired here; each dialog connects accepted itself so it can check its
// input before accepting. cancel is UTF-8 text for the reject button.
QDialogButtonBox* okClose(QDialog* d, const char* cancel = "关闭")
{
    auto* box = new QDialogButtonBox(d);
    box->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    box->addButton(QString::fromUtf8(cancel), QDialogButtonBox::RejectRole);
    QObject::connect(box, &QDialogButtonBox::rejected, d, &QDialog::reject);
    return box;
}

} // namespace

TSelFormTable::TSelFormTable(const QStringList& systems, QWidget* parent) : QDialog(parent), systemNames_(systems)
{
    setWindowTitle(QStringLiteral("选择数据库表"));
    auto* l = new QVBoxLayout(this);
    l->addWidget(new QLabel(QStringLiteral("信息系统"), this));
    systems_ = new QComboBox(this);
    systems_->addItems(systems);
    // No system starts chosen, so the table list stays empty until one is picked.
    systems_->setCurrentIndex(-1);
    l->addWidget(systems_);
    l->addWidget(new QLabel(QStringLiteral("数据库表"), this));
    tables_ = new QListWidget(this);
    l->addWidget(tables_);
    single_ = new QCheckBox(QStringLiteral("用于单表模式"), this);
    single_->setChecked(true);
    detail_ = new QCheckBox(QStringLiteral("用于主从表模式"), this);
    l->addWidget(single_);
    l->addWidget(detail_);
    QDialogButtonBox* box = okClose(this);
    connect(box, &QDialogButtonBox::accepted, this, [this] {
        // OK does nothing until a table row is current.
        if (!table().isEmpty())
            accept();
    });
    l->addWidget(box);
    // textActivated is emitted for a user's pick, not for index changes made in code, so
    // chooseSystem runs on user choice or direct call.
    connect(systems_, &QComboBox::textActivated, this, &TSelFormTable::chooseSystem);
    resize(300, 360);
}

void TSelFormTable::chooseSystem(const QString& system)
{
    tables_->clear();
    if (!systemNames_.contains(system))
        return; // only the systems offered
    // Tables come from the data ini section named after the system with Table appended: system
    // Sales reads section SalesTable.
    tables_->addItems(Folders::dataIni().readSection(system + QStringLiteral("Table")));
}

QString TSelFormTable::table() const
{
    // Empty when no row is current, which is what the OK check tests.
    return tables_->currentItem() ? tables_->currentItem()->text() : QString();
}

FormModes TSelFormTable::modes() const
{
    // Both modes, one or neither may be set; nothing here requires one.
    return {single_->isChecked(), detail_->isChecked()};
}

TModeForm::TModeForm(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("设置界面模式"));
    auto* l = new QVBoxLayout(this);
    single_ = new QCheckBox(QStringLiteral("用于单表模式"), this);
    single_->setChecked(true);
    detail_ = new QCheckBox(QStringLiteral("用于主从表模式"), this);
    l->addWidget(single_);
    l->addWidget(detail_);
    QDialogButtonBox* box = okClose(this);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    l->addWidget(box);
}

FormModes TModeForm::modes() const
{
    return {single_->isChecked(), detail_->isChecked()};
}

TPageSizeForm::TPageSizeForm(const QString& name, int width, int height, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("版面大小"));
    auto* l = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("模板"), this);
    auto* f = new QFormLayout(group);
    width_ = new QLineEdit(QString::number(width), group);
    height_ = new QLineEdit(QString::number(height), group);
    name_ = new QLineEdit(name, group);
    f->addRow(QStringLiteral("宽度："), width_);
    f->addRow(QStringLiteral("高度："), height_);
    f->addRow(QStringLiteral("名称"), name_);
    l->addWidget(group);
    // A user edit leaving any non-digit empties the whole box rather than dropping the character;
    // textEdited is emitted only for user edits, so the initial numbers are not checked.
    for (QLineEdit* e : {width_, height_})
        connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
            for (QChar c : t)
                if (!c.isDigit()) {
                    e->clear();
                    return;
                }
        });
    QDialogButtonBox* box = okClose(this, "取消");
    connect(box, &QDialogButtonBox::accepted, this, &TPageSizeForm::confirm);
    l->addWidget(box);
}

void TPageSizeForm::confirm()
{
    // OK is ignored while any box is empty, and result_ keeps its value.
    if (width_->text().isEmpty() || height_->text().isEmpty() || name_->text().isEmpty())
        return;
    // The boxes hold only digits, so toInt gives the number unless it exceeds int, when it gives
    // 0; the name is only required to be filled and is not part of result.
    result_ = QSize(width_->text().toInt(), height_->text().toInt());
    accept();
}

} // namespace kesto::form
