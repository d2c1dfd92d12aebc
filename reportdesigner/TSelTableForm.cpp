/*
 * A dialog for picking a database table: first an information system from those the current user
 * is permitted, then one of that system's tables from the catalogue. Changing the system refills
 * the table list. "确定" or a double-click stores the system and table and accepts the dialog; "关闭"
 * rejects it.
 */
#include "reportdesigner/TSelTableForm.h"

#include "core/auth/UserRights.h"
#include "core/config/Folders.h"
#include "core/metadata/Catalogue.h"
#include "core/workspace/CatalogueMenu.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace kesto::report {

TSelTableForm::TSelTableForm(Database& db, QWidget* parent)
    : QDialog(parent)
    , db_(db)
    , systems_(new QComboBox(this))
    , tables_(new QListWidget(this))
{
    setObjectName(QStringLiteral("TSelTableForm"));
    setWindowTitle(QStringLiteral("选择数据库表"));
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("信息系统"), this), 0, 0);
    grid->addWidget(systems_, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("数据库表"), this), 1, 0, Qt::AlignTop);
    grid->addWidget(tables_, 1, 1);
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    auto* close = new QPushButton(QStringLiteral("关闭"), this);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(close);
    grid->addLayout(buttons, 2, 0, 1, 2);
    resize(320, 300);

    // Only the systems the user may open, as the main window's "信息系统" lists them.
    systems_->addItems(permittedSystems(Folders::dataIni(), db_, CurrentUser::instance()));
    connect(systems_, &QComboBox::currentIndexChanged, this, &TSelTableForm::fillTables);
    connect(ok, &QPushButton::clicked, this, &TSelTableForm::confirm);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(tables_, &QListWidget::itemDoubleClicked, this, &TSelTableForm::confirm);
    // The combo box already got its first item before the connection was made, so the first
    // system's tables are loaded by this direct call.
    fillTables();
}

void TSelTableForm::fillTables()
{
    tables_->clear();
    // With no permitted systems the index is -1 and the table list stays empty.
    if (systems_->currentIndex() >= 0)
        tables_->addItems(Catalogue(Folders::dataIni(), Folders::programIni(), db_).tablesByKey(systems_->currentText()));
}

void TSelTableForm::confirm()
{
    // Without a chosen table the master table stays as it was.
    if (!tables_->currentItem())
        return;
    system_ = systems_->currentText();
    table_ = tables_->currentItem()->text();
    accept();
}

} // namespace kesto::report
