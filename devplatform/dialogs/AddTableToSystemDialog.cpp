/*
 * Builds the dialog that lists a table in a new or an existing information system. It offers a
 * name box for a new system and a list of existing systems, each tied to its radio button. confirm
 * follows the checked option and passes the choice to Catalogue::addTableToSystem. written_
 * becomes true only after a successful write.
 */
#include "devplatform/dialogs/AddTableToSystemDialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kesto {

// newList and newButton are base-class helpers; the DefinitionDialog base is already constructed
// when these initialisers run.
AddTableToSystemDialog::AddTableToSystemDialog(Database& db, const QString& table, QWidget* parent)
    : DefinitionDialog(db, QStringLiteral("纳入数据库表为某一信息系统中"), parent)
    , table_(table)
    , newOption_(new QRadioButton(QStringLiteral("将数据库表纳入到新建信息系统中"), this))
    , existingOption_(new QRadioButton(QStringLiteral("将数据库表纳入到已有信息系统中"), this))
    , name_(new QLineEdit(this))
    , systems_(newList())
    , ok_(newButton(QStringLiteral("确定")))
{
    newOption_->setChecked(true);
    auto* nameLabel = new QLabel(QStringLiteral("输入新建信息系统名称"), this);
    nameLabel->setBuddy(name_);
    auto* listLabel = new QLabel(QStringLiteral("选择纳入到的信息系统名称"), this);
    listLabel->setBuddy(systems_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(newOption_);
    layout->addWidget(nameLabel);
    layout->addWidget(name_);
    layout->addSpacing(8);
    layout->addWidget(existingOption_);
    layout->addWidget(listLabel);
    layout->addWidget(systems_, 1);
    layout->addLayout(bottomRow({ok_}));

    ok_->setDefault(true);
    // Typing a name or picking a system selects the option it belongs to.
    connect(name_, &QLineEdit::textEdited, newOption_, [this] { newOption_->setChecked(true); });
    connect(systems_, &QListWidget::itemClicked, existingOption_, [this] { existingOption_->setChecked(true); });
    showLines(systems_, systemNames());
    onClick(ok_, [this] { confirm(); });
}

void AddTableToSystemDialog::confirm()
{
    const bool newSystem = newOption_->isChecked();
    // A new system name is trimmed. An existing one is the selected line, or empty if none is
    // selected; addTableToSystem judges either.
    const QString system = newSystem ? name_->text().trimmed() : selectedLine(systems_);
    Catalogue c = catalogue();
    // On refusal report has shown the warning, and the dialog stays open for another try.
    if (!report(c.addTableToSystem(table_, system, newSystem)))
        return;
    written_ = true;
    accept();
}

} // namespace kesto
