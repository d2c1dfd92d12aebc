/*
 * Pairs two combo boxes. The first lists the catalogue's systems, which come from the data and
 * program ini files through the database, and it starts with none chosen. Choosing a system
 * refills the second box with that system's tables, again with none chosen. Any index change of
 * the table box is forwarded as tableChanged().
 */
#include "devplatform/SystemTablePicker.h"

#include "core/config/Folders.h"
#include "core/metadata/Catalogue.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>

namespace kesto {

SystemTablePicker::SystemTablePicker(Database& db, QWidget* parent)
    : QWidget(parent), db_(db), system_(new QComboBox(this)), table_(new QComboBox(this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(QStringLiteral("选择信息系统"), this));
    row->addWidget(system_, 1);
    row->addSpacing(12);
    row->addWidget(new QLabel(QStringLiteral("选择数据库表"), this));
    row->addWidget(table_, 1);

    system_->addItems(Catalogue(Folders::dataIni(), Folders::programIni(), db_).systems());
    system_->setCurrentIndex(-1);
    connect(system_, &QComboBox::currentIndexChanged, this, &SystemTablePicker::systemChosen);
    connect(table_, &QComboBox::currentIndexChanged, this, &SystemTablePicker::tableChanged);
}

QString SystemTablePicker::table() const
{
    return table_->currentIndex() >= 0 ? table_->currentText() : QString();
}

void SystemTablePicker::systemChosen()
{
    {
        // The blocker keeps clear() and the refill from emitting tableChanged() several times; the
        // signal is emitted once, after the block ends.
        const QSignalBlocker quiet(table_);
        table_->clear();
        if (system_->currentIndex() >= 0)
            table_->addItems(
                Catalogue(Folders::dataIni(), Folders::programIni(), db_).tablesByKey(system_->currentText()));
        table_->setCurrentIndex(-1);
    }
    Q_EMIT tableChanged();
}

} // namespace kesto
