/*
 * Ties the main window's record page, record editor, in-place grid editing, related levels and
 * live grid reading into one whole, created by the constructor in a fixed order. The window's
 * signals drive it: a table opening chooses and builds the standard or custom page and opens the
 * editor on the data model, a mode change passes the entry flag on, and row changes keep the grid
 * and the editor on the same record. Menu commands are connected here, and most of them first
 * offer themselves to the related levels before the main editor runs them. Layout commands copy
 * the page's layout variables into the window's settings, as does the window's closing.
 */
#include "runtime/editing/MainFormEditing.h"

#include "core/SourceText.h"
#include "controls/Messenger.h"
#include "core/Error.h"
#include "core/config/Folders.h"
#include "core/editing/DropDownChoices.h"
#include "core/grid/TableWindowModel.h"
#include "runtime/editing/DropDownOptionsDialog.h"
#include "runtime/editing/GridCellEditing.h"
#include "runtime/editing/LiveGrids.h"
#include "runtime/editing/RecordEditor.h"
#include "runtime/editing/RecordWindow.h"
#include "runtime/editing/StandardPage.h"
#include "runtime/forms/CustomPage.h"
#include "runtime/forms/CustomScreens.h"
#include "runtime/forms/TUserCustForm.h"
#include "runtime/relations/RelationView.h"
#include "runtime/shell/MainMenus.h"
#include "runtime/shell/TMainForm.h"

#include <QAbstractItemView>
#include <QAction>
#include <QColorDialog>
#include <QEvent>
#include <QItemSelectionModel>
#include <QLabel>
#include <QTableView>

namespace kesto {
MainFormEditing::MainFormEditing(TMainForm& form) : QObject(&form), form_(form)
{
    // The standard page exists from the start and is the current page until choosePage() shows a
    // custom screen.
    page_ = new StandardPage;
    page_->setObjectName(QStringLiteral("ScrollBox1"));
    form_.setPageWidget(page_);
    current_ = page_;
    editor_ = new RecordEditor(form_.database(), this);

    connect(&form_, &TMainForm::tableOpened, this, &MainFormEditing::tableOpened);
    connect(&form_, &TMainForm::modeChanged, this, &MainFormEditing::modeChanged);
    // A record that cannot be written keeps the grid on it.
    connect(&form_, &TMainForm::currentRecordChanged, this, [this](int row) {
        // When the editor refuses to leave its row, for example because the record cannot be
        // written, the grid is moved back to the editor's row. When it accepts and no table is
        // open, a multi-table join shown on the standard page shows the new row read-only.
        if (!editor_->setCurrentRow(row))
            followRow(editor_->currentRow());
        else if (!editor_->isOpen() && form_.multiTable() && page_->fields().names == form_.fields().names)
            showJoinRow(row);
    });
    // The query system reads through a model of its own.
    connect(&form_, &TMainForm::dataModelChanged, this, [this](TableWindowModel* model) {
        // During a table opening the page is rebuilt by tableOpened() afterwards. Until
        // then the editor lets go of the old model, which is deleted next: an opening
        // that fails, or none at all (back from the platform), leaves it closed.
        if (!model || form_.currentTable().isEmpty() || pageFields().names != form_.fields().names) {
            // Only an open editor is closed, and modeChanged() then turns cell editing off, since
            // that follows editor_->isOpen().
            if (editor_->isOpen()) {
                editor_->close();
                modeChanged();
            }
            return;
        }
        // The same opening as tableOpened() performs, on the new model and the current page,
        // without rebuilding the page.
        editor_->open(form_.currentTable(), form_.fields(), model, current_, form_.autoNumber());
        modeChanged();
        editor_->setCurrentRow(form_.currentRow());
    });
    connect(&form_, &TMainForm::viewsArranged, page_, &StandardPage::layoutPage);
    connect(editor_, &RecordEditor::currentRowChanged, this, &MainFormEditing::followRow);
    connect(editor_, &RecordEditor::countChanged, this,
            [this](qint64, const QString& text) { showCount(text); });
    connect(editor_, &RecordEditor::stateChanged, this, &MainFormEditing::updateWriteCommands);
    // connectGrid() must run before LiveGrids is made below, which takes cells_ as it is then;
    // with no grid, cells_ stays unset and LiveGrids only checks its editor when it is there.
    connectMenus();
    connectGrid();
    // The window writes its settings when it closes: the page's layout (its panel width
    // changes with every layout) goes into them first.
    form_.installEventFilter(this);
    // After the page and the editor: it hears of each opening once they have theirs.
    relations_ = new RelationView(form_, *editor_, *page_);
    // "写入" follows whichever level holds an edit.
    connect(relations_, &RelationView::levelsEditingChanged, this, &MainFormEditing::updateWriteCommands);
    // Other users' changes come into the grids of the view.
    live_ = new LiveGrids(form_, *editor_, *relations_, cells_);
}

void MainFormEditing::updateWriteCommands()
{
    // The picture command follows the main editor alone, while the two write commands also follow
    // any level that holds an edit.
    const bool main = editor_->state() != RecordEditor::State::Browse;
    const bool editing = main || (relations_ && relations_->levelsEditing());
    for (const char* p : {"编辑/写入", "tool/写入"})
        if (QAction* a = form_.menus().action(s(p)))
            a->setEnabled(editing);
    if (QAction* a = form_.menus().action(s("tool/图片")))
        a->setEnabled(main && form_.fields().pictureField >= 0);
}

bool MainFormEditing::eventFilter(QObject* watched, QEvent* event)
{
    // A page never built holds no settings of the window's.
    if (watched == &form_ && event->type() == QEvent::Close && page_->fieldCount() > 0)
        storeSettings();
    return QObject::eventFilter(watched, event);
}

void MainFormEditing::connectGrid()
{
    QTableView* grid = form_.DBGrid1();
    if (!grid)
        return;
    // A double-click opens the record window; GridCellEditing leaves double-clicks to the grid and
    // edits on F2, on typing, or on a single click on the current cell.
    connect(grid, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& index) { openRecordWindow(index.row()); });
    cells_ = new GridCellEditing(grid, this);
    cells_->setChoicesProvider([this](int field) { return choicesOf(field); });
    connect(cells_, &GridCellEditing::cellEdited, this, [this](int row, int field, const QVariant& value) {
        // The value arrives queued, after the cell editor has closed, so any refusal the editor
        // shows meets no open editor.
        editor_->writeCell(row, field, value);
    });
    // The page shows the grid's current row: its viewers hold that row's memo or picture.
    connect(cells_, &GridCellEditing::enlargeRequested, this, [this](int row, int field) {
        // Enlarging goes through the page's viewer, so the row is made current first; if the
        // editor refuses the row, nothing opens.
        if (editor_->setCurrentRow(row))
            current_->openEnlarged(field);
    });
}

QStringList MainFormEditing::choicesOf(int field) const
{
    // Read from the dictionary each time, as the page does.
    const TableFields& f = form_.fields();
    try {
        // The dictionary read is tried on each call, so the choices follow changes made in the
        // dropdown options dialog.
        return DropDownChoices::read(form_.database(), form_.currentTable(), f.names.value(field));
    } catch (const Error&) {
        // The fallback is the field's own choices text: "A\r\nB" becomes "A\nB" and then the list
        // A, B; an empty text gives an empty list, not one empty entry.
        QString text = f.choices.value(field);
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
    }
}

void MainFormEditing::tableOpened()
{
    TableWindowModel* model = form_.dataModel();
    // setFields() closes any open cell editor before the delegate learns the new fields.
    if (cells_)
        cells_->setFields(form_.fields());
    // Without a table name there is nothing to write to, so the editor closes, and only a
    // multi-table query still gets a page.
    if (!model || form_.currentTable().isEmpty()) {
        editor_->close();
        if (model && form_.multiTable()) {
            // A multi-table query: the page shows the join's columns, read only (no table
            // to write to).
            showPage(page_);
            form_.setCustomScreen(false);
            page_->build(form_.fields(), form_.settings());
            page_->setFixedColumns(false);
            showJoinRow(form_.currentRow());
        }
        modeChanged();
        return;
    }
    // The page must be chosen before the editor opens, because the editor is bound to current_.
    choosePage();
    editor_->open(form_.currentTable(), form_.fields(), model, current_, form_.autoNumber());
    // Runs after open(), because cell editing is enabled only while the editor is open.
    modeChanged();
    editor_->setCurrentRow(form_.currentRow());
}

const TableFields& MainFormEditing::pageFields() const
{
    // The custom page answers only while it is shown; otherwise the standard page's fields are
    // compared with the window's.
    if (current_ == customPage_ && customPage_)
        return customPage_->fields();
    return page_->fields();
}

void MainFormEditing::showPage(RecordPage* page)
{
    if (page != current_) {
        // The page widget is swapped only on a real change, but the related levels are told about
        // the page on every call.
        form_.setPageWidget(page, true);
        current_ = page;
    }
    relations_->setPage(*page);
}

void MainFormEditing::choosePage()
{
    const bool masterDetail = form_.tableKind() == TableKind::MasterDetail;
    std::optional<form::FormTemplate> screen;
    try {
        screen = CustomScreens::screenFor(Folders::dataIni(), Folders::programFolder(), form_.currentTable(),
                                          masterDetail);
    } catch (const CustomScreens::ScreenTooLarge& e) {
        // A screen too large to show is reported, and the standard page is used instead; other
        // read errors fall back silently.
        Messenger::current().warning(e.message(), QStringLiteral("警告   "));
    } catch (const Error&) {
        // Settings that cannot be read give the standard page.
    }
    if (screen) {
        // One custom page is made lazily and then rebuilt for each table that has a screen.
        if (!customPage_) {
            customPage_ = new CustomPage;
            customPage_->setObjectName(QStringLiteral("CustomScreen"));
        }
        showPage(customPage_);
        customPage_->build(*screen, form_.fields(), form_.settings().edit3D);
    } else {
        showPage(page_);
        page_->build(form_.fields(), form_.settings());
        // Fixed columns apply only to master-detail tables; the join view at 661 turns them off.
        page_->setFixedColumns(masterDetail);
    }
    form_.setCustomScreen(screen.has_value());
}

void MainFormEditing::showJoinRow(int row)
{
    const TableWindowModel* model = form_.dataModel();
    // A row outside the model, such as -1 on an empty result, clears the page instead of reading
    // values.
    if (model && row >= 0 && row < model->rowCount())
        page_->showRecord(model->values(row));
    else
        page_->clearRecord();
}

void MainFormEditing::modeChanged()
{
    const bool entry = form_.mode() == WorkMode::Entry;
    page_->setEntryMode(entry);
    if (customPage_)
        customPage_->setEntryMode(entry);
    editor_->setEntryMode(entry);
    // The query system's grid is read only.
    if (cells_)
        cells_->setEntryMode(entry && editor_->isOpen());
}

void MainFormEditing::setFormColor(WinColor color)
{
    form_.setFormColor(color);
    // The page keeps the system colour as such, so that it follows the platform's look.
    if (color == WinColor{WinColor::ButtonFace})
        page_->defaultFormColorCommand();
    else
        page_->setFormColor(color.toQColor());
}

void MainFormEditing::defaultFormColor()
{
    setFormColor(WinColor{WinColor::ButtonFace});
}

bool MainFormEditing::customFormColor()
{
    const QColor current = form_.settings().formColor.toQColor();
    // chooseColor_, when set, replaces the colour dialog; a cancelled choice gives an invalid
    // colour and leaves everything as it was.
    const QColor c = chooseColor_ ? chooseColor_(current) : QColorDialog::getColor(current, &form_);
    if (!c.isValid())
        return false;
    setFormColor(WinColor::fromQColor(c));
    return true;
}

void MainFormEditing::storeSettings()
{
    // Only the layout variables: the rest of the window's settings stay its own.
    const DataSettings& p = page_->settings();
    DataSettings& w = form_.settings();
    // Copies field by field, so a new layout variable on the page reaches the window's settings
    // only when it is added here.
    w.leftMargin = p.leftMargin;
    w.topMargin = p.topMargin;
    w.rowInterval = p.rowInterval;
    w.labelWidth = p.labelWidth;
    w.editWidth = p.editWidth;
    w.labelEditInte = p.labelEditInte;
    w.fixColCount = p.fixColCount;
    w.colInterval = p.colInterval;
    w.panelWidth = p.panelWidth;
    w.editColor = p.editColor;
    w.edit3D = p.edit3D;
}

void MainFormEditing::showCount(const QString& text)
{
    // The count goes to the child label named Panel1; without that label it is dropped.
    if (auto* panel = form_.findChild<QLabel*>(QStringLiteral("Panel1")))
        panel->setText(text);
}

void MainFormEditing::followRow(int row)
{
    QTableView* grid = form_.DBGrid1();
    if (!grid || !grid->model())
        return;
    // A negative row means no record, so the grid keeps no selection.
    if (row < 0) {
        grid->clearSelection();
        return;
    }
    // The grid keeps its current column; with no current index, whose column is -1, it goes to
    // column 0.
    grid->setCurrentIndex(grid->model()->index(row, std::max(0, grid->currentIndex().column())));
}

void MainFormEditing::openRecordWindow(int row)
{
    TableWindowModel* model = form_.dataModel();
    if (!model || form_.currentTable().isEmpty() || row < 0)
        return;
    // Without a grid the column is -1, whose type name is empty, so the record window opens.
    const int column = form_.DBGrid1() ? form_.DBGrid1()->currentIndex().column() : -1;
    if (form_.fields().typeNames.value(column) == QLatin1String("ftBlob")) {
        // A blob cell opens its file command instead of the record window.
        editor_->fileCommand(column, &form_);
        return;
    }
    RecordWindow w(form_.database(), form_.currentTable(), form_.fields(), model, row,
                   form_.mode() == WorkMode::Entry, &form_);
    connect(&w, &RecordWindow::currentRowChanged, this, &MainFormEditing::followRow);
    // Modal: row moves made inside the window reach the grid through followRow() while it is open.
    w.exec();
}

void MainFormEditing::newRecord(bool (RecordEditor::*command)())
{
    QAction* pageView = form_.menus().action(s("视图/页面视图"));
    TableWindowModel* model = form_.dataModel();
    // With the page view shown, or outside a writable entry session, the command runs on the main
    // editor directly.
    if ((pageView && pageView->isChecked()) || !model || !editor_->isOpen() || form_.mode() != WorkMode::Entry) {
        (editor_->*command)();
        return;
    }
    // The grid shows stored rows only: without the page, the new record is entered in
    // the record window.
    if (!editor_->finishEditing())
        return;
    RecordWindow w(form_.database(), form_.currentTable(), form_.fields(), model, form_.currentRow(), true, &form_,
                   form_.autoNumber());
    w.setObjectName(QStringLiteral("newRecordWindow"));
    connect(&w, &RecordWindow::currentRowChanged, this, &MainFormEditing::followRow);
    // The window is shown only when its own editor accepted the command, such as append, insert or
    // copy.
    if ((w.editor()->*command)())
        w.exec();
}

void MainFormEditing::dropDownOptions()
{
    // The tables offered are the entries of the data settings section named after the current
    // system followed by "Table".
    const QStringList tables = Folders::dataIni().readSection(form_.currentSystem() + QStringLiteral("Table"));
    DropDownOptionsDialog d(form_.database(), tables, &form_);
    d.exec();
}

void MainFormEditing::connectMenus()
{
    MainMenus& m = form_.menus();
    // Actions missing from the menus are skipped; `on` captures the menus by reference, so only
    // the slots it connects outlive this call.
    const auto on = [&](const char* path, auto slot) {
        if (QAction* a = m.action(s(path)))
            connect(a, &QAction::triggered, this, slot);
    };
    // The same four commands are connected under both the edit menu and the toolbar prefix.
    for (const char* prefix : {"编辑/", "tool/"}) {
        const QString p = s(prefix);
        // In a master-detail view the command goes to the level that had the focus.
        on((p + s("增加")).toUtf8().constData(), [this] {
            // runOnTarget() returns true when a related level took the command, which then does
            // not reach the main editor.
            if (!relations_->runOnTarget(RelationView::Command::Append))
                newRecord(&RecordEditor::append);
        });
        on((p + s("修改")).toUtf8().constData(), [this] {
            if (!relations_->runOnTarget(RelationView::Command::Edit))
                editor_->edit();
        });
        on((p + s("写入")).toUtf8().constData(), [this] {
            if (!relations_->runOnTarget(RelationView::Command::Post))
                editor_->post();
        });
        on((p + s("删除")).toUtf8().constData(), [this] {
            if (relations_->runOnTarget(RelationView::Command::Delete))
                return;
            QList<int> rows;
            // Grid rows are collected only in multi-select mode; otherwise the editor gets an
            // empty list.
            if (editor_->multiSelect() && form_.DBGrid1() && form_.DBGrid1()->selectionModel())
                for (const QModelIndex& i : form_.DBGrid1()->selectionModel()->selectedRows())
                    rows << i.row();
            editor_->setSelectedRows(rows);
            editor_->remove();
        });
    }
    on("tool/插入", [this] {
        if (!relations_->runOnTarget(RelationView::Command::Insert))
            newRecord(&RecordEditor::insert);
    });
    for (const char* path : {"tool/图片", "编辑/插入图片"})
        on(path, [this] {
            if (!relations_->runOnTarget(RelationView::Command::Picture))
                editor_->pictureCommand(&form_);
        });
    on("编辑/删除图片", [this] {
        if (!relations_->runOnTarget(RelationView::Command::DeletePicture))
            editor_->deletePicture();
    });
    on("编辑/选择多行", [this] {
        if (relations_->runOnTarget(RelationView::Command::MultiSelect))
            return;
        const bool on = editor_->toggleMultiSelect();
        if (QAction* a = form_.menus().action(s("编辑/选择多行"))) {
            // The action becomes checkable on first use, so its check mark shows the state
            // toggleMultiSelect() returned.
            a->setCheckable(true);
            a->setChecked(on);
        }
        if (QTableView* grid = form_.DBGrid1())
            grid->setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    });
    on("编辑/批量修改", [this] { editor_->batchModifyCommand(&form_); });
    on("编辑/高级批量修改", [this] { editor_->advancedBatchModifyCommand(&form_); });
    on("编辑/全部删除", [this] { editor_->deleteAll(); });
    on("编辑/复制记录", [this] { newRecord(&RecordEditor::copyRecord); });
    on("编辑/利用SQL编辑", [this] { editor_->sqlEditCommand(&form_); });
    on("工具/修改下拉框选项", [this] { dropDownOptions(); });
    on("系统设置/使用自定义界面", [this] {
        TUserCustForm d(&form_);
        d.exec();
    });

    const auto look = [&](const char* path, auto command) {
        // The command is captured by value, so it outlives connectMenus(), and the settings are
        // stored right after each layout change.
        on(path, [this, command] {
            command();
            storeSettings();
        });
    };
    look("界面调整/标题栏/标题栏宽度", [this] { page_->askLabelWidth(); });
    look("界面调整/标题栏/标题栏字体", [this] { page_->labelFontCommand(); });
    look("界面调整/标题栏/标题栏左边据", [this] { page_->askLeftMargin(); });
    look("界面调整/标题栏/标题栏上边据", [this] { page_->askTopMargin(); });
    look("界面调整/标题栏/标题栏与文本栏间距", [this] { page_->askLabelEditInte(); });
    look("界面调整/文本框/文本框宽度", [this] { page_->askEditWidth(); });
    look("界面调整/文本框/文本框字体", [this] { page_->editFontCommand(); });
    look("界面调整/文本框/文本框颜色", [this] { page_->editColorCommand(); });
    look("界面调整/文本框/文本框列数", [this] { page_->columnsCommand(); });
    look("界面调整/文本框/文本框行间距", [this] { page_->askRowInterval(); });
    on("界面调整/背景色/默认色", [this] { defaultFormColor(); });
    on("界面调整/背景色/自定义", [this] { customFormColor(); });
    if (QAction* a = m.action(s("界面调整/文本框/立体文本框")))
        connect(a, &QAction::toggled, this, [this](bool on) {
            // The toggled state is applied as given, not flipped, so the menu's check and the page
            // stay in step.
            page_->setEdit3D(on);
            storeSettings();
        });
}

} // namespace kesto
