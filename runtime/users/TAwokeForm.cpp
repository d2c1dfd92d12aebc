/*
 * Builds the reminder-settings dialog as six combo boxes that fill in a chain: choosing a system
 * fills the tables from that system's section of the data-folder file, and choosing a table fills
 * the date columns and the subject and content columns from the database. Each change clears the
 * boxes below it first, so no box keeps choices of an earlier system or table. confirm requires
 * boxes 1 to 5 and writes one setting through Reminders::write; errors from the file or the
 * database become messages. TAwokeMemoForm only displays lines it is given.
 */
#include "runtime/users/TAwokeForm.h"

#include "controls/Messenger.h"
#include "core/Error.h"
#include "core/config/ConfigFile.h"
#include "core/metadata/Catalogue.h"
#include "core/reminders/Reminders.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kesto {
namespace {

// Signals are blocked, so refilling one box never starts the next fill; with index -1 nothing is
// chosen, and the user must pick before the boxes below fill.
void fill(QComboBox* box, const QStringList& items)
{
    const QSignalBlocker block(box);
    box->clear();
    box->addItems(items);
    box->setCurrentIndex(-1);
}

} // namespace

TAwokeForm::TAwokeForm(Database& db, ConfigFile& dataIni, QWidget* parent)
    : QDialog(parent)
    , db_(db)
    , ini_(dataIni)
{
    setObjectName(QStringLiteral("AwokeForm"));
    setWindowTitle(QStringLiteral("设置提醒"));
    auto* form = new QFormLayout;
    const char* labels[] = {"所在信息系统", "所在数据库表", "提醒日期字段", "提醒主题字段", "提醒内容字段", "提前提醒天数"};
    // The box order follows the labels, and the indexes 0 to 5 used below and by box() depend on
    // it.
    for (int i = 0; i < 6; ++i) {
        boxes_[i] = new QComboBox(this);
        boxes_[i]->setMinimumWidth(180);
        form->addRow(QString::fromUtf8(labels[i]), boxes_[i]);
    }
    QStringList days;
    for (int d = 1; d <= 10; ++d)
        days.append(QString::number(d));
    // Days are offered as text "1" to "10"; confirm turns the choice back into a number.
    fill(boxes_[5], days);
    try {
        // If the system list cannot be read the box stays empty and the dialog still opens.
        fill(boxes_[0], ini_.readSection(CatalogueSections::sysName()));
    } catch (const Error& e) {
        Messenger::current().error(e.message(), QStringLiteral("错误   "));
    }
    // Connected after the first fills; fill blocks signals in any case.
    connect(boxes_[0], &QComboBox::currentIndexChanged, this, [this] { fillTables(); });
    connect(boxes_[1], &QComboBox::currentIndexChanged, this, [this] { fillColumns(); });

    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    ok->setDefault(true);
    // The dialog closes only when confirm succeeds, so a missing choice or a failed write keeps it
    // open.
    connect(ok, &QPushButton::clicked, this, [this] {
        if (confirm())
            accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* v = new QVBoxLayout(this);
    v->addLayout(form);
    v->addLayout(buttons);
    setFixedSize(sizeHint());
}

void TAwokeForm::chooseSystem(const QString& system)
{
    // An unknown name gives index -1, which clears the choice, and fillTables then empties the
    // boxes below.
    boxes_[0]->setCurrentIndex(boxes_[0]->findText(system));
}

void TAwokeForm::chooseTable(const QString& table)
{
    boxes_[1]->setCurrentIndex(boxes_[1]->findText(table));
}

void TAwokeForm::fillTables()
{
    // Boxes 1 to 4 are cleared; the days box keeps its list and choice.
    for (int i = 1; i < 5; ++i)
        fill(boxes_[i], {});
    const QString system = boxes_[0]->currentText();
    if (system.isEmpty())
        return;
    try {
        // The table names come from the section that sectionTable gives for the chosen system.
        fill(boxes_[1], ini_.readSection(sectionTable(system)));
    } catch (const Error& e) {
        Messenger::current().error(e.message(), QStringLiteral("错误   "));
    }
}

void TAwokeForm::fillColumns()
{
    for (int i = 2; i < 5; ++i)
        fill(boxes_[i], {});
    const QString table = boxes_[1]->currentText();
    if (table.isEmpty())
        return;
    try {
        // The date box gets only date columns; subject and content offer the same value columns.
        fill(boxes_[2], Reminders::dateColumns(db_, table));
        const QStringList values = Reminders::valueColumns(db_, table);
        fill(boxes_[3], values);
        fill(boxes_[4], values);
    } catch (const Error& e) {
        Messenger::current().error(e.message(), QStringLiteral("错误   "));
    }
}

bool TAwokeForm::confirm()
{
    // The system box is not checked: the written setting carries the table, not the system.
    for (int i = 1; i < 6; ++i) {
        if (boxes_[i]->currentText().isEmpty()) {
            Messenger::current().warning(QStringLiteral("请选择！  "), QStringLiteral("注意  "));
            return false;
        }
    }
    try {
        // The fields go as table, date column, days, subject, content; the days text "1" to "10"
        // always parses.
        Reminders::write(ini_, {boxes_[1]->currentText(), boxes_[2]->currentText(), boxes_[5]->currentText().toInt(),
                                boxes_[3]->currentText(), boxes_[4]->currentText()});
    } catch (const Error& e) {
        Messenger::current().error(e.message(), QStringLiteral("错误   "));
        return false;
    }
    return true;
}

TAwokeMemoForm::TAwokeMemoForm(const QStringList& lines, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("AwokeMemoForm"));
    setWindowTitle(QStringLiteral("今日提醒"));
    auto* memo = new QPlainTextEdit(this);
    memo->setObjectName(QStringLiteral("Memo1"));
    memo->setReadOnly(true);
    // Without wrapping, long lines run past the edge and the always-shown horizontal bar reaches
    // them.
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo->setPlainText(lines.join(QLatin1Char('\n')));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(memo);
    resize(480, 300);
}

} // namespace kesto
