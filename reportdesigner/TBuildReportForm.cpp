/*
 * Hosts the report designer dialog, which owns the ReportTemplate being edited and a PropertySheet
 * bound to it, builds menu and toolbar actions that call its slots, and turns the ruler panel's
 * clicks, drags and releases into template changes. Most edits follow one path: the template
 * changes, afterLayoutChange keeps currentBand_ and selected_ valid and rebuilds the strips when
 * bands come or go, and showSubject refills the property panel from the sheet's rows. The state
 * shared across slots is the selected element index, the current band id, an armed tool or paste,
 * and the clipboard. Field lists come from the database through fieldsOf, which checks
 * tableAllowed and caches by table name.
 */
#include "reportdesigner/TBuildReportForm.h"

#include "core/SourceText.h"

#include "controls/Messenger.h"
#include "reportdesigner/template/TemplateLimits.h"
#include "core/Error.h"
#include "core/auth/UserRights.h"
#include "core/config/Folders.h"
#include "core/db/Database.h"
#include "core/workspace/CatalogueMenu.h"
#include "reportdesigner/DesignerIcons.h"
#include "reportdesigner/TPropertyPanel.h"
#include "reportdesigner/TRulerPanel.h"
#include "reportdesigner/TSelTableForm.h"
#include "reportdesigner/template/TemplateFile.h"
#include "reportdesigner/template/TemplateRegistry.h"

#include <QAction>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <QScrollArea>
#include <QToolBar>
#include <QVBoxLayout>

namespace kesto::report {
namespace {

// The bare caption; setCaptionText appends a table name or path to it after a backslash.
const QString Title = QStringLiteral("报表设计器");

// "宋体" 9, mapped to an installed Song/Ming face when the caller has not mapped it; the
// rulers' "MS Serif" to a serif face.
QFont windowFont()
{
    // Substitutions are added only when none exist, so a mapping the caller already made wins; the
    // font asked for stays "宋体" at size 9 either way.
    const QString song = QStringLiteral("宋体");
    if (QFont::substitutes(song).isEmpty())
        QFont::insertSubstitutions(song, {QStringLiteral("AR PL UMing CN"), QStringLiteral("Noto Serif CJK SC"),
                                          QStringLiteral("Noto Sans CJK SC")});
    const QString serif = QStringLiteral("MS Serif");
    if (QFont::substitutes(serif).isEmpty())
        QFont::insertSubstitutions(serif, {QStringLiteral("DejaVu Serif"), QStringLiteral("Liberation Serif")});
    return QFont(song, 9);
}

} // namespace

// sheet_ binds to t_ by reference, so t_ must be initialised first; later assignments to t_
// replace its contents in place and the sheet keeps seeing the live template.
TBuildReportForm::TBuildReportForm(Database* db, QWidget* parent)
    : QDialog(parent)
    , db_(db)
    , t_(ReportTemplate::newDesign())
    , sheet_(t_)
{
    setObjectName(QStringLiteral("TBuildReportForm"));
    setWindowTitle(Title);
    setFont(windowFont());
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    resize(799, 572);
    // Centres the 799-pixel window horizontally and pins it to the top of the available area; on a
    // 1920-wide screen starting at 0 the left edge lands at (1920 - 799) / 2 = 560.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().left() + (screen->availableGeometry().width() - 799) / 2,
             screen->availableGeometry().top());
    // Both hooks call back into this dialog, so the sheet's pick lists and table checks go through
    // the same database and field cache as the panel.
    sheet_.setFieldSource([this](const QString& table) { return fieldsOf(table); });
    sheet_.setTableFilter([this](const QString& table) { return tableAllowed(table); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    menuBar_ = new QMenuBar(this);
    layout->setMenuBar(menuBar_);
    toolBar_ = new QToolBar(this);
    toolBar_->setIconSize(QSize(16, 16));
    layout->addWidget(toolBar_);
    scroll_ = new QScrollArea(this);
    scroll_->setBackgroundRole(QPalette::Dark);
    ruler_ = new TRulerPanel(this);
    scroll_->setWidget(ruler_);
    layout->addWidget(scroll_, 1);
    // The menu lambdas read panel_ only when triggered, so building them before panel_ exists is
    // harmless.
    buildMenus();

    panel_ = new TPropertyPanel(this);
    // Places the floating panel 24 pixels in from the right edge and 60 down, using the width set
    // by resize above.
    panel_->move(width() - panel_->width() - 24, 60);
    panel_->show();
    panel_->raise();
    showSubject(Subject::page());
}

TBuildReportForm::~TBuildReportForm() = default;

// Keys are "menu/entry" for menu actions and "tool/hint" for toolbar actions; an unknown key gives
// a null pointer.
QAction* TBuildReportForm::action(const QString& menuPath) const
{
    return actions_.value(menuPath);
}

void TBuildReportForm::buildMenus()
{
    // Every menu action is wrapped so that an Error thrown by its slot is shown as a message
    // instead of leaving the Qt event handler; inserting a key that already exists replaces the
    // earlier action in actions_.
    auto add = [this](QMenu* menu, const QString& path, const QString& text, auto slot) {
        QAction* a = menu->addAction(text);
        actions_.insert(path + QLatin1Char('/') + text, a);
        connect(a, &QAction::triggered, this, [this, slot] {
            try {
                slot();
            } catch (const Error& e) {
                Messenger::current().error(e.message(), kesto::s("错误   "));
            }
        });
        return a;
    };
    QMenu* file = menuBar_->addMenu(kesto::s("文件"));
    add(file, kesto::s("文件"), kesto::s("新建"), [this] { newReport(); });
    add(file, kesto::s("文件"), kesto::s("打开"), [this] { openTemplate(); });
    add(file, kesto::s("文件"), kesto::s("保存"), [this] { save(); });
    add(file, kesto::s("文件"), kesto::s("另存为"), [this] { saveAs(); });
    file->addSeparator();
    add(file, kesto::s("文件"), kesto::s("退出"), [this] { close(); });
    QMenu* edit = menuBar_->addMenu(kesto::s("编辑"));
    add(edit, kesto::s("编辑"), kesto::s("复制"), [this] { copySelected(); });
    add(edit, kesto::s("编辑"), kesto::s("剪切"), [this] { cutSelected(); });
    add(edit, kesto::s("编辑"), kesto::s("粘贴"), [this] { armPaste(); });
    add(edit, kesto::s("编辑"), kesto::s("删除"), [this] { deleteSelected(); });
    QMenu* bands = menuBar_->addMenu(kesto::s("增加区域"));
    add(bands, kesto::s("增加区域"), kesto::s("分组头"), [this] { addGroupHeader(); });
    add(bands, kesto::s("增加区域"), kesto::s("分组尾"), [this] { addGroupFooter(); });
    add(bands, kesto::s("增加区域"), kesto::s("从表明细"), [this] { addDetailTable(); });
    QMenu* settings = menuBar_->addMenu(kesto::s("设置"));
    add(settings, kesto::s("设置"), kesto::s("页面设置"), [this] { showPageSettings(); });
    // Indexed by id - 1 for the fixed band ids 1 through FixedBandCount, so that count may not
    // exceed the six captions listed.
    const char* bandEntries[] = {"页眉设置", "表头设置", "字段标题", "数据内容", "表尾设置", "页脚设置"};
    for (int id = 1; id <= FixedBandCount; ++id)
        add(settings, kesto::s("设置"), kesto::s(bandEntries[id - 1]), [this, id] { showBandSettings(id); });
    QMenu* view = menuBar_->addMenu(kesto::s("视图"));
    // "×" hides the panel; this brings it back.
    add(view, kesto::s("视图"), kesto::s("属性栏"), [this] {
        panel_->show();
        panel_->raise();
    });

    // Same Error wrapping as the menu entries; the "tool/" prefix keeps toolbar keys apart from
    // the menu key of an entry with the same text.
    auto tool = [this](const QString& hint, const QIcon& icon, auto slot) {
        QAction* a = toolBar_->addAction(icon, hint);
        a->setToolTip(hint);
        actions_.insert(QStringLiteral("tool/") + hint, a);
        connect(a, &QAction::triggered, this, [this, slot] {
            try {
                slot();
            } catch (const Error& e) {
                Messenger::current().error(e.message(), kesto::s("错误   "));
            }
        });
    };
    tool(kesto::s("新建"), commandIcon(Command::New), [this] { newReport(); });
    tool(kesto::s("打开"), commandIcon(Command::Open), [this] { openTemplate(); });
    tool(kesto::s("保存"), commandIcon(Command::Save), [this] { save(); });
    toolBar_->addSeparator();
    tool(kesto::s("复制"), commandIcon(Command::Copy), [this] { copySelected(); });
    tool(kesto::s("剪切"), commandIcon(Command::Cut), [this] { cutSelected(); });
    tool(kesto::s("粘贴"), commandIcon(Command::Paste), [this] { armPaste(); });
    tool(kesto::s("删除"), commandIcon(Command::Delete), [this] { deleteSelected(); });
    toolBar_->addSeparator();
    // One button per element kind code from 1 to ElementKindCount; each one arms that kind for the
    // next release in a band.
    for (int code = 1; code <= ElementKindCount; ++code) {
        const auto kind = ElementKind(code);
        tool(kindHint(kind), toolIcon(kind), [this, kind] { armTool(kind); });
    }
    toolBar_->addSeparator();
    tool(kesto::s("属性栏"), commandIcon(Command::Properties), [this] {
        panel_->show();
        panel_->raise();
    });
    tool(kesto::s("退出"), commandIcon(Command::Exit), [this] { close(); });
}

// Gives the top-to-bottom order of band ids drawn as strips: present fixed bands, group headers,
// the detail band, then each detail table framed by the headers and footers whose tableNo matches
// it. With two tables and one header of tableNo 1 the order is table 0, that header, table 1.
QList<int> TBuildReportForm::stripOrder() const
{
    QList<int> out;
    auto fixedIf = [&](BandKind k) {
        if (t_.fixedBand(k).present)
            out.append(t_.fixedBand(k).id);
    };
    fixedIf(BandKind::PageHeader);
    fixedIf(BandKind::Title);
    fixedIf(BandKind::ColumnHeader);
    for (const ReportBand& b : t_.groupHeaders)
        out.append(b.id);
    fixedIf(BandKind::Detail);
    for (int i = 0; i < t_.detailTables.size(); ++i) {
        for (const ReportBand& h : t_.detailHeaders)
            if (h.tableNo == i)
                out.append(h.id);
        out.append(t_.detailTables[i].id);
        for (const ReportBand& f : t_.detailFooters)
            if (f.tableNo == i)
                out.append(f.id);
    }
    // Headers and footers of no table stay visible, so their elements can be reached.
    for (const QList<ReportBand>* list : {&t_.detailHeaders, &t_.detailFooters})
        for (const ReportBand& b : *list)
            if (b.tableNo < 0 || b.tableNo >= t_.detailTables.size())
                out.append(b.id);
    // Group footers come after every detail table and before the summary and page footer.
    for (const ReportBand& b : t_.groupFooters)
        out.append(b.id);
    fixedIf(BandKind::Summary);
    fixedIf(BandKind::PageFooter);
    return out;
}

void TBuildReportForm::setCaptionText(const QString& tail)
{
    // With a tail such as "a.prn" the caption becomes Title, a backslash, then "a.prn"; an empty
    // tail restores the bare title.
    setWindowTitle(tail.isEmpty() ? Title : Title + QLatin1Char('\\') + tail);
}

// When chooseFile_ is set it answers instead of any dialog; otherwise both dialogs start in the
// data folder and an empty string means the user cancelled.
QString TBuildReportForm::askFile(bool save)
{
    if (chooseFile_)
        return chooseFile_(save);
    const QString folder = Folders::dataFolder();
    if (save) {
        QFileDialog dialog(this, QString(), folder, kesto::s("模板文件 (*.prn)"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("prn"));
        // A rejected dialog or one with no file selected yields an empty path.
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first()
                                                                                       : QString();
    }
    return QFileDialog::getOpenFileName(this, QString(), folder, QStringLiteral("(*.prn)"));
}

// The chooseTable_ hook is tried first, then the picker when a database is present; with neither,
// nothing is chosen and false is returned.
bool TBuildReportForm::chooseMasterTable()
{
    std::pair<QString, QString> chosen;
    if (chooseTable_) {
        chosen = chooseTable_();
    } else if (db_) {
        TSelTableForm picker(*db_, this);
        if (picker.exec() == QDialog::Accepted)
            chosen = {picker.system(), picker.table()};
    }
    // Only an empty table name counts as cancelled; the system name is taken as it comes.
    if (chosen.second.isEmpty())
        return false;
    t_.sysName = chosen.first;
    t_.tableName = chosen.second;
    panel_->setFields(masterFields());
    return true;
}

void TBuildReportForm::newReport()
{
    // On cancel the template and caption stay as they were.
    if (!chooseMasterTable())
        return;
    setCaptionText(t_.tableName);
    ruler_->update();
}

void TBuildReportForm::openTemplate()
{
    const QString path = askFile(false);
    if (!path.isEmpty())
        openTemplateFile(path);
}

bool TBuildReportForm::openTemplateFile(const QString& path)
{
    // If reading throws, the assignment never happens, t_ keeps the previous design, and the menu
    // wrapper shows the Error.
    t_ = readTemplateFile(path, ReadPurpose::Design);
    // Damaged sizes would draw nothing or overflow the strips: brought into range and
    // listed, so saving keeps a template that prints.
    if (const QList<OutOfRange> changed = clampToRange(t_); !changed.isEmpty()) {
        QStringList lines;
        for (const OutOfRange& c : changed)
            lines << c.text() + QStringLiteral(" → %1").arg(c.clamped());
        Messenger::current().warning(kesto::s("模板中以下尺寸超出范围，已调整：\n") + lines.join(QLatin1Char('\n')), kesto::s("警告   "));
    }
    // Indices, the current band, an armed tool and an armed paste all refer to the previous
    // template, so each is cleared before the new one is shown.
    path_ = path;
    selected_ = -1;
    currentBand_ = 0;
    tool_.reset();
    pasteArmed_ = false;
    templateOpen_ = true;
    panel_->setFields(masterFields());
    // Strips are rebuilt before the page rows are shown, so the panel and ruler describe the new
    // template together.
    afterLayoutChange();
    showSubject(Subject::page());
    setCaptionText(path_);
    return true;
}

bool TBuildReportForm::writeTo(const QString& path)
{
    // The file and its registration are what every user prints from "特殊报表".
    if (!CurrentUser::instance().rights.type) {
        Messenger::current().warning(kesto::s("只有管理员可以保存报表：它是每个用户打印的报表！  "), kesto::s("警告!   "));
        return false;
    }
    // With two or more columns the detail band's width is set from detailWidth before writing, so
    // the file carries the width that layout produces.
    if (t_.page.columns >= 2)
        t_.fixedBand(BandKind::Detail).width = t_.detailWidth();
    try {
        ConfigFile registry = Folders::dataIni();
        saveTemplate(t_, path, registry, Folders::dataFolder());
    } catch (const Error& e) {
        Messenger::current().error(e.message(), kesto::s("错误   "));
        // On failure path_ is left unchanged, so a later save still targets the previous file.
        return false;
    }
    path_ = path;
    setCaptionText(path_);
    return true;
}

namespace {
QString withPrnSuffix(QString path)
{
    // The check ignores case: "a.PRN" is kept as it is, while "a" becomes "a.prn".
    if (!path.endsWith(QStringLiteral(".prn"), Qt::CaseInsensitive))
        path += QStringLiteral(".prn");
    return path;
}
} // namespace

void TBuildReportForm::save()
{
    // Without a master table, save starts a new report instead and writes nothing.
    if (t_.tableName.isEmpty()) {
        newReport();
        return;
    }
    QString path = path_;
    // Only a template with no known path asks for a file; later saves go straight to path_.
    if (path.isEmpty()) {
        path = askFile(true);
        if (path.isEmpty())
            return;
        path = withPrnSuffix(path);
    }
    writeTo(path);
}

void TBuildReportForm::saveAs()
{
    // Unlike save, this always asks for a file, even when path_ is set.
    if (t_.tableName.isEmpty()) {
        newReport();
        return;
    }
    const QString path = askFile(true);
    if (!path.isEmpty())
        writeTo(withPrnSuffix(path));
}

namespace {
void refuseTenth()
{
    Messenger::current().warning(QString::fromUtf8("同一种区域最多只能有9个！  "), QString::fromUtf8("警告   "));
}
} // namespace

void TBuildReportForm::addDetailTable()
{
    // TooMany means the band was not added, so the layout is left alone and only the warning is
    // shown.
    if (t_.addDetailTable() == BandChange::TooMany)
        return refuseTenth();
    afterLayoutChange();
    // currentBand_ is set after afterLayoutChange so the new band becomes current whatever that
    // call decided about the old one.
    currentBand_ = t_.detailTables.last().id;
    // Code 41 with the new band's position in detailTables, the last index.
    showSubject({41, int(t_.detailTables.size()) - 1});
}

void TBuildReportForm::addGroupHeader()
{
    if (t_.addGroupHeader() == BandChange::TooMany)
        return refuseTenth();
    afterLayoutChange();
    currentBand_ = t_.groupHeaders.last().id;
    showSubject({51, int(t_.groupHeaders.size()) - 1});
}

void TBuildReportForm::addGroupFooter()
{
    if (t_.addGroupFooter() == BandChange::TooMany)
        return refuseTenth();
    afterLayoutChange();
    currentBand_ = t_.groupFooters.last().id;
    showSubject({61, int(t_.groupFooters.size()) - 1});
}

void TBuildReportForm::showPageSettings()
{
    showSubject(Subject::page());
}

void TBuildReportForm::showBandSettings(int bandId)
{
    const ReportBand* b = t_.band(bandId);
    // Unknown or absent bands are ignored and the panel keeps its subject.
    if (!b || !b->present)
        return;
    currentBand_ = bandId;
    showSubject(Subject::ofBand(t_, bandId));
    ruler_->update();
}

void TBuildReportForm::armTool(ElementKind kind)
{
    // A tool is armed only while some band is current; otherwise the press does nothing.
    if (currentBand_ != 0)
        tool_ = kind;
}

void TBuildReportForm::copySelected()
{
    if (selected_ >= 0)
        clipboard_ = t_.elements[selected_];
}

void TBuildReportForm::cutSelected()
{
    // Copy must come first, because deleteSelected clears selected_.
    copySelected();
    deleteSelected();
}

void TBuildReportForm::armPaste()
{
    if (clipboard_)
        pasteArmed_ = true;
}

void TBuildReportForm::deleteSelected()
{
    if (selected_ < 0)
        return;
    // After removal the panel shows the rows of the band that was current, and the chooser is
    // rebuilt from the shorter element list.
    t_.removeElement(selected_);
    selected_ = -1;
    panel_->refreshChooser(t_);
    showSubject(Subject::ofBand(t_, currentBand_));
    ruler_->update();
}

void TBuildReportForm::pickBand(int bandId, bool byCaption)
{
    currentBand_ = bandId;
    // Choosing band id 3 or 4 reloads the master table's fields into the panel.
    if (bandId == 3 || bandId == 4)
        panel_->setFields(masterFields());
    if (byCaption)
        showBandProperties(bandId);
    ruler_->update();
}

// The kinds are tried in hitTestKindOrder, so an earlier kind wins over a later one at the same
// point; within a kind the lowest index wins. The handle out-parameter may be null.
int TBuildReportForm::elementAt(int bandId, QPoint p, Handle* handle) const
{
    for (ElementKind kind : hitTestKindOrder())
        for (int i = 0; i < t_.elements.size(); ++i) {
            const ReportElement& e = t_.elements[i];
            if (e.kind != kind || e.bandId != bandId)
                continue;
            const Handle h = handleAt({e.left, e.top, e.right, e.bottom}, p);
            if (h != Handle::None) {
                if (handle)
                    *handle = h;
                return i;
            }
        }
    if (handle)
        *handle = Handle::None;
    return -1;
}

void TBuildReportForm::selectElement(int index)
{
    // Out-of-range indices are ignored; selecting an element also makes its band current.
    if (index < 0 || index >= t_.elements.size())
        return;
    selected_ = index;
    currentBand_ = t_.elements[index].bandId;
    showSubject(Subject::ofElement(t_, index));
    ruler_->update();
}

void TBuildReportForm::showBandProperties(int bandId)
{
    showSubject(Subject::ofBand(t_, bandId));
}

QRect TBuildReportForm::dragSelected(Handle h, QPoint delta, QPoint mouse)
{
    if (selected_ < 0)
        return {};
    ReportElement& e = t_.elements[selected_];
    // A locked element keeps its edges, yet its box is still returned so the caller can redraw it.
    if (!e.locked) {
        const Edges moved = dragged({e.left, e.top, e.right, e.bottom}, h, delta, mouse);
        e.setEdges(moved.left, moved.top, moved.right, moved.bottom);
    }
    return e.box();
}

void TBuildReportForm::place(ReportElement& e)
{
    templateOpen_ = true;
    // Assumes e is the element just appended by addElement, so its index is the last one.
    selected_ = int(t_.elements.size()) - 1;
    currentBand_ = e.bandId;
    showSubject(Subject::ofElement(t_, selected_));
    panel_->refreshChooser(t_);
}

void TBuildReportForm::releaseInBand(int bandId, QPoint p)
{
    // An armed tool takes precedence over an armed paste, and each is cleared before placing, so
    // one release places at most one element.
    if (tool_) {
        const ElementKind kind = *tool_;
        tool_.reset();
        place(t_.addElement(kind, bandId, p.x(), p.y(), clock_));
    } else if (pasteArmed_ && clipboard_) {
        pasteArmed_ = false;
        const ReportElement& c = *clipboard_;
        ReportElement& e = t_.addElement(c.kind, bandId, p.x(), p.y(), clock_);
        // Keeps the clipboard element's size from wherever addElement put the left and top: a copy
        // spanning left 10 to right 110 placed at left 50 ends at right 150. Only the attributes
        // copied here carry over.
        e.right = e.left + (c.right - c.left);
        e.bottom = e.top + (c.bottom - c.top);
        e.font = c.font;
        e.alignment = c.alignment;
        e.pen = c.pen;
        e.dataType = c.dataType;
        e.statType = c.statType;
        place(e);
    } else if (selected_ >= 0 && subject_.isElement()) {
        showSubject(subject_);
    }
    ruler_->update();
}

void TBuildReportForm::resizeBand(int bandId, int delta)
{
    ReportBand* b = t_.band(bandId);
    if (!b)
        return;
    // A strip is the band height plus one plus the caption height; a shrink is ignored once the
    // strip is at MinStripHeight, and any resize is clamped so the strip never drops below it.
    const int strip = b->height + 1 + TRulerPanel::CaptionHeight;
    if (delta < 0 && strip <= TRulerPanel::MinStripHeight)
        return;
    const int wanted = std::max(TRulerPanel::MinStripHeight, strip + delta);
    // The band height is recovered from the clamped strip: height = max(MinStripHeight, height + 1
    // + CaptionHeight + delta) - 1 - CaptionHeight.
    b->height = wanted - 1 - TRulerPanel::CaptionHeight;
    ruler_->relayout();
}

void TBuildReportForm::afterLayoutChange()
{
    // The current band is dropped when it no longer exists or is not drawn as a strip, such as a
    // fixed band that was switched off.
    if (!t_.band(currentBand_) || !stripOrder().contains(currentBand_))
        currentBand_ = 0;
    if (selected_ >= t_.elements.size())
        selected_ = -1;
    panel_->refreshChooser(t_);
    ruler_->relayout();
}

void TBuildReportForm::showSubject(const Subject& s)
{
    // subject_ is stored before the rows are shown, because applyRow, applyFont and applyColor
    // later act on it.
    subject_ = s;
    panel_->showRows(sheet_.rows(s));
    Q_EMIT subjectShown();
}

void TBuildReportForm::applyRow(const QString& row, const QString& value)
{
    const ApplyResult r = sheet_.apply(subject_, row, value);
    // A refusal is shown, but the rest still runs, so the row is redrawn from the template and
    // goes back to its old value.
    if (!r.refusal.isEmpty())
        Messenger::current().warning(r.refusal, kesto::s("警告   "));
    if (r.layoutChanged) {
        // A band that went takes its subject with it; elements may have gone too.
        if (subject_.isBand() && row == kesto::s("有无") && r.refusal.isEmpty())
            subject_ = Subject::page();
        if (!subject_.isElement())
            selected_ = -1;
        afterLayoutChange();
    }
    // A chosen detail table loads that table's fields into the panel in place of the master
    // table's.
    if (!r.fieldTable.isEmpty())
        panel_->setFields(fieldsOf(r.fieldTable), true);
    showSubject(subject_);
    ruler_->update();
}

void TBuildReportForm::applyFont(const TemplateFont& font)
{
    // The result is not used; rows and ruler are refreshed whatever the sheet did.
    sheet_.applyFont(subject_, font);
    showSubject(subject_);
    ruler_->update();
}

void TBuildReportForm::applyColor(const QString& row, int winColor)
{
    sheet_.applyColor(subject_, row, winColor);
    showSubject(subject_);
    ruler_->update();
}

void TBuildReportForm::bindField(const QString& field)
{
    if (selected_ < 0)
        return;
    ReportElement& e = t_.elements[selected_];
    // Text and Stat elements take both the field name and the same text; Label takes only the
    // text; any other kind is left alone without a redraw.
    switch (e.kind) {
    case ElementKind::Text:
    case ElementKind::Stat:
        e.fieldName = field;
        e.text = field;
        break;
    case ElementKind::Label:
        e.text = field;
        break;
    default:
        return;
    }
    showSubject(Subject::ofElement(t_, selected_));
    ruler_->update();
}

bool TBuildReportForm::tableAllowed(const QString& table)
{
    // Without a database every table is allowed.
    if (!db_)
        return true;
    try {
        // An empty optional from queryableTables places no limit; otherwise the name must be in
        // the list, compared without regard to case.
        const std::optional<QStringList> allowed = queryableTables(Folders::dataIni(), *db_, CurrentUser::instance());
        return !allowed || allowed->contains(table, Qt::CaseInsensitive);
    } catch (const Error&) {
        // A failing rights query refuses the table.
        return false;
    }
}

QStringList TBuildReportForm::fieldsOf(const QString& table)
{
    // Empty names, a missing database and refused tables give an empty list that is not cached, so
    // a later call asks again.
    if (table.isEmpty() || !db_ || !tableAllowed(table))
        return {};
    const auto cached = fieldCache_.constFind(table);
    if (cached != fieldCache_.constEnd())
        return *cached;
    QStringList names;
    try {
        if (db_->tableExists(table))
            for (const ColumnInfo& c : db_->columns(table))
                names.append(c.name);
    } catch (const Error&) {
        return {};
    }
    // Caching is by exact name; a table that does not exist is cached as an empty list, while a
    // query that threw is not cached.
    fieldCache_.insert(table, names);
    return names;
}

} // namespace kesto::report
