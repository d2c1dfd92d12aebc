/*
 * Builds and drives a table window's related panel: two LevelGrid levels in a vertical splitter,
 * placed under the record page in tab 0 or inside the current tab. rebuild runs on table open,
 * mode change and tab switch; it tears everything down, then sets up the main table's rules and
 * editor hooks, the master-detail or query association levels, and the citation buttons. mainMoved
 * and level2Moved keep level 2 on the main record and level 3 on level 2's row. Upper writers
 * chain writes main, level 2, level 3, and menu commands go to the level that last had the focus
 * (target_).
 */
#include "runtime/relations/RelationView.h"

#include "controls/Messenger.h"
#include "core/Error.h"
#include "core/config/Folders.h"
#include "core/db/Database.h"
#include "core/grid/TableWindowModel.h"
#include "core/metadata/Relations.h"
#include "core/relations/Formulas.h"
#include "core/relations/Indexes.h"
#include "core/relations/QueryAssociation.h"
#include "core/relations/DuplicateCheck.h"
#include "runtime/editing/RecordEditor.h"
#include "core/relations/LevelLink.h"
#include "runtime/editing/RecordPage.h"
#include "runtime/query/AdvancedQuery.h"
#include "runtime/relations/SelectDataDialog.h"
#include "runtime/relations/LevelGrid.h"
#include "runtime/shell/MainMenus.h"
#include "runtime/shell/TMainForm.h"
#include "core/db/OrderClause.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QSplitter>
#include <QSqlRecord>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace kesto {
namespace {

// Used by placePanel as the most the page's minimum height is ever set to.
constexpr int MinimumPageHeight = 60; // a row of boxes stays in sight whatever the splitter

// True for the container itself or any widget inside it; a null on either side gives false.
bool isInside(const QWidget* w, const QWidget* container)
{
    return w && container && (w == container || container->isAncestorOf(w));
}

// A level's sort text for the query system, as the main table's: the automatic key
// when the first field is one, else the stored sort text with its names spelled for
// the database.
QString sortTextOf(const Database& db, const ConfigFile& ini, const QString& table, const TableFields& fields)
{
    // Example: a first field of type ftAutoInc orders by that field alone; otherwise the table's
    // OrderField entry in the ini goes through orderClause.
    if (fields.count() > 0 && fields.typeNames.value(0) == QLatin1String("ftAutoInc"))
        return db.dialect().ident(fields.names.first());
    return orderClause(db.dialect(), ini.readString(QStringLiteral("OrderField"), table));
}

} // namespace

RelationView::RelationView(TMainForm& form, RecordEditor& editor, RecordPage& page)
    : QObject(&editor), form_(form), editor_(editor), page_(nullptr)
{
    panel_ = new QSplitter(Qt::Vertical);
    panel_->setObjectName(QStringLiteral("RelatedPanel"));
    level2_ = new LevelGrid(form.database(), 2, panel_);
    level3_ = new LevelGrid(form.database(), 3, panel_);
    panel_->addWidget(level2_);
    panel_->addWidget(level3_);
    panel_->hide();

    connect(&form_, &TMainForm::tableOpened, this, [this] { rebuild(); });
    connect(&form_, &TMainForm::modeChanged, this, [this] { rebuild(); });
    connect(&form_, &TMainForm::dataModelChanged, this, [this](TableWindowModel* model) {
        // The tabs after the first are deleted next: the panel leaves them first.
        if (!model)
            detachPanel();
    });
    connect(&form_, &TMainForm::currentRecordChanged, this, [this] { mainMoved(); });
    // A tab change made while rebuild runs does not start a second rebuild.
    connect(form_.pageControl(), &QTabWidget::currentChanged, this, [this] {
        if (!rebuilding_)
            rebuild();
    });
    // Focus on the page or the main grid sends later commands to the main table; the levels set
    // their own number through focused.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (isInside(now, page_) || isInside(now, form_.DBGrid1()))
            target_ = 1;
    });
    for (LevelGrid* g : {level2_, level3_})
        connect(g, &LevelGrid::focused, this, [this](int level) { target_ = level; });
    connect(level2_, &LevelGrid::currentRowChanged, this, [this] { level2Moved(); });
    level2_->setUpperWriter([this] { return postMain(); });
    // Level 3 writes the main record, then level 2's row; && stops at the first failure, so level
    // 3 stores nothing under an unstored record.
    level3_->setUpperWriter([this] { return postMain() && level2_->post(); });
    connect(level2_, &LevelGrid::written, this, [this] { levelWritten(2); });
    connect(level3_, &LevelGrid::written, this, [this] { levelWritten(3); });
    // What is written below links to the record above as stored.
    connect(&editor_, &RecordEditor::recordWritten, this, [this](const QVariantMap& stored) {
        // A query association has no link field, so only master-detail levels retarget.
        if (conditionField_.isEmpty())
            level2_->retarget(stored);
    });
    // A level 2 row just stored becomes the link for level 3's next write.
    connect(level2_, &LevelGrid::rowStored, this, [this](const QVariantMap& stored) { level3_->retarget(stored); });
    // A new master record starts with no lines: the grids follow it, not the record
    // shown before.
    connect(&editor_, &RecordEditor::newRecordStarted, this, [this] { mainMoved(); });
    for (LevelGrid* g : {level2_, level3_})
        connect(g, &LevelGrid::editingChanged, this, [this] { Q_EMIT levelsEditingChanged(levelsEditing()); });
    connect(&editor_, &RecordEditor::countChanged, this, [this] {
        // Reports the duplicates the main table's duplicate check collected on this write.
        showDuplicates(main_);
        // A write or delete may leave the grid on the same row index with another record
        // in it (the next order after a delete): the grids follow the record, not the row.
        if (editor_.state() == RecordEditor::State::Browse)
            mainMoved();
    });
    setPage(page);
    if (QTableView* grid = form_.DBGrid1())
        connect(grid, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
            // In the entry system, clicking a "结果型" column of the main grid recomputes the main
            // formulas.
            if (form_.mode() == WorkMode::Entry && form_.fields().cTypes.value(index.column()) == QStringLiteral("结果型"))
                recomputeMain();
        });
}

void RelationView::setPage(RecordPage& page)
{
    // The same page is skipped so boxFocused is never connected twice.
    if (page_ == &page)
        return;
    if (page_)
        disconnect(page_, nullptr, this, nullptr);
    page_ = &page;
    connect(page_, &RecordPage::boxFocused, this, [this](int field) {
        if (form_.mode() == WorkMode::Entry && form_.fields().cTypes.value(field) == QStringLiteral("结果型"))
            recomputeMain();
    });
}

RelationView::~RelationView()
{
    clearButtons();
    detachPanel();
    delete panel_;
}

void RelationView::detachPanel()
{
    // Undoes placePanel: tab 0 gets the page alone again, and the panel is unparented so deleting
    // the splitter or a tab does not delete the grids.
    if (!panel_)
        return;
    QTabWidget* tabs = form_.pageControl();
    if (firstTab_) {
        // Tab 0 holds the page alone again.
        const int current = tabs->currentIndex();
        const QString caption = tabs->tabText(0);
        QWidget* pageWidget = firstTab_->widget(0);
        // Signals are blocked so removing and reinserting tab 0 does not fire currentChanged and
        // start a rebuild.
        const bool signals_ = tabs->blockSignals(true);
        tabs->removeTab(0);
        if (pageWidget) {
            // Drops the minimum height placePanel gave the page.
            pageWidget->setMinimumHeight(0);
            pageWidget->setParent(nullptr);
            tabs->insertTab(0, pageWidget, caption);
        }
        // current is -1 when no tab was current; the first tab is chosen then.
        tabs->setCurrentIndex(std::max(0, current));
        tabs->blockSignals(signals_);
        // The panel leaves the splitter before the splitter is deleted, so the grids survive it.
        panel_->setParent(nullptr);
        delete firstTab_;
    }
    panel_->hide();
    panel_->setParent(nullptr);
}

void RelationView::placePanel(int tab)
{
    QTabWidget* tabs = form_.pageControl();
    if (tab == 0) {
        // The page above, the related grids below it.
        const QString caption = tabs->tabText(0);
        QWidget* pageWidget = tabs->widget(0);
        const QSize room = pageWidget->size();
        const bool signals_ = tabs->blockSignals(true);
        tabs->removeTab(0);
        firstTab_ = new QSplitter(Qt::Vertical);
        firstTab_->setObjectName(QStringLiteral("MasterDetailSplitter"));
        firstTab_->addWidget(pageWidget);
        firstTab_->addWidget(panel_);
        // The tab widget hid the page when another tab was current; the splitter keeps a
        // hidden widget hidden and gives it no room.
        pageWidget->show();
        firstTab_->setChildrenCollapsible(false);
        // The page as high as its boxes need, at most two thirds of the tab; the grids
        // take the rest and every later change of the window's height.
        const int pageHeight = std::min(page_->preferredHeight(room.width()), room.height() * 2 / 3);
        pageWidget->setMinimumHeight(std::min(pageHeight, MinimumPageHeight));
        firstTab_->setStretchFactor(0, 0);
        firstTab_->setStretchFactor(1, 1);
        // max(..., 1) keeps the grids a non-zero share even when the page takes the whole height.
        firstTab_->setSizes({pageHeight, std::max(room.height() - pageHeight, 1)});
        tabs->insertTab(0, firstTab_, caption);
        tabs->setCurrentIndex(0);
        tabs->blockSignals(signals_);
    } else if (QWidget* host = tabs->widget(tab)) {
        // Another tab hosts the panel alone; a layout is made when the tab has none.
        if (!host->layout())
            new QVBoxLayout(host);
        host->layout()->setContentsMargins(0, 0, 0, 0);
        host->layout()->addWidget(panel_);
    }
    panel_->show();
    // Level 3 takes half the panel.
    if (level3_->isVisible())
        panel_->setSizes({1, 1});
}

void RelationView::rebuild()
{
    // Everything is reset first, so a table that cannot be set up leaves the view closed rather
    // than holding the last table's levels.
    rebuilding_ = true;
    detachPanel();
    level2_->close();
    level3_->close();
    main_ = LevelRules();
    target_ = 1;
    conditionField_.clear();
    editor_.setRules(nullptr);
    editor_.setUncopiedFields({});
    editor_.setBeforeLeave({});
    editor_.setDependentCount({});
    const QString table = form_.currentTable();
    // With no open record, table or mode, the panel stays detached and both levels closed.
    if (!editor_.isOpen() || table.isEmpty() || form_.mode() == WorkMode::None) {
        rebuilding_ = false;
        return;
    }
    Database& db = form_.database();
    const ConfigFile ini = Folders::dataIni();
    // runShowingErrors shows a failure and rebuild carries on with what was loaded.
    runShowingErrors([&] {
        Indexes::ensureForTable(db, ini, form_.currentSystem(), table);
        // Lines opened on their own still sum into their master, single and bulk writes alike.
        main_ = loadWriteRules(db, ini, form_.currentSystem(), form_.fields(), table);
    });
    editor_.setRules(&main_);
    // A copied order has no lines yet: its totals start empty, not as the original's.
    QStringList totals;
    // Collects the total field of every summation pair of every detail table; a copied record
    // leaves these out.
    runShowingErrors([&] {
        const Relations rel(ini.path());
        for (const QString& detail : rel.detailTables(form_.currentSystem(), table))
            for (const SummationPair& p : rel.summationPairs(form_.currentSystem(), table, detail))
                totals << p.totalField;
    });
    editor_.setUncopiedFields(totals);
    // Before the editor leaves a record, the levels' new rows are written; false keeps it on the
    // record.
    editor_.setBeforeLeave([this] { return writePendingRows(); });
    // The rows the main record's cascade would reach, for the editor; 0 with no cascade or when
    // counting fails.
    editor_.setDependentCount([this](const QVariantMap& row) {
        qint64 n = 0;
        if (main_.cascade)
            runShowingErrors([&] { n = main_.cascade->count(form_.database(), row); });
        return n;
    });
    // The related table is the current tab's caption; the tab named as the main table shows the
    // main table alone.
    const QString related = form_.pageControl()->tabText(form_.pageControl()->currentIndex());
    if (form_.tableKind() == TableKind::MasterDetail && related != table)
        runShowingErrors([&] { openMasterDetail(related); });
    else if (form_.tableKind() == TableKind::QueryAssociation && related != table)
        runShowingErrors([&] { openQueryAssociation(related); });
    placeButtons();
    rebuilding_ = false;
}

QString RelationView::tableOf(int level) const
{
    // Level 1 has no grid and stands for the main table.
    if (LevelGrid* g = grid(level))
        return g->table();
    return form_.currentTable();
}

void RelationView::clearButtons()
{
    // The filter on the box is removed before the button goes; QPointer skips buttons already
    // deleted with their box.
    for (const QPointer<QToolButton>& b : pageButtons_) {
        if (b && b->parentWidget())
            b->parentWidget()->removeEventFilter(this);
        delete b.data();
    }
    pageButtons_.clear();
}

QToolButton* RelationView::pageButton(const QString& field) const
{
    for (const QPointer<QToolButton>& b : pageButtons_)
        if (b && b->property("field").toString() == field)
            return b;
    return nullptr;
}

void RelationView::placeButton(QToolButton* b)
{
    // At the box's right end, inside its frame, as the page's own file buttons.
    const QWidget* box = b->parentWidget();
    // Example: a box 100 wide and 24 high gets a 20-pixel button at x 78, y 2; boxes lower than 12
    // get 8 pixels.
    const int side = std::max(box->height() - 4, 8);
    b->setGeometry(box->width() - side - 2, 2, side, side);
}

bool RelationView::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize)
        for (const QPointer<QToolButton>& b : pageButtons_)
            if (b && b->parent() == watched)
                placeButton(b);
    return QObject::eventFilter(watched, event);
}

void RelationView::placeButtons()
{
    // Old buttons and cited columns go first; only the entry system gets new ones.
    clearButtons();
    for (LevelGrid* g : {level2_, level3_})
        g->setCitedColumns({});
    if (form_.mode() != WorkMode::Entry)
        return;
    const Relations rel(Folders::dataIniPath());
    const QString system = form_.currentSystem();
    const auto addButton = [this](const QString& field, auto slot) {
        QWidget* box = page_->box(form_.fields().indexOf(field));
        if (!box)
            return;
        auto* b = new QToolButton(box);
        b->setObjectName(QStringLiteral("PageButton_") + field);
        b->setProperty("field", field);
        b->setText(QStringLiteral("…"));
        placeButton(b);
        b->show();
        // The page lays its boxes out again on every resize and mode change.
        box->installEventFilter(this);
        connect(b, &QToolButton::clicked, this, slot);
        pageButtons_ << b;
    };
    for (const CitedField& c : rel.citedFields(system, form_.currentTable()))
        addButton(c.subjectField, [this, field = c.subjectField] { openCitation(1, field); });
    if (!conditionField_.isEmpty())
        addButton(conditionField_, [this] { editCondition(); });
    for (LevelGrid* g : {level2_, level3_}) {
        // A read-only or closed level gets no cited columns.
        if (!g->isOpen() || g->setup().readOnly)
            continue;
        QList<int> columns;
        for (const CitedField& c : rel.citedFields(system, g->table()))
            if (const int i = g->fields().indexOf(c.subjectField); i >= 0)
                columns << i;
        g->setCitedColumns(columns);
        // The old handler is cut before connecting, so repeated rebuilds do not open one dialog
        // per rebuild.
        disconnect(g, &LevelGrid::citationRequested, this, nullptr);
        connect(g, &LevelGrid::citationRequested, this, [this, g](int column) {
            openCitation(g->level(), g->fields().names.value(column));
        });
    }
}

SelectDataDialog* RelationView::openCitation(int level, const QString& field)
{
    const Relations rel(Folders::dataIniPath());
    const QString system = form_.currentSystem();
    const QString table = tableOf(level);
    QString source;
    // The cited field's object table is the source; with several entries for one field the last
    // wins, with none nothing opens.
    for (const CitedField& c : rel.citedFields(system, table))
        if (c.subjectField == field)
            source = c.objectTable;
    if (source.isEmpty())
        return nullptr;
    SelectDataDialog* dialog = nullptr;
    // Building the dialog can fail (e.g. the source cannot be read); the error is shown and
    // nullptr returned.
    if (!runShowingErrors([&] { dialog = new SelectDataDialog(form_.database(), system, source, form_.mode() == WorkMode::Entry, &form_); }))
        return nullptr;
    // The dialog deletes itself on close, so the returned pointer lasts only as long as it is
    // open.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const QList<MatchedField> matches = rel.citationMatches(system, table, source);
    connect(dialog, &SelectDataDialog::chosen, this, [this, level, matches](const QVariantMap& row) {
        // The chosen row's values, renamed to this table's fields by the citation matches.
        const QVariantMap values = LevelLink::citedValues(matches, row);
        if (LevelGrid* g = grid(level)) {
            g->applyValues(values);
            return;
        }
        // The main record goes into edit mode and takes the values; "写入" stores them.
        editor_.edit();
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            page_->setValue(form_.fields().indexOf(it.key()), it.value());
    });
    dialog->open();
    return dialog;
}

void RelationView::openMasterDetail(const QString& related)
{
    Database& db = form_.database();
    const ConfigFile ini = Folders::dataIni();
    const QString system = form_.currentSystem();
    const QString master = form_.currentTable();
    const Relations rel(ini.path());
    const auto link = rel.linkFields(system, master, related);
    if (!link)
        return;
    const bool entry = form_.mode() == WorkMode::Entry;
    const TableFields fields2 = loadTableFields(db, Folders::programIni(), related).fields;
    LevelGrid::Setup s2;
    // Level 2 writes through the main table's store and hooks, so its summations reach the master.
    s2.rules = loadLevelRules(db, ini, system, fields2, related, 2, LevelAbove{main_.store, main_.hooks});
    s2.fields = fields2;
    s2.upperTable = master;
    s2.upperLinkField = link->masterField;
    s2.linkField = link->detailField;
    s2.copied = rel.copiedFields(system, related);
    s2.order = entry ? QString() : sortTextOf(db, ini, related, fields2);
    s2.entry = entry;
    level2_->open(s2);

    const QStringList thirds = rel.detailTables(system, related);
    // Only the last detail table of the related table becomes level 3; without a link level 3
    // stays hidden.
    const auto link3 = thirds.isEmpty() ? std::nullopt : rel.linkFields(system, related, thirds.last());
    level3_->setVisible(bool(link3));
    if (link3) {
        const QString third = thirds.last();
        const TableFields fields3 = loadTableFields(db, Folders::programIni(), third).fields;
        LevelGrid::Setup s3;
        s3.rules = loadLevelRules(db, ini, system, fields3, third, 3, LevelAbove{s2.rules.store, s2.rules.hooks});
        s3.fields = fields3;
        s3.upperTable = related;
        s3.upperLinkField = link3->masterField;
        s3.linkField = link3->detailField;
        s3.copied = rel.copiedFields(system, third);
        s3.order = entry ? QString() : sortTextOf(db, ini, third, fields3);
        s3.entry = entry;
        level3_->open(s3);
    }
    // Placed in the current tab, then both levels fill from the current main record.
    placePanel(form_.pageControl()->currentIndex());
    mainMoved();
}

void RelationView::openQueryAssociation(const QString& related)
{
    Database& db = form_.database();
    const Relations rel(Folders::dataIniPath());
    // The last association whose query table matches the tab gives the condition field; with none
    // the panel stays away.
    for (const QueryAssociation& a : rel.queryAssociations(form_.currentTable()))
        if (a.queryTable == related)
            conditionField_ = a.conditionField;
    if (conditionField_.isEmpty())
        return;
    LevelGrid::Setup s;
    // A read-only level needs only the table name in its rules.
    s.rules.table = related;
    s.fields = loadTableFields(db, Folders::programIni(), related).fields;
    s.readOnly = true;
    level2_->open(s);
    level3_->hide();
    placePanel(form_.pageControl()->currentIndex());
    mainMoved();
}

QVariantMap RelationView::mainValues() const
{
    QVariantMap out;
    // A stored record as stored: the page may still show what was there before the rows
    // were read again (a deleted order, a number the write confirmed otherwise).
    if (editor_.state() == RecordEditor::State::Browse && form_.currentRow() >= 0) {
        const QSqlRecord r = form_.currentRecord();
        for (int i = 0; i < r.count(); ++i)
            out.insert(r.fieldName(i), r.value(i));
        if (!out.isEmpty())
            return out;
    }
    // The page holds the record being edited, a new one included.
    const QVariantList values = page_->values();
    const QStringList& names = form_.fields().names;
    for (int i = 0; i < names.size() && i < values.size(); ++i)
        out.insert(names.at(i), values.at(i));
    // Neither source gave values (e.g. the page has none): the current record is read whatever the
    // state.
    if (out.isEmpty()) {
        const QSqlRecord r = form_.currentRecord();
        for (int i = 0; i < r.count(); ++i)
            out.insert(r.fieldName(i), r.value(i));
    }
    return out;
}

void RelationView::mainMoved()
{
    if (!level2_->isOpen())
        return;
    const QVariantMap main = mainValues();
    if (!conditionField_.isEmpty()) {
        // Query association: an empty or refused condition shows no rows.
        QString condition = QueryAssociationView::nothing();
        QString order;
        runShowingErrors([&] {
            if (const auto f = QueryAssociationView::filter(form_.database(), level2_->table(),
                                                            main.value(conditionField_).toString(),
                                                            associationOrder_.value(level2_->table()))) {
                condition = f->condition;
                order = f->order;
            }
        });
        runShowingErrors([&] { level2_->showFilter(condition, order); });
        return;
    }
    runShowingErrors([&] { level2_->follow(main); });
    level2Moved();
}

void RelationView::level2Moved()
{
    // While level 2 stores a new row its rows move, so level 3 does not follow the row current
    // meanwhile.
    if (level3_->isOpen() && !level2_->isPosting())
        runShowingErrors([&] { level3_->follow(level2_->currentValues()); });
}

bool RelationView::postMain()
{
    // A record with nothing to post counts as written.
    return !editor_.canPost() || editor_.post();
}

bool RelationView::writePendingRows()
{
    // A query association holds no new rows.
    if (!conditionField_.isEmpty())
        return true;
    // Level 3's row first: its upper writer stores the main record and level 2's row before it;
    // level 2 then writes only if its row is still pending.
    if (level3_->isOpen() && level3_->hasPending() && !level3_->post())
        return false;
    return !(level2_->isOpen() && level2_->hasPending()) || level2_->post();
}

bool RelationView::levelsEditing() const
{
    return (level2_->isOpen() && level2_->isEditing()) || (level3_->isOpen() && level3_->isEditing());
}

void RelationView::levelWritten(int level)
{
    // Summations changed the rows above: show them again where they are.
    if (level == 3)
        level2_->reread();
    if (TableWindowModel* m = form_.dataModel()) {
        const int row = form_.currentRow();
        // The main rows are read again for their sums; in browse mode the same row index stays
        // current.
        runShowingErrors([&] { m->invalidate(); });
        if (editor_.state() == RecordEditor::State::Browse)
            editor_.setCurrentRow(row);
    }
}

void RelationView::showDuplicates(LevelRules& rules)
{
    if (!rules.duplicates)
        return;
    // Each field the duplicate check reports gets its own message.
    for (const QString& field : rules.duplicates->take())
        Messenger::current().info(DuplicateCheck::message(field), DuplicateCheck::caption());
}

bool RelationView::runOnTarget(Command c, const QList<int>& selectedRows)
{
    // False means the command is not for a level (not entry, no level, query association, or the
    // main table targeted) and the caller runs it on the main table.
    if (form_.mode() != WorkMode::Entry || !level2_->isOpen() || !conditionField_.isEmpty())
        return false;
    if (c == Command::Post) {
        // Level 2, then level 3; the main table is the caller's.
        level2_->post();
        if (level3_->isOpen())
            level3_->post();
        // False so the caller also writes the main record.
        return false;
    }
    LevelGrid* g = target_ == 2 ? level2_ : target_ == 3 ? level3_ : nullptr;
    if (!g || !g->isOpen())
        return false;
    switch (c) {
    case Command::Append: g->append(); break;
    case Command::Insert: g->insert(); break;
    case Command::Edit: g->edit(); break;
    // Rows passed in take precedence over the grid's own selection.
    case Command::Delete: g->remove(selectedRows.isEmpty() ? g->selectedRows() : selectedRows); break;
    case Command::Picture: g->pictureCommand(&form_); break;
    case Command::DeletePicture: g->deletePicture(); break;
    case Command::MultiSelect:
        if (QAction* a = form_.menus().action(QStringLiteral("编辑/选择多行"))) {
            // The menu item shows the level's new multi-select state.
            a->setCheckable(true);
            a->setChecked(g->toggleMultiSelect());
        }
        break;
    case Command::Post: break;
    }
    return true;
}

bool RelationView::editCondition()
{
    if (conditionField_.isEmpty() || form_.mode() != WorkMode::Entry)
        return false;
    const int field = form_.fields().indexOf(conditionField_);
    if (field < 0)
        return false;
    const QString current = mainValues().value(conditionField_).toString();
    // An injected condition editor, when set, replaces the advanced query dialog.
    const std::optional<QueryRequest> chosen = conditionEditor_ ? conditionEditor_(&form_, level2_->table(), current)
                                                                : advancedCondition(level2_->table());
    if (!chosen)
        return false;
    // A condition or order that is not one fragment is refused before it is stored.
    if (!runShowingErrors([&] { QueryAssociationView::filter(form_.database(), level2_->table(), chosen->condition, chosen->order); }))
        return false;
    editor_.edit();
    page_->setValue(field, chosen->condition);
    // The condition is stored in the main record; if that write fails the order is not kept and
    // the grid is not refreshed.
    if (!editor_.post())
        return false;
    // The order is kept for this opening only; the record stores the condition.
    associationOrder_.insert(level2_->table(), chosen->order);
    mainMoved();
    return true;
}

std::optional<QueryRequest> RelationView::advancedCondition(const QString& table)
{
    Database& db = form_.database();
    std::optional<QueryContext> context;
    // The table's fields and query context; a failure to load them gives no condition.
    if (!runShowingErrors([&] {
            const TableFields fields = loadTableFields(db, Folders::programIni(), table).fields;
            context.emplace(QueryContext{db, QueryFields::ofTable(db.dialect(), table, fields), table, Folders::programIniPath()});
        }))
        return std::nullopt;
    return TQueryField::run(*context, &form_);
}

bool RelationView::recomputeMain()
{
    if (main_.formulas.isEmpty() || form_.mode() != WorkMode::Entry)
        return false;
    // The main record is written first, so the formulas work on stored values.
    if (editor_.canPost() && !editor_.post())
        return false;
    TableWindowModel* model = form_.dataModel();
    const int row = form_.currentRow();
    if (!model || row < 0)
        return false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ok = runShowingErrors([&] {
        // The formulas run on the current row's key, through the main table's store and hooks.
        Formulas::recompute(form_.database(), *main_.store, main_.formulas, RowKey{model->rowKeyCondition(), model->rowKey(row), {}},
                            main_.hooks.get());
    });
    // The rows are read again and the row restored even when the formulas failed, and the wait
    // cursor is restored after.
    runShowingErrors([&] { model->invalidate(); });
    editor_.setCurrentRow(row);
    QApplication::restoreOverrideCursor();
    return ok;
}

} // namespace kesto
