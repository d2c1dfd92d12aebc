/*
 * A modal dialog for designing data-entry forms: a menu bar and toolbar, a field list on the left,
 * the FormSurface in a grey scroll area and a floating property panel over it. Everything works on
 * one table, picked through chooseTable and useTable; useTable fills the field lists and one
 * sample row, and derives formName_, which fixes the template file's path. Selecting on the
 * surface rebuilds the property grid and the field list. Grid edits go through setProperty and
 * field-list clicks through bindField, and both write into the selected element. save requires the
 * table, bound elements, admin rights and a form name, in that order.
 */
#include "formdesigner/TBuildForm.h"

#include "core/SourceText.h"
#include "controls/Messenger.h"
#include "controls/TInputDlg.h"
#include "core/Error.h"
#include "core/auth/UserRights.h"
#include "core/config/Folders.h"
#include "core/db/Database.h"
#include "core/metadata/FieldDictionary.h"
#include "core/workspace/CatalogueMenu.h"
#include "formdesigner/FormDialogs.h"
#include "formdesigner/FormSurface.h"
#include "formdesigner/template/FormNames.h"
#include "formdesigner/template/FormTemplateFile.h"

#include <QAction>
#include <QColorDialog>
#include <QComboBox>
#include <QEvent>
#include <QFile>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace kesto::form {
namespace {

const QString Caption = QStringLiteral("界面设计器");
// Message-box captions that differ only in trailing spaces; each call site uses the one it needs.
const QString Warn2 = QStringLiteral("警告  ");
const QString Warn3 = QStringLiteral("警告   ");
const QString WarnBang = QStringLiteral("警告!   ");

// Property rows for each element kind, in display order. showProperties builds one grid row per
// entry, and setProperty matches on the same texts, so a caption renamed here must also be renamed
// in both.
QStringList rowsOf(ElementKind kind)
{
    switch (kind) {
    case ElementKind::Edit:
        return {s("名称"), s("字体"), s("字体颜色"), s("填充色"), s("左边距"), s("上边距"), s("宽度"), s("高度"),
                s("自动高度"), s("绑定数据表"), s("绑定字段"), s("锁定部件")};
    case ElementKind::Memo:
        return {s("名称"), s("字体"), s("字体颜色"), s("左边距"), s("上边距"), s("宽度"), s("高度"),
                s("绑定数据表"), s("绑定字段"), s("锁定部件")};
    case ElementKind::Label:
        return {s("名称"), s("内容"), s("字体"), s("字体颜色"), s("水平对齐"), s("左边距"), s("上边距"), s("宽度"),
                s("高度"), s("锁定部件")};
    case ElementKind::Image:
        return {s("名称"), s("左边距"), s("上边距"), s("宽度"), s("高度"), s("绑定数据表"), s("绑定字段"), s("锁定部件")};
    }
    // Reached only for a kind outside the listed ones; it yields an empty grid.
    return {};
}

// An element's alignment value is the index into this list: showProperties reads
// Alignments.value(alignment) and setProperty stores indexOf.
const QStringList Alignments{QStringLiteral("左对齐"), QStringLiteral("居中对齐"), QStringLiteral("右对齐")};
const QStringList YesNo{QStringLiteral("是"), QStringLiteral("否")};

// "#.##": whole numbers without decimals, others with up to two.
QString number(double v)
{
    // Rounds to hundredths, then 'g' drops trailing zeros: 12.345 becomes round(1234.5)/100 =
    // 12.35, and 7.0 prints as "7".
    return QString::number(std::round(v * 100) / 100, 'g', 12);
}

// Parses a typed coordinate or distance. Text that is not a number, NaN, infinity, or a magnitude
// over 100000 gives nullopt, and so does an empty string. Other values round half away from zero:
// " 12.5" gives 13 and "-3.4" gives -3.
std::optional<int> pixels(const QString& text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v) || std::abs(v) > 100000)
        return std::nullopt;
    return int(std::lround(v));
}

// The accessories of the "工具" menu: the first program of each kind this system has.
QString accessory(const QStringList& candidates)
{
    // Candidates are tried in order, and the first one found on the executable search path wins.
    // An empty result disables that menu item.
    for (const QString& c : candidates) {
        const QString path = QStandardPaths::findExecutable(c);
        if (!path.isEmpty())
            return path;
    }
    return {};
}

} // namespace

TBuildForm::TBuildForm(Database* db, QWidget* parent) : QDialog(parent), db_(db)
{
    setObjectName(QStringLiteral("BuildForm"));
    setWindowTitle(Caption);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    resize(799, 572);
    // The table name starts empty until useTable sets it from the chosen table.
    design_.screen().tableName.clear();

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    auto* bar = new QMenuBar(this);
    toolBar_ = new QToolBar(this);
    root->setMenuBar(bar);
    root->addWidget(toolBar_);

    auto* body = new QHBoxLayout;
    body->setSpacing(2);
    auto* left = new QWidget(this);
    // The field list column has a fixed width; only the scroll area stretches (factor 1) when the
    // dialog resizes.
    left->setFixedWidth(130);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(2, 2, 2, 2);
    leftLayout->addWidget(new QLabel(s("字段列表"), left));
    fields_ = new QListWidget(left);
    fields_->setObjectName(QStringLiteral("FieldList"));
    leftLayout->addWidget(fields_);
    lastField_ = new QLineEdit(left);
    lastField_->setReadOnly(true);
    leftLayout->addWidget(lastField_);
    body->addWidget(left);

    area_ = new QScrollArea(this);
    area_->setBackgroundRole(QPalette::Dark);
    QPalette grey = area_->palette();
    grey.setColor(QPalette::Dark, QColor(128, 128, 128));
    area_->setPalette(grey);
    // Created without a parent; setWidget reparents it into the scroll area, which then owns it.
    surface_ = new FormSurface(design_);
    area_->setWidget(surface_);
    body->addWidget(area_, 1);
    root->addLayout(body, 1);
    status_ = new QStatusBar(this);
    root->addWidget(status_);

    // The menu lambdas reach panel_ only when triggered, so building the menus before the panel
    // exists is fine.
    buildMenus(bar, toolBar_);
    // Built after resize(), so the panel's initial x is 799 − 190 = 609, near the right edge.
    buildPropertyPanel();
    // The field list depends on the selected element's kind, so a new selection refreshes both the
    // grid and the list.
    connect(surface_, &FormSurface::selectionChanged, this, [this] {
        showProperties();
        fillFieldList();
    });
    connect(surface_, &FormSurface::changed, this, [this] { showProperties(); });
    // Clicking a field echoes its name below the list and binds it to the selected element.
    connect(fields_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        lastField_->setText(item->text());
        bindField(item->text());
    });
    showProperties();
}

TBuildForm::~TBuildForm() = default;

// Keys are "menu/caption" for menu items and "tool/hint" for toolbar buttons; an unknown path
// returns a null pointer.
QAction* TBuildForm::action(const QString& path) const
{
    return actions_.value(path);
}

// The file that save writes to. It depends on formName_, which useTable and modeCommand set; with
// an empty formName_ it is just ".frm", so save refuses in that case.
QString TBuildForm::templatePath() const
{
    return Folders::programFolder() + formName_ + QStringLiteral(".frm");
}

void TBuildForm::buildMenus(QMenuBar* bar, QToolBar* tools)
{
    // Adds a menu item, records it under "menu/caption" and connects its slot. It returns the
    // action so a toolbar button can forward to it.
    const auto item = [&](QMenu* m, const QString& menu, const char* caption, auto slot) {
        QAction* a = m->addAction(s(caption));
        actions_.insert(menu + QLatin1Char('/') + s(caption), a);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    // A toolbar button only triggers the given menu action, so both run the same slot. Its key
    // comes from the hint, which may differ from the menu caption.
    const auto tool = [&](const char* hint, QAction* a) {
        QAction* t = tools->addAction(s(hint));
        t->setToolTip(s(hint));
        actions_.insert(QStringLiteral("tool/") + s(hint), t);
        connect(t, &QAction::triggered, a, &QAction::trigger);
    };
    QMenu* file = bar->addMenu(s("文件"));
    const QString F = s("文件");
    QAction* newA = item(file, F, "新建", [this] { newTemplate(); });
    QAction* openA = item(file, F, "打开", [this] { openTemplate(); });
    QAction* saveA = item(file, F, "保存", [this] { save(); });
    QAction* exitA = item(file, F, "退出", [this] { reject(); });

    QMenu* edit = bar->addMenu(s("编辑"));
    const QString E = s("编辑");
    QAction* copyA = item(edit, E, "复制", [this] { design_.copy(); });
    // Cut and delete refresh the view only when the design reports a change.
    item(edit, E, "剪切", [this] {
        if (design_.cut())
            refresh();
    });
    // Only arms the paste; the surface creates the copy where the next drag is released.
    QAction* pasteA = item(edit, E, "粘贴", [this] { surface_->armPaste(); });
    QAction* deleteA = item(edit, E, "删除", [this] {
        if (design_.removeSelected())
            refresh();
    });
    QAction* backA = item(edit, E, "背景色", [this] { backgroundCommand(); });
    item(edit, E, "全部锁定", [this] {
        design_.setAllLocked(true);
        refresh();
    });
    item(edit, E, "全部解锁", [this] {
        design_.setAllLocked(false);
        refresh();
    });

    QMenu* insert = bar->addMenu(s("插入"));
    const QString I = s("插入");
    QAction* editA = item(insert, I, "编辑框", [this] { surface_->armTool(ElementKind::Edit); });
    QAction* labelA = item(insert, I, "标签栏", [this] { surface_->armTool(ElementKind::Label); });
    QAction* memoA = item(insert, I, "多行编辑框", [this] { surface_->armTool(ElementKind::Memo); });
    QAction* imageA = item(insert, I, "图象框", [this] { surface_->armTool(ElementKind::Image); });

    QMenu* move = bar->addMenu(s("整体移动"));
    const QString M = s("整体移动");
    item(move, M, "上移", [this] { moveAllCommand(0); });
    item(move, M, "下移", [this] { moveAllCommand(1); });
    item(move, M, "左移", [this] { moveAllCommand(2); });
    item(move, M, "右移", [this] { moveAllCommand(3); });

    QMenu* view = bar->addMenu(s("视图"));
    const QString V = s("视图");
    // These slots take the checked state that triggered(bool) passes to a checkable action.
    QAction* toolsA = item(view, V, "工具栏", [this](bool on) { toolBar_->setVisible(on); });
    QAction* propsA = item(view, V, "属性栏", [this](bool on) { panel_->setVisible(on); });
    QAction* statusA = item(view, V, "状态栏", [this](bool on) { status_->setVisible(on); });
    // Each starts checked because the bars and the panel start visible.
    for (QAction* a : {toolsA, propsA, statusA}) {
        a->setCheckable(true);
        a->setChecked(true);
    }

    QMenu* settings = bar->addMenu(s("设置"));
    item(settings, s("设置"), "模式", [this] { modeCommand(); });

    QMenu* accessories = bar->addMenu(s("工具"));
    const struct {
        const char* caption;
        QStringList programs;
    } programs[] = {
        {"画图", {QStringLiteral("mspaint.exe"), QStringLiteral("kolourpaint"), QStringLiteral("pinta"), QStringLiteral("gimp")}},
        {"记事本", {QStringLiteral("notepad.exe"), QStringLiteral("gedit"), QStringLiteral("mousepad"), QStringLiteral("kate")}},
        {"计算器", {QStringLiteral("calc.exe"), QStringLiteral("gnome-calculator"), QStringLiteral("kcalc"), QStringLiteral("galculator")}},
    };
    // Programs are looked up once, when the menu is built; the path is captured by value for the
    // slot.
    for (const auto& p : programs) {
        const QString program = accessory(p.programs);
        QAction* a = item(accessories, s("工具"), p.caption, [program] { QProcess::startDetached(program, {}); });
        a->setEnabled(!program.isEmpty());
    }

    tool("新建", newA);
    tool("打开", openA);
    tool("保存", saveA);
    tools->addSeparator();
    tool("复制", copyA);
    tool("粘贴", pasteA);
    tool("删除", deleteA);
    tool("背景色", backA);
    tools->addSeparator();
    tool("编辑框", editA);
    tool("标签框", labelA);
    tool("备注框", memoA);
    tool("图像框", imageA);
    tools->addSeparator();
    // Toggles the panel directly rather than forwarding to a menu action.
    QAction* props = tools->addAction(s("属性栏"));
    actions_.insert(s("tool/属性栏"), props);
    connect(props, &QAction::triggered, this, [this] { panel_->setVisible(!panel_->isVisible()); });
    QAction* page = tools->addAction(s("版面"));
    actions_.insert(s("tool/版面"), page);
    connect(page, &QAction::triggered, this, [this] { pageSizeCommand(); });
    tool("退出", exitA);
}

void TBuildForm::buildPropertyPanel()
{
    // The panel is a child of the dialog but is not in any layout. It floats over the body at a
    // fixed geometry and is moved by dragging its title.
    panel_ = new QFrame(this);
    panel_->setObjectName(QStringLiteral("PropertyPanel"));
    panel_->setFrameShape(QFrame::Panel);
    panel_->setFrameShadow(QFrame::Raised);
    panel_->setAutoFillBackground(true);
    panel_->setGeometry(width() - 190, 80, 180, 320);
    auto* l = new QVBoxLayout(panel_);
    l->setContentsMargins(2, 2, 2, 2);
    l->setSpacing(2);
    auto* titleRow = new QHBoxLayout;
    auto* title = new QLabel(s(" 属性"), panel_);
    title->setObjectName(QStringLiteral("PropertyTitle"));
    title->setStyleSheet(QStringLiteral("background: #000080; color: white;"));
    // Title mouse events go to eventFilter, which turns a drag into a panel move.
    title->installEventFilter(this);
    auto* close = new QToolButton(panel_);
    close->setText(s("×"));
    connect(close, &QToolButton::clicked, panel_, &QWidget::hide);
    titleRow->addWidget(title, 1);
    titleRow->addWidget(close);
    l->addLayout(titleRow);
    nameBox_ = new QLineEdit(panel_);
    nameBox_->setReadOnly(true);
    l->addWidget(nameBox_);
    grid_ = new QTableWidget(0, 2, panel_);
    grid_->setHorizontalHeaderLabels({s("属性名"), s("属性值")});
    grid_->verticalHeader()->hide();
    grid_->horizontalHeader()->setStretchLastSection(true);
    grid_->setColumnWidth(0, 64);
    l->addWidget(grid_);
    // Filling the grid also emits cellChanged; filling_ suppresses those calls, and only edits in
    // the value column reach setProperty.
    connect(grid_, &QTableWidget::cellChanged, this, [this](int row, int column) {
        if (filling_ || column != 1)
            return;
        setProperty(grid_->item(row, 0)->text(), grid_->item(row, 1)->text());
    });
}

// On press it stores the offset between the cursor and the panel's position; each move keeps that
// offset. Example: a press at (700,100) with the panel at (609,80) stores (91,20), and moving to
// (710,130) places the panel at (619,110). Both events are consumed.
bool TBuildForm::eventFilter(QObject* watched, QEvent* event)
{
    // Dragging the panel's title moves the panel.
    if (watched->objectName() == QLatin1String("PropertyTitle")) {
        if (event->type() == QEvent::MouseButtonPress) {
            dragFrom_ = static_cast<QMouseEvent*>(event)->globalPosition().toPoint() - panel_->pos();
            return true;
        }
        if (event->type() == QEvent::MouseMove) {
            panel_->move(static_cast<QMouseEvent*>(event)->globalPosition().toPoint() - dragFrom_);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TBuildForm::refresh()
{
    // The surface is resized first, then the grid and field list are rebuilt from the current
    // selection.
    surface_->syncSize();
    showProperties();
    fillFieldList();
}

// Reads a row's displayed value: a combo box's current text, the stored UserRole copy behind a
// button, or the plain item text. A missing row gives an empty string.
QString TBuildForm::propertyValue(const QString& row) const
{
    for (int r = 0; r < grid_->rowCount(); ++r)
        if (grid_->item(r, 0)->text() == row) {
            if (auto* c = qobject_cast<QComboBox*>(grid_->cellWidget(r, 1)))
                return c->currentText();
            if (grid_->cellWidget(r, 1))
                return grid_->item(r, 1)->data(Qt::UserRole).toString();
            return grid_->item(r, 1) ? grid_->item(r, 1)->text() : QString();
        }
    return {};
}

void TBuildForm::showProperties()
{
    // Raised for the whole rebuild, so items added here do not echo back through cellChanged into
    // setProperty.
    filling_ = true;
    grid_->clearContents();
    grid_->setRowCount(0);
    const FormElement* e = design_.selected();
    nameBox_->setText(e ? e->name : QString());
    // With no selection the grid stays empty and the name box is cleared.
    if (!e) {
        filling_ = false;
        surface_->update();
        return;
    }
    const QStringList rows = rowsOf(e->kind);
    grid_->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        const QString& name = rows[r];
        auto* key = new QTableWidgetItem(name);
        key->setFlags(Qt::ItemIsEnabled);
        grid_->setItem(r, 0, key);
        QString value;
        QStringList pick;
        std::function<void()> dialog;
        if (name == s("名称")) value = e->name;
        else if (name == s("内容")) value = e->text;
        else if (name == s("字体")) {
            value = e->fontName + QLatin1Char('[') + QString::number(e->fontSize) + QLatin1Char(']');
            dialog = [this] { fontCommand(); };
        } else if (name == s("字体颜色")) {
            value = QString::number(e->fontColor.code);
            dialog = [this] { colorCommand(false); };
        } else if (name == s("填充色")) {
            value = QString::number(e->color.code);
            dialog = [this] { colorCommand(true); };
        } else if (name == s("左边距")) value = number(e->left);
        else if (name == s("上边距")) value = number(e->top);
        else if (name == s("宽度")) value = number(e->width());
        else if (name == s("高度")) value = number(e->height());
        else if (name == s("自动高度")) { value = e->autoSize ? YesNo[0] : YesNo[1]; pick = YesNo; }
        else if (name == s("锁定部件")) { value = e->locked ? YesNo[0] : YesNo[1]; pick = YesNo; }
        else if (name == s("水平对齐")) { value = Alignments.value(e->alignment); pick = Alignments; }
        else if (name == s("绑定数据表")) value = table_;
        else if (name == s("绑定字段")) { value = e->fieldName; pick = QStringList{QString()} + fieldsFor(e->kind); }
        // Rows with a button or a pick list show the value in that control alone.
        auto* item = new QTableWidgetItem(dialog || !pick.isEmpty() ? QString() : value);
        // The raw value is kept on the item so propertyValue can read it even where a button or
        // combo covers the cell.
        item->setData(Qt::UserRole, value);
        // The table row is read-only here because the table comes only from chooseTable.
        if (name == s("绑定数据表") || dialog || !pick.isEmpty())
            item->setFlags(Qt::ItemIsEnabled);
        grid_->setItem(r, 1, item);
        if (dialog) {
            auto* b = new QPushButton(value + s(" …"), grid_);
            b->setFlat(true);
            connect(b, &QPushButton::clicked, this, dialog);
            grid_->setCellWidget(r, 1, b);
        } else if (!pick.isEmpty()) {
            auto* c = new QComboBox(grid_);
            c->addItems(pick);
            c->setCurrentText(value);
            // textActivated fires only on a user choice, not on the setCurrentText above, so
            // filling a combo writes nothing back. The row name is captured by value.
            connect(c, &QComboBox::textActivated, this, [this, name](const QString& t) { setProperty(name, t); });
            grid_->setCellWidget(r, 1, c);
        }
    }
    filling_ = false;
    surface_->update();
}

// Writes one grid row back into the selected element. It returns false when nothing is selected,
// when the row is unknown, or when the value is refused.
bool TBuildForm::setProperty(const QString& row, const QString& value)
{
    FormElement* e = design_.selected();
    if (!e)
        return false;
    bool ok = true;
    if (row == s("名称")) {
        // A name is refused if elementNameProblem objects to it, or if another element of the same
        // kind already has it, compared without regard to case.
        QString problem = elementNameProblem(value);
        for (const FormElement& other : design_.screen().list(e->kind))
            if (&other != e && other.name.compare(value, Qt::CaseInsensitive) == 0)
                problem = s("名称“%1”已经存在！  ").arg(value);
        if (!problem.isEmpty()) {
            Messenger::current().warning(problem, WarnBang);
            ok = false;
        } else {
            e->name = value;
        }
    } else if (row == s("内容")) {
        e->text = value;
    } else if (row == s("左边距") || row == s("上边距") || row == s("宽度") || row == s("高度")) {
        // Left and top move the element and keep its size; width and height move only the right or
        // bottom edge. Example: with left 10 and right 60, setting left to 30 first sets right =
        // 30 + 50 = 80 while width() is still 50, then sets left to 30.
        const auto v = pixels(value);
        ok = v.has_value();
        if (ok && row == s("左边距")) {
            e->right = *v + e->width();
            e->left = *v;
        } else if (ok && row == s("上边距")) {
            e->bottom = *v + e->height();
            e->top = *v;
        } else if (ok && row == s("宽度")) {
            e->right = e->left + *v;
        } else if (ok) {
            e->bottom = e->top + *v;
        }
    } else if (row == s("自动高度")) {
        // Any text other than the first YesNo entry counts as no.
        e->autoSize = value == YesNo[0];
        // Turning auto height on snaps the bottom to one line of the element's font.
        if (e->autoSize)
            e->bottom = e->top + FormSurface::lineHeight(*e);
    } else if (row == s("锁定部件")) {
        e->locked = value == YesNo[0];
    } else if (row == s("水平对齐")) {
        // Unknown text gives indexOf −1, which is stored as 0, the first alignment.
        e->alignment = std::max(0, int(Alignments.indexOf(value)));
    } else if (row == s("绑定字段")) {
        // An empty value clears only the field name; the element's table and text stay as they
        // were.
        ok = value.isEmpty() ? (e->fieldName.clear(), true) : bindField(value);
    } else {
        ok = false;
    }
    // The list shows what the element now holds (a refused value goes back).
    QMetaObject::invokeMethod(this, [this] { showProperties(); }, Qt::QueuedConnection);
    surface_->update();
    return ok;
}

// Binds a field to the selected element by kind. A label takes the field name as its text. Memo
// and image boxes accept only fields of their own dictionary type. An edit box accepts any field.
// Bound boxes also take the table and, except images, a sample text from the single loaded row.
bool TBuildForm::bindField(const QString& field)
{
    FormElement* e = design_.selected();
    if (!e || field.isEmpty())
        return false;
    switch (e->kind) {
    case ElementKind::Label:
        e->text = field;
        break;
    case ElementKind::Memo:
        if (!memoFields_.contains(field)) {
            Messenger::current().warning(QLatin1Char('"') + field + s("\"字段不属于备注型"), WarnBang);
            return false;
        }
        e->fieldName = field;
        e->tableName = table_;
        e->text = sampleText(field);
        break;
    case ElementKind::Image:
        if (!imageFields_.contains(field)) {
            Messenger::current().warning(QLatin1Char('"') + field + s("\"字段不属于图象型"), WarnBang);
            return false;
        }
        e->fieldName = field;
        e->tableName = table_;
        break;
    case ElementKind::Edit:
        e->fieldName = field;
        e->tableName = table_;
        e->text = sampleText(field);
        break;
    }
    QMetaObject::invokeMethod(this, [this] { showProperties(); }, Qt::QueuedConnection);
    surface_->update();
    return true;
}

// Binary values such as image data give an empty sample; a field that is missing from the row also
// converts to empty text.
QString TBuildForm::sampleText(const QString& field) const
{
    const QVariant v = sample_.value(field);
    return v.typeId() == QMetaType::QByteArray ? QString() : v.toString();
}

// Edit boxes are offered only fields that are neither memo nor image. Labels are offered every
// database column, not the dictionary fields.
QStringList TBuildForm::fieldsFor(ElementKind kind) const
{
    switch (kind) {
    case ElementKind::Edit: return otherFields_;
    case ElementKind::Memo: return memoFields_;
    case ElementKind::Image: return imageFields_;
    case ElementKind::Label: return columns_;
    }
    return {};
}

void TBuildForm::fillFieldList()
{
    fields_->clear();
    if (design_.selected())
        fields_->addItems(fieldsFor(design_.selection().kind));
}

void TBuildForm::fontCommand()
{
    FormElement* e = design_.selected();
    if (!e)
        return;
    QFont f(e->fontName, e->fontSize);
    f.setBold(e->bold);
    f.setItalic(e->italic);
    f.setUnderline(e->underline);
    bool ok = false;
    f = QFontDialog::getFont(&ok, f, this);
    if (!ok)
        return;
    e->fontName = f.family();
    // pointSize() is −1 for a pixel-sized font, so the size is clamped to at least 1.
    e->fontSize = std::max(1, f.pointSize());
    e->bold = f.bold();
    e->italic = f.italic();
    e->underline = f.underline();
    // An auto-height edit box is re-snapped, because its line height depends on the font just
    // chosen.
    if (e->kind == ElementKind::Edit && e->autoSize)
        e->bottom = e->top + FormSurface::lineHeight(*e);
    showProperties();
}

void TBuildForm::colorCommand(bool fill)
{
    FormElement* e = design_.selected();
    if (!e)
        return;
    // Refers directly to the fill colour or the font colour, so the dialog result is written into
    // the element.
    WinColor& target = fill ? e->color : e->fontColor;
    const QColor c = QColorDialog::getColor(target.toQColor(), this);
    // Cancelling the dialog returns an invalid colour and leaves the element unchanged.
    if (!c.isValid())
        return;
    target = WinColor::fromQColor(c);
    showProperties();
}

void TBuildForm::backgroundCommand()
{
    // The background is a property of the template, not of an element, so no selection is needed.
    const QColor c = QColorDialog::getColor(design_.screen().color.toQColor(), this);
    if (!c.isValid())
        return;
    design_.screen().color = WinColor::fromQColor(c);
    surface_->update();
}

// --- table, files ---

bool TBuildForm::chooseTable()
{
    // With a database, the systems offered are those the current user is permitted. Without one,
    // every name in the SysName section is offered.
    const QStringList systems = db_ ? permittedSystems(Folders::dataIni(), *db_, CurrentUser::instance())
                                    : Folders::dataIni().readSection(QStringLiteral("SysName"));
    TSelFormTable d(systems, this);
    // A cancelled dialog or an empty table changes nothing.
    if (d.exec() != QDialog::Accepted || d.table().isEmpty())
        return false;
    return useTable(d.table(), d.modes());
}

bool TBuildForm::useTable(const QString& table, FormModes modes)
{
    if (db_) {
        const std::optional<QStringList> allowed = queryableTables(Folders::dataIni(), *db_, CurrentUser::instance());
        // A missing list means no restriction; only a present list that lacks the table refuses
        // it.
        if (allowed && !allowed->contains(table, Qt::CaseInsensitive)) {
            Messenger::current().warning(s("表") + table + s("不在您可以使用的信息系统中！  "), WarnBang);
            return false;
        }
    }
    // The table and form name are set before the field load. A database error below leaves them
    // set with partial or empty field lists, and the call still returns true.
    modes_ = modes;
    formName_ = assignmentFor(table, modes).formName;
    table_ = table;
    design_.screen().tableName = table;
    memoFields_.clear();
    imageFields_.clear();
    otherFields_.clear();
    columns_.clear();
    sample_.clear();
    if (db_) {
        try {
            // Fields are sorted by the dictionary's type text: memo, image, or everything else.
            for (const FieldEntry& f : FieldDictionary(*db_).entries(table)) {
                if (f.DType == s("备注型"))
                    memoFields_ << f.FName;
                else if (f.DType == s("图像型"))
                    imageFields_ << f.FName;
                else
                    otherFields_ << f.FName;
            }
            for (const ColumnInfo& c : db_->columns(table))
                columns_ << c.name;
            // One row for the boxes' sample texts: never the whole table.
            sample_ = db_->firstRow(table);
        } catch (const Error& e) {
            Messenger::current().error(e.message(), s("错误   "));
        }
    }
    setWindowTitle(Caption + QLatin1Char('\\') + table);
    fillFieldList();
    return true;
}

// When no template file exists for the new form name, the elements already on the area stay and
// become the new form. When one exists and the user declines, that file is opened instead. When
// the user confirms, a fresh template keeps the area's size and colour but no elements.
void TBuildForm::newTemplate()
{
    if (!chooseTable())
        return;
    if (!QFile::exists(templatePath()))
        return; // the elements on the area stay
    const auto answer = Messenger::current().question(s("此报表文件已经存在,确实要新建吗?  "), Warn2,
                                                      Messenger::Buttons::OkCancel);
    if (answer != Messenger::Answer::Ok) {
        openFile();
        return;
    }
    FormTemplate fresh;
    fresh.tableName = table_;
    fresh.width = design_.screen().width;
    fresh.height = design_.screen().height;
    fresh.color = design_.screen().color;
    design_.setScreen(fresh);
    refresh();
}

bool TBuildForm::openTemplate()
{
    // The file is read only after a table was chosen.
    return chooseTable() && openFile();
}

bool TBuildForm::openFile()
{
    const QString path = formTemplatePath(Folders::programFolder(), formName_);
    // An empty path from formTemplatePath is taken to mean that no template file exists.
    if (path.isEmpty()) {
        Messenger::current().warning(s("没有此界面文件!  "), Warn3);
        return false;
    }
    setWindowTitle(path);
    design_.setScreen(readFormTemplate(path, table_));
    refresh();
    return true;
}

// The checks run in this order: a table, every element bound, admin rights, a form name. Without a
// table it only offers the table dialog and returns false, so the user has to save again.
bool TBuildForm::save()
{
    if (table_.isEmpty()) {
        chooseTable();
        return false;
    }
    const QString problem = design_.unboundProblem();
    if (!problem.isEmpty()) {
        Messenger::current().warning(problem, WarnBang);
        return false;
    }
    if (!CurrentUser::instance().rights.type) {
        Messenger::current().warning(s("只有管理员可以保存界面：它是每个用户看到的界面！  "), WarnBang);
        return false;
    }
    if (formName_.isEmpty()) {
        Messenger::current().warning(s("请先设置界面模式！  "), WarnBang);
        return false;
    }
    // A copy is written, with the table name forced to the current table.
    FormTemplate t = design_.screen();
    t.tableName = table_;
    try {
        // The template file is written before the assignment. If writing the assignment throws,
        // the template file stays as written.
        writeFormTemplate(t, templatePath());
        ConfigFile ini = Folders::dataIni();
        writeAssignment(ini, table_, modes_);
    } catch (const Error& e) {
        Messenger::current().error(e.message(), s("错误   "));
        return false;
    }
    status_->showMessage(templatePath());
    return true;
}

void TBuildForm::modeCommand()
{
    TModeForm d(this);
    // Without a chosen table the chosen modes are ignored.
    if (d.exec() != QDialog::Accepted || table_.isEmpty())
        return;
    // Written with the template on save.
    modes_ = d.modes();
    formName_ = assignmentFor(table_, modes_).formName;
}

void TBuildForm::pageSizeCommand()
{
    TPageSizeForm d(table_, design_.screen().width, design_.screen().height, this);
    d.exec();
    const QSize size = d.result();
    // A size that is not positive in both dimensions leaves the area unchanged.
    if (size.width() > 0 && size.height() > 0) {
        design_.screen().width = size.width();
        design_.screen().height = size.height();
        refresh();
    }
}

void TBuildForm::moveAllCommand(int direction)
{
    static const char* const words[] = {"上移", "下移", "左移", "右移"};
    // Direction 0 moves up, 1 down, 2 left, 3 right; the clamp keeps the word index inside the
    // array.
    const QString word = s(words[std::clamp(direction, 0, 3)]);
    const QString answer = Messenger::current().input(s("输入") + word + s("距离"), word + s("距离"), QString());
    const auto n = pixels(answer);
    // Input that is not a number, or is zero or negative, moves nothing.
    if (!n || *n <= 0)
        return;
    // Example: direction 2 with input "15" gives dx = −15 and dy = 0.
    const int dx = direction == 2 ? -*n : direction == 3 ? *n : 0;
    const int dy = direction == 0 ? -*n : direction == 1 ? *n : 0;
    design_.moveAll(dx, dy);
    refresh();
}

} // namespace kesto::form
