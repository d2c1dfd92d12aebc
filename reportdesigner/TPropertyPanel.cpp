/*
 * Builds the floating property panel: a title bar that drags the frame, a chooser of template
 * elements, a two-column grid whose value column is edited through RowDelegate, and a field list.
 * Edits flow out to the form: a changed value cell goes to applyRow, a dialog row's ellipsis goes
 * through openDialog to applyFont, applyColor or applyRow, a clicked field to bindField, a chosen
 * element to selectElement. Rows flow in through showRows, which stores them in rows_ and refills
 * the grid. filling_ keeps a refill from echoing back as edits, and applying_ defers a refill that
 * is requested while an edit is being applied.
 */
#include "reportdesigner/TPropertyPanel.h"

#include "core/config/WinColor.h"
#include "reportdesigner/TBuildReportForm.h"

#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace kesto::report {
namespace {

// One editor per row kind: a pick list, a text with an ellipsis button, or a plain line.
class RowDelegate : public QStyledItemDelegate {
public:
    explicit RowDelegate(TPropertyPanel* panel)
        : QStyledItemDelegate(panel), panel_(panel) {}

    // Picks the editor from the row's kind in the panel's rows_. Returning nullptr, for ReadOnly
    // or for a row index past rows_, leaves the cell without an editor.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QList<PropertyRow>& rows = panel_->rows();
        if (index.row() >= rows.size())
            return nullptr;
        const PropertyRow& row = rows[index.row()];
        switch (row.editor) {
        case RowEditor::ReadOnly:
            return nullptr;
        case RowEditor::Pick: {
            auto* box = new QComboBox(parent);
            box->addItems(row.words);
            // Commits as soon as an item is activated, so the pick reaches the cell, and through
            // cellChanged the form, without waiting for focus to leave. The const_cast is needed
            // because createEditor is const while commitData is a non-const signal.
            connect(box, &QComboBox::activated, box, [this, box] {
                auto* self = const_cast<RowDelegate*>(this);
                Q_EMIT self->commitData(box);
            });
            return box;
        }
        case RowEditor::Font:
        case RowEditor::Color:
        case RowEditor::Picture: {
            // setEditorData and setModelData find the line edit by the object name "text", so that
            // name must stay in step with them.
            auto* holder = new QWidget(parent);
            auto* line = new QLineEdit(holder);
            line->setObjectName(QStringLiteral("text"));
            auto* button = new QToolButton(holder);
            button->setText(QStringLiteral("…"));
            auto* layout = new QHBoxLayout(holder);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->setSpacing(0);
            layout->addWidget(line, 1);
            layout->addWidget(button);
            // Focus given to the editor goes straight into the line edit.
            holder->setFocusProxy(line);
            // The row is captured by value, so the button always opens the dialog of the row this
            // editor was made for.
            const int r = index.row();
            connect(button, &QToolButton::clicked, panel_, [this, r] { panel_->openDialog(r); });
            // Font and picture come only from their dialogs.
            line->setReadOnly(row.editor != RowEditor::Color);
            return holder;
        }
        // Rows of any other kind get the standard line editor.
        default:
            return QStyledItemDelegate::createEditor(parent, option, index);
        }
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        const QString text = index.data().toString();
        // findText gives -1 when no item matches, which leaves the box with no current item.
        if (auto* box = qobject_cast<QComboBox*>(editor))
            box->setCurrentIndex(box->findText(text));
        else if (auto* line = editor->findChild<QLineEdit*>(QStringLiteral("text")))
            line->setText(text);
        else
            QStyledItemDelegate::setEditorData(editor, index);
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        // Writing the text back makes the grid emit cellChanged, which is what carries the edit on
        // to the form.
        if (auto* box = qobject_cast<QComboBox*>(editor))
            model->setData(index, box->currentText());
        else if (auto* line = editor->findChild<QLineEdit*>(QStringLiteral("text")))
            model->setData(index, line->text());
        else
            QStyledItemDelegate::setModelData(editor, model, index);
    }

private:
    TPropertyPanel* panel_;
};

} // namespace

// The form is the parent, so the panel floats inside the form's area and is deleted with it.
TPropertyPanel::TPropertyPanel(TBuildReportForm* form)
    : QFrame(form)
    , form_(form)
    , title_(new QLabel(QStringLiteral(" 属性设置栏"), this))
    , chooser_(new QComboBox(this))
    , tabs_(new QTabWidget(this))
    , grid_(new QTableWidget(0, 2, this))
    , fields_(new QListWidget(this))
{
    setObjectName(QStringLiteral("PropertyPanel"));
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Raised);
    setAutoFillBackground(true);
    resize(230, 400);

    auto* bar = new QWidget(this);
    bar->setAutoFillBackground(true);
    QPalette barPalette = bar->palette();
    // The title bar takes the highlight colour with white text, and the label and close button
    // share that palette.
    barPalette.setColor(QPalette::Window, palette().color(QPalette::Highlight));
    barPalette.setColor(QPalette::WindowText, Qt::white);
    bar->setPalette(barPalette);
    title_->setPalette(barPalette);
    auto* close = new QToolButton(bar);
    close->setObjectName(QStringLiteral("CloseButton"));
    close->setText(QStringLiteral("×"));
    close->setAutoRaise(true);
    close->setPalette(barPalette);
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(0, 0, 0, 0);
    barLayout->addWidget(title_, 1);
    barLayout->addWidget(close);
    // The title label's mouse events go to eventFilter, which moves the whole panel.
    title_->installEventFilter(this);
    connect(close, &QToolButton::clicked, this, &QWidget::hide);

    grid_->setHorizontalHeaderLabels({QStringLiteral("属性名"), QStringLiteral("属性值")});
    grid_->verticalHeader()->hide();
    grid_->verticalHeader()->setDefaultSectionSize(20);
    grid_->horizontalHeader()->setStretchLastSection(true);
    grid_->setColumnWidth(0, 80);
    // The delegate serves only the value column; fill makes the name column non-editable.
    grid_->setItemDelegateForColumn(1, new RowDelegate(this));
    // With every edit trigger on, a single click or a keypress opens the editor.
    grid_->setEditTriggers(QAbstractItemView::AllEditTriggers);
    tabs_->addTab(grid_, QStringLiteral("属性"));
    tabs_->addTab(fields_, QStringLiteral("字段"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    layout->addWidget(bar);
    layout->addWidget(chooser_);
    layout->addWidget(tabs_, 1);

    connect(grid_, &QTableWidget::cellChanged, this, &TPropertyPanel::cellChanged);
    connect(chooser_, &QComboBox::activated, this, [this](int i) {
        // The item data is the element's index in the template's element list, set by
        // refreshChooser, not the chooser row.
        const int element = chooser_->itemData(i).toInt();
        form_->selectElement(element);
    });
    connect(tabs_, &QTabWidget::currentChanged, this, [this] { chooser_->setCurrentIndex(-1); });
    connect(fields_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { form_->bindField(item->text()); });
}

void TPropertyPanel::showRows(const QList<PropertyRow>& rows)
{
    // rows_ changes at once even when the refill is deferred, so rows() and value() already report
    // the new rows.
    rows_ = rows;
    // A row is being applied from inside the grid's own signal: refill afterwards.
    if (applying_) {
        // Several showRows calls during one apply collapse into a single zero-delay refill, which
        // fills from the latest rows_.
        if (!refillPending_) {
            refillPending_ = true;
            QTimer::singleShot(0, this, [this] {
                refillPending_ = false;
                fill();
            });
        }
        return;
    }
    fill();
}

void TPropertyPanel::fill()
{
    // setItem emits cellChanged; filling_ makes cellChanged ignore those signals. Clearing to zero
    // rows first drops every old item.
    filling_ = true;
    grid_->setRowCount(0);
    grid_->setRowCount(int(rows_.size()));
    for (int i = 0; i < rows_.size(); ++i) {
        auto* name = new QTableWidgetItem(rows_[i].name);
        // Only enabled: a name cell can be neither selected nor edited.
        name->setFlags(Qt::ItemIsEnabled);
        grid_->setItem(i, 0, name);
        auto* value = new QTableWidgetItem(rows_[i].value);
        if (rows_[i].editor == RowEditor::ReadOnly)
            value->setFlags(Qt::ItemIsEnabled);
        grid_->setItem(i, 1, value);
    }
    filling_ = false;
}

void TPropertyPanel::setFields(const QStringList& fields, bool showTab)
{
    fields_->clear();
    fields_->addItems(fields);
    // showTab brings the field list to the front, for example when fields are offered for binding.
    if (showTab)
        tabs_->setCurrentWidget(fields_);
}

void TPropertyPanel::refreshChooser(const ReportTemplate& t)
{
    // Leaving the current index at -1 means no element appears chosen until the user picks one.
    chooser_->clear();
    for (int i = 0; i < t.elements.size(); ++i)
        chooser_->addItem(t.elements[i].name, i);
    chooser_->setCurrentIndex(-1);
}

QString TPropertyPanel::value(const QString& row) const
{
    // With duplicate names the first matching row wins.
    for (const PropertyRow& r : rows_)
        if (r.name == row)
            return r.value;
    return {};
}

// Unknown row names are ignored. Setting the text raises cellChanged, so the value reaches the
// form the same way a typed edit does.
void TPropertyPanel::edit(const QString& row, const QString& value)
{
    for (int i = 0; i < rows_.size(); ++i)
        if (rows_[i].name == row) {
            grid_->item(i, 1)->setText(value);
            return;
        }
}

void TPropertyPanel::cellChanged(int row, int column)
{
    // Only real edits pass: changes from a refill, in the name column, past the known rows, or
    // with unchanged text are dropped. applying_ brackets applyRow so that a showRows triggered by
    // it defers the refill.
    if (filling_ || column != 1 || row >= rows_.size())
        return;
    const QString text = grid_->item(row, 1)->text();
    if (text == rows_[row].value)
        return;
    applying_ = true;
    form_->applyRow(rows_[row].name, text);
    applying_ = false;
}

void TPropertyPanel::openDialog(int row)
{
    if (row < 0 || row >= rows_.size())
        return;
    // A copy, so the row stays intact even if rows_ is replaced while the dialog runs or while the
    // form applies the change.
    const PropertyRow r = rows_[row];
    switch (r.editor) {
    case RowEditor::Font: {
        bool ok = false;
        const QFont chosen = QFontDialog::getFont(&ok, font(), this);
        if (!ok)
            return;
        TemplateFont f;
        f.name = chosen.family();
        // pointSize() is -1 for a font sized in pixels; such a font is stored as size 9.
        f.size = chosen.pointSize() > 0 ? chosen.pointSize() : 9;
        f.bold = chosen.bold();
        f.italic = chosen.italic();
        f.underline = chosen.underline();
        form_->applyFont(f);
        return;
    }
    case RowEditor::Color: {
        // The row's text is taken as an integer colour code. A cancelled dialog returns an invalid
        // colour and nothing is applied.
        const QColor c = QColorDialog::getColor(WinColor{r.value.toInt()}.toQColor(), this);
        if (c.isValid())
            form_->applyColor(r.name, WinColor::fromQColor(c).code);
        return;
    }
    case RowEditor::Picture: {
        // The file dialog opens only when the row named "来源" reads "文件"; otherwise the ellipsis
        // does nothing.
        if (value(QStringLiteral("来源")) != QStringLiteral("文件"))
            return;
        const QString file = QFileDialog::getOpenFileName(this, QString(), QString(),
                                                          QStringLiteral("图片 (*.bmp *.jpg *.jpeg *.jpge *.png)"));
        if (!file.isEmpty())
            form_->applyRow(r.name, file);
        return;
    }
    default:
        return;
    }
}

// A press on the title records the global mouse position. A move with the left button held shifts
// the panel by the distance since the last event. Global coordinates are needed because the label
// moves with the panel. Both events are consumed; anything else goes to QFrame.
bool TPropertyPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == title_) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (event->type() == QEvent::MouseButtonPress) {
            dragFrom_ = mouse->globalPosition().toPoint();
            return true;
        }
        if (event->type() == QEvent::MouseMove && (mouse->buttons() & Qt::LeftButton)) {
            const QPoint now = mouse->globalPosition().toPoint();
            move(pos() + now - dragFrom_);
            dragFrom_ = now;
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

} // namespace kesto::report
