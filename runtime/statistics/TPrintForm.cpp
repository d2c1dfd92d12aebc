/*
 * Builds the list-print dialog: on the left, one pick grid of print fields, or two when the source
 * has a detail table; on the right, the page, band and font settings. Each chosen row holds a
 * width in column 2 and the offered field index in column 3, written by the grid's filler.
 * chosenColumns reads those two values back. saveLayout stores them in the source's ini file under
 * per-table sections, and loadGrid restores them; the constructor calls loadLayout as its last
 * step. document combines the chosen columns, the settings read from the widgets and an SQL row
 * source into a list report, or into a master-detail report whose detail rows are looked up by a
 * link value; preview shows it.
 */
#include "runtime/statistics/TPrintForm.h"

#include "controls/Messenger.h"
#include "core/config/ConfigFile.h"
#include "core/Error.h"
#include "core/db/Database.h"
#include "core/statistics/ReportRows.h"
#include "reportdesigner/render/MasterDetailReport.h"
#include "runtime/reports/PagePreview.h"
#include "runtime/statistics/PickGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace kesto {

namespace {

// Widths are whole numbers: the cell edits in a spin box, so nothing else can be typed.
class WidthDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The lower bound of 5 matches the minimum that chosenColumns enforces when it reads a width
    // back.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* box = new QSpinBox(parent);
        box->setRange(5, 2000);
        return box;
    }
};

// Every band font starts as 宋体 at the point size given here.
QFont songti(int points)
{
    QFont f(QStringLiteral("宋体"));
    f.setPointSize(points);
    return f;
}

QComboBox* alignBox(QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->addItems({QStringLiteral("居中对齐"), QStringLiteral("左对齐"), QStringLiteral("右对齐")});
    return box;
}

// Follows alignBox's item order: 0 centre, 1 left, 2 right. Any other index, including -1 for an
// empty box, falls back to centre.
Qt::Alignment alignOf(const QComboBox* box)
{
    switch (box->currentIndex()) {
    case 1: return Qt::AlignLeft;
    case 2: return Qt::AlignRight;
    default: return Qt::AlignHCenter;
    }
}

// Ranges start at 0, so a height may be zero unless the caller raises the minimum, as the record
// height does.
QSpinBox* spin(QWidget* parent, int value, int max = 2000)
{
    auto* box = new QSpinBox(parent);
    box->setRange(0, max);
    box->setValue(value);
    return box;
}

// Converts millimetres at 96 pixels per 25.4 mm: 10 mm gives 960 / 25.4 = 37.8, rounded to 38
// pixels.
int mmToPixels(int mm) { return qRound(mm * 96 / 25.4); }

} // namespace

TPrintForm::TPrintForm(Database& db, Source source, QWidget* parent) : QDialog(parent), db_(db), source_(std::move(source))
{
    setObjectName(QStringLiteral("TPrintForm"));
    setWindowTitle(QStringLiteral("预览及打印"));
    // The default fonts are set before any font button exists, because each button keeps a pointer
    // to one of these members.
    titleFont_ = songti(15);
    columnTitleFont_ = songti(10);
    recordFont_ = songti(10);
    closingFont_ = songti(9);
    pageNumberFont_ = songti(9);

    auto* outer = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    // For each grid, the filler receives a row and an offered index. It writes a default width of
    // 100 and stores the index in column 3, the column chosenColumns reads as the field number.
    auto makeGrid = [&](const QString& label, const QStringList& offered) {
        left->addWidget(new QLabel(label, this));
        auto* g = new PickGrid({QStringLiteral("序号"), QStringLiteral("字段名"), QStringLiteral("宽度"), QStringLiteral("字段号")}, 1, this);
        g->setOffered(offered);
        g->setColumnWidth(0, 34);
        g->setColumnWidth(1, 104);
        g->setColumnWidth(2, 46);
        g->setColumnWidth(3, 40);
        g->setItemDelegateForColumn(2, new WidthDelegate(g));
        g->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
        g->setFiller([g](int row, int index) {
            g->setCellText(row, 2, QStringLiteral("100"));
            g->setCellText(row, 3, QString::number(index));
        });
        g->setMinimumWidth(260);
        // Remembers which grid "删除" acts on. With a single grid, lastClicked_ is set at once; in
        // master-detail mode it stays null, and "删除" does nothing, until a cell is pressed.
        connect(g, &QTableWidget::cellPressed, this, [this, g] { lastClicked_ = g; });
        left->addWidget(g);
        return g;
    };
    if (source_.masterDetail()) {
        grid_ = makeGrid(QStringLiteral("单击字段名列，从下拉框中选择主表打印字段"), source_.displayNames);
        detailGrid_ = makeGrid(QStringLiteral("单击字段名列，从下拉框中选择从表打印字段"), source_.detailNames);
    } else {
        grid_ = makeGrid(QStringLiteral("单击字段名列，从下拉框中选择打印字段"), source_.displayNames);
        lastClicked_ = grid_;
    }
    auto* gridButtons = new QGridLayout;
    auto button = [&](const QString& text, int r, int c, auto slot) {
        auto* b = new QPushButton(text, this);
        connect(b, &QPushButton::clicked, this, slot);
        gridButtons->addWidget(b, r, c);
    };
    button(QStringLiteral("全选"), 0, 0, [this] {
        grid_->selectAll();
        if (detailGrid_)
            detailGrid_->selectAll();
    });
    button(QStringLiteral("清空"), 0, 1, [this] {
        grid_->clearRows();
        if (detailGrid_)
            detailGrid_->clearRows();
    });
    button(QStringLiteral("删除"), 0, 2, [this] {
        if (lastClicked_)
            lastClicked_->deleteRow(lastClicked_->currentRow());
    });
    button(QStringLiteral("保存设置"), 1, 0, [this] { saveLayout(); });
    button(QStringLiteral("预览及打印"), 1, 1, [this] { preview(); });
    button(QStringLiteral("关闭"), 1, 2, [this] { close(); });
    left->addLayout(gridButtons);
    outer->addLayout(left);

    auto* right = new QVBoxLayout;
    // The lambda captures a pointer to the member font, so pickFont writes the chosen font back
    // and settings() reads it on the next build.
    auto fontButton = [&](QFont* font) {
        auto* b = new QPushButton(QStringLiteral("字体"), this);
        connect(b, &QPushButton::clicked, this, [this, font] { pickFont(*font); });
        return b;
    };
    {
        auto* g = new QGroupBox(QStringLiteral("页面尺寸"), this);
        auto* f = new QHBoxLayout(g);
        auto* size = new QComboBox(g);
        size->setEditable(true);
        size->addItem(QStringLiteral("A4 210*297 mm"));
        size->setEditText(QStringLiteral("A4(297*210)"));
        f->addWidget(size);
        // Shown only: the page is A4.
        for (const auto& [label, value] : {std::pair{"宽度", "210"}, std::pair{"长度", "297"}}) {
            f->addWidget(new QLabel(QString::fromUtf8(label), g));
            auto* box = new QLineEdit(QString::fromUtf8(value), g);
            box->setReadOnly(true);
            box->setMaximumWidth(40);
            f->addWidget(box);
        }
        auto* portrait = new QRadioButton(QStringLiteral("纵向"), g);
        portrait->setChecked(true);
        // Only the landscape button is kept; portrait starts checked, and settings() tests
        // landscape alone.
        landscape_ = new QRadioButton(QStringLiteral("横向"), g);
        f->addWidget(portrait);
        f->addWidget(landscape_);
        right->addWidget(g);
    }
    {
        auto* g = new QGroupBox(QStringLiteral("页边距"), this);
        auto* f = new QHBoxLayout(g);
        const char* names[] = {"上", "下", "左", "右"};
        for (int i = 0; i < 4; ++i) {
            f->addWidget(new QLabel(QString::fromUtf8(names[i]), g));
            // margins_ is filled in the header order 上, 下, 左, 右, each starting at 10 mm within 0
            // to 100.
            margins_[i] = spin(g, 10, 100);
            f->addWidget(margins_[i]);
        }
        right->addWidget(g);
    }
    auto band = [&](const QString& caption) {
        auto* g = new QGroupBox(caption, this);
        auto* f = new QHBoxLayout(g);
        right->addWidget(g);
        return std::make_pair(g, f);
    };
    {
        auto [g, f] = band(QStringLiteral("表头"));
        f->addWidget(new QLabel(QStringLiteral("内容"), g));
        title_ = new QLineEdit(QStringLiteral("数据表"), g);
        f->addWidget(title_);
        f->addWidget(new QLabel(QStringLiteral("对齐方式"), g));
        titleAlign_ = alignBox(g);
        f->addWidget(titleAlign_);
        f->addWidget(new QLabel(QStringLiteral("高度"), g));
        titleHeight_ = spin(g, 40);
        f->addWidget(titleHeight_);
        f->addWidget(fontButton(&titleFont_));
    }
    {
        auto [g, f] = band(QStringLiteral("字段标题"));
        f->addWidget(new QLabel(QStringLiteral("高度"), g));
        columnTitleHeight_ = spin(g, 30);
        f->addWidget(columnTitleHeight_);
        f->addWidget(fontButton(&columnTitleFont_));
        f->addStretch();
    }
    {
        auto [g, f] = band(QStringLiteral("字段内容"));
        f->addWidget(new QLabel(QStringLiteral("高度"), g));
        recordHeight_ = spin(g, 50);
        // spin() allows 0, so the record height's minimum is raised to 1 afterwards.
        recordHeight_->setMinimum(1);
        f->addWidget(recordHeight_);
        f->addWidget(new QLabel(QStringLiteral("列间距"), g));
        spacing_ = spin(g, 5, 200);
        f->addWidget(spacing_);
        f->addWidget(fontButton(&recordFont_));
        f->addStretch();
    }
    {
        auto [g, f] = band(QStringLiteral("落款"));
        f->addWidget(new QLabel(QStringLiteral("内容"), g));
        closing_ = new QLineEdit(g);
        f->addWidget(closing_);
        f->addWidget(new QLabel(QStringLiteral("对齐方式"), g));
        closingAlign_ = alignBox(g);
        f->addWidget(closingAlign_);
        f->addWidget(new QLabel(QStringLiteral("高度"), g));
        closingHeight_ = spin(g, 30);
        f->addWidget(closingHeight_);
        f->addWidget(fontButton(&closingFont_));
    }
    {
        auto [g, f] = band(QStringLiteral("页码"));
        pageNumber_ = new QCheckBox(QStringLiteral("有无"), g);
        f->addWidget(pageNumber_);
        f->addWidget(new QLabel(QStringLiteral("高度"), g));
        pageNumberHeight_ = spin(g, 30);
        f->addWidget(pageNumberHeight_);
        f->addWidget(new QLabel(QStringLiteral("对齐方式"), g));
        pageNumberAlign_ = alignBox(g);
        f->addWidget(pageNumberAlign_);
        f->addWidget(fontButton(&pageNumberFont_));
    }
    {
        auto [g, f] = band(QStringLiteral("序号及宽度"));
        serial_ = new QCheckBox(QStringLiteral("序号"), g);
        serial_->setChecked(true);
        f->addWidget(serial_);
        f->addWidget(new QLabel(QStringLiteral("宽度"), g));
        serialWidth_ = spin(g, 50);
        f->addWidget(serialWidth_);
        f->addStretch();
    }
    right->addStretch();
    outer->addLayout(right);
    // Loading runs last, once both grids exist and detailGrid_ is set or still null.
    loadLayout();
}

// The font passed in changes only when the dialog is accepted; the returned copy is unchanged on
// cancel.
QFont TPrintForm::pickFont(QFont& font)
{
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, font, this);
    if (ok)
        font = chosen;
    return font;
}

QList<PrintFields::Column> TPrintForm::chosenColumns(const PickGrid* grid) const
{
    QList<PrintFields::Column> out;
    // Only filled rows are read. The field number comes from column 3, and the width from column 2
    // clamped to at least 5; text that is not a number reads as 0 and so becomes 5.
    for (int r = 0; r < grid->filledRows(); ++r)
        out.append({grid->cellText(r, 3).toInt(), std::max(5, grid->cellText(r, 2).toInt())});
    return out;
}

void TPrintForm::loadGrid(PickGrid* grid, bool detail)
{
    // The sections depend on table, detailTable and the detail flag, so the master and detail
    // grids load from separate sections; the number of offered fields is passed along to the load.
    const ConfigFile ini(source_.iniPath);
    QList<PrintFields::Column> columns;
    try {
        columns = PrintFields::load(ini, PrintFields::fieldSection(source_.table, source_.detailTable, detail),
                                    PrintFields::widthSection(source_.table, source_.detailTable, detail),
                                    int(grid->offered().size()));
    } catch (const Error&) {
        return; // an unreadable file leaves the grid empty
    }
    // Loaded column k fills row k: choose sets the field, then the stored width replaces the
    // filler's default of 100.
    for (int k = 0; k < columns.size(); ++k) {
        grid->choose(k, columns[k].field);
        grid->setCellText(k, 2, QString::number(columns[k].width));
    }
}

void TPrintForm::loadLayout()
{
    loadGrid(grid_, false);
    if (detailGrid_)
        loadGrid(detailGrid_, true);
}

void TPrintForm::saveLayout()
{
    // The master columns are saved before the detail columns, so an Error while saving the master
    // leaves the detail section unwritten; either error is shown.
    ConfigFile ini(source_.iniPath);
    try {
        PrintFields::save(ini, PrintFields::fieldSection(source_.table, source_.detailTable, false),
                          PrintFields::widthSection(source_.table, source_.detailTable, false), chosenColumns(grid_));
        if (detailGrid_)
            PrintFields::save(ini, PrintFields::fieldSection(source_.table, source_.detailTable, true),
                              PrintFields::widthSection(source_.table, source_.detailTable, true), chosenColumns(detailGrid_));
    } catch (const Error& e) {
        Messenger::current().error(e.message(), QStringLiteral("错误   "));
    }
}

QList<report::ListColumn> TPrintForm::listColumns(const QList<PrintFields::Column>& chosen, const QStringList& names,
                                                  const QList<int>& lefts) const
{
    QList<report::ListColumn> out;
    // The loop runs over lefts, so chosen needs at least as many entries. A field number outside
    // names gives an empty caption through value().
    for (int i = 0; i < lefts.size(); ++i)
        out.append({names.value(chosen[i].field), lefts[i], chosen[i].width});
    return out;
}

report::ListReportSettings TPrintForm::settings() const
{
    report::ListReportSettings s;
    // Landscape sets 1123 × 794 pixels, which is A4 at 96 dpi: 297 mm becomes 1122.5, rounded to
    // 1123, and 210 mm becomes 793.7, rounded to 794. Portrait keeps ListReportSettings' default
    // page.
    if (landscape_->isChecked())
        s.page = QSize(1123, 794);
    // QMargins takes left, top, right, bottom, so the indices 2, 0, 3, 1 pick 左, 上, 右, 下 from
    // margins_.
    s.margins = QMargins(mmToPixels(margins_[2]->value()), mmToPixels(margins_[0]->value()),
                         mmToPixels(margins_[3]->value()), mmToPixels(margins_[1]->value()));
    s.title = title_->text();
    s.titleFont = titleFont_;
    s.titleAlign = alignOf(titleAlign_);
    s.titleHeight = titleHeight_->value();
    s.columnTitleFont = columnTitleFont_;
    s.columnTitleHeight = columnTitleHeight_->value();
    s.recordFont = recordFont_;
    s.recordHeight = recordHeight_->value();
    s.serial = serial_->isChecked();
    s.serialWidth = serialWidth_->value();
    s.closing = closing_->text();
    s.closingFont = closingFont_;
    s.closingAlign = alignOf(closingAlign_);
    s.closingHeight = closingHeight_->value();
    s.pageNumber = pageNumber_->isChecked();
    s.pageNumberFont = pageNumberFont_;
    s.pageNumberAlign = alignOf(pageNumberAlign_);
    s.pageNumberHeight = pageNumberHeight_->value();
    return s;
}

namespace {

QList<int> widthsOf(const QList<PrintFields::Column>& chosen)
{
    QList<int> widths;
    for (const auto& c : chosen)
        widths << c.width;
    return widths;
}

} // namespace

std::shared_ptr<report::PagedDocument> TPrintForm::document()
{
    // At most PrintFields::MaxColumns chosen rows are printed; rows beyond that are dropped.
    QList<PrintFields::Column> chosen = chosenColumns(grid_).mid(0, PrintFields::MaxColumns);
    if (chosen.isEmpty()) {
        Messenger::current().warning(QStringLiteral("没有设置打印字段！  "), QStringLiteral("没有设置打印字段  "));
        return nullptr;
    }
    const report::ListReportSettings s = settings();
    // Column left edges are derived from the serial column's presence and width, each column
    // width, and the spacing between columns.
    const QList<int> lefts = PrintFields::columnLefts(s.serial, s.serialWidth, widthsOf(chosen), spacing_->value());
    const QList<report::ListColumn> columns = listColumns(chosen, source_.displayNames, lefts);
    QList<SqlReportRows::Column> data;
    // Each chosen field number selects its query column from source_.columns, in grid order, so
    // the row data lines up with the printed columns.
    for (const auto& c : chosen)
        data.append(source_.columns.value(c.field));
    if (!source_.masterDetail()) {
        auto rows = std::make_shared<SqlReportRows>(db_, source_.from, source_.condition, source_.order, data);
        return std::make_shared<report::ListReport>(s, columns, rows);
    }
    // The link value rides after the printed columns.
    data.append({source_.masterLink, FieldKind::String});
    // This row source is built only after the link column is appended, so each master row also
    // carries its link value.
    auto rows = std::make_shared<SqlReportRows>(db_, source_.from, source_.condition, source_.order, data);
    // The detail columns are capped the same way; detailLefts receives only the serial flag, not
    // the serial width.
    const QList<PrintFields::Column> detailChosen = chosenColumns(detailGrid_).mid(0, PrintFields::MaxColumns);
    const QList<int> detailLefts = PrintFields::detailLefts(s.serial, widthsOf(detailChosen), spacing_->value());
    const QList<report::ListColumn> detailColumns = listColumns(detailChosen, source_.detailNames, detailLefts);
    QStringList detailNames;
    for (const auto& c : detailChosen)
        detailNames << source_.detailNames.value(c.field);
    // The lambda holds the shared pointer, so the detail lookup lives as long as the report that
    // calls it with each master row's link value.
    auto linked = std::make_shared<LinkedDetailRows>(db_, source_.detailTable, detailNames, source_.detailLink);
    auto details = [linked](const QString& link) { return linked->rows(link); };
    return std::make_shared<report::MasterDetailReport>(s, columns, detailColumns, columnTitleHeight_->value(), rows, details);
}

void TPrintForm::preview()
{
    // A null document means the warning has already been shown.
    auto doc = document();
    if (!doc)
        return;
    PagePreview preview(doc, QStringLiteral("打印预览"), this);
    preview.exec();
}

} // namespace kesto
