#include "devplatform/dialogs/CopyTableDialog.h"

#include "controls/Messenger.h"
#include "core/db/Database.h"
#include "core/metadata/FieldDictionary.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kesto {

CopyTableDialog::CopyTableDialog(Database& db, QWidget* parent)
    : DefinitionDialog(db, QStringLiteral("复制创建数据库表"), parent)
    , name_(new QLineEdit(this))
    , ok_(newButton(QStringLiteral("确定")))
{
    closeButton()->setText(QStringLiteral("取消"));
    auto* grid = new QGridLayout;
    system_ = addChoice(grid, 0, 0, QStringLiteral("原数据库表所在信息系统"));
    table_ = addChoice(grid, 1, 0, QStringLiteral("原数据库表名称"));
    auto* nameLabel = new QLabel(QStringLiteral("新数据库表名称"), this);
    nameLabel->setBuddy(name_);
    grid->addWidget(nameLabel, 2, 0);
    grid->addWidget(name_, 2, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch();
    layout->addLayout(bottomRow({ok_}));

    // SQL data tables have no structure of their own to copy.
    onChoose(system_, [this] { fill(table_, tablesByValue(chosen(system_))); });
    onClick(ok_, [this] { confirm(); });

    fill(system_, systemNames());
}

void CopyTableDialog::confirm()
{
    const QString source = chosen(table_);
    const QString target = name_->text().trimmed();
    if (source.isEmpty() || target.isEmpty())
        return;
    FieldDictionary dict(db());
    if (!report(dict.checkTableName(target)))
        return;
    // A dictionary without its table is a structure template; copying over it would
    // lose it, so its name counts as taken too.
    if (db().tableExists(target) || dict.dictionaryExists(target)) {
        Messenger::current().warning(QStringLiteral("此数据库表名已存在！  "), QStringLiteral("警告!   "));
        return;
    }
    // A table that never had a dictionary (one made outside the platform) lends the
    // description of its columns instead.
    const Outcome copied = dict.dictionaryExists(source) ? dict.copyDictionary(source, target)
                                                         : dict.deriveDictionary(source, target);
    if (!copied) {
        report(copied);
        return;
    }
    const Outcome made = dict.createDataTable(target);
    if (!made) {
        dict.dropDataTable(target); // nothing half-made stays behind
        report(made);
        return;
    }
    created_ = target;
    accept();
}

} // namespace kesto
