/*
 * Implements the standard record page: one label and one box per field, laid out as one stacked
 * column, as automatic columns that fit the height, or as a fixed number of columns from the data
 * settings. Three shared overlays sit beside the boxes: a choice list, a memo viewer and a picture
 * viewer, shown under the box being entered. values_ holds the record and changed_ lists the
 * fields typed into, so changedValues() gives only those. filling_ is set while values are put
 * into boxes in code, so those updates never count as edits. An event filter on the boxes tracks
 * focus, Enter and double-clicks, and the layout commands check numbers against their ranges
 * before laying the page out again.
 */
#include "runtime/editing/StandardPage.h"

#include "controls/Messenger.h"
#include "core/editing/FieldValues.h"
#include "core/editing/FileFields.h"
#include "core/grid/DisplayText.h"
#include "runtime/editing/ColumnCountDialog.h"
#include "runtime/editing/DateBox.h"

#include <QApplication>
#include <QColorDialog>
#include <QFontDialog>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QToolButton>

namespace kesto {
namespace {

// The viewer sizes in pixels. The heights are the most placeViewer() gives a viewer; it gives less
// when the room under the box is smaller.
constexpr int MemoWidth = 180;
constexpr int MemoHeight = 146;
constexpr int PictureWidth = 158;
constexpr int PictureHeight = 168;
const QString ViewerHint = QStringLiteral("双击放大显示");

bool isKind(const QString& typeName, const char* kind)
{
    return typeName == QLatin1String(kind);
}

} // namespace

StandardPage::StandardPage(QWidget* parent) : RecordPage(parent)
{
    // The content widget keeps the size fitContent() gives it, so the scroll area scrolls instead
    // of squeezing the boxes.
    setWidgetResizable(false);
    setFrameShape(QFrame::NoFrame);
    content_ = new QWidget;
    panel_ = new QWidget(content_);
    panel_->setObjectName(QStringLiteral("pagePanel"));
    setWidget(content_);
    labelFont_ = font();
    editFont_ = font();

    choiceList_ = FieldBoxes::makeChoiceList(content_);
    // A click on an item appends it to the value of the field the list was opened for
    // (listField_).
    connect(choiceList_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { pickChoice(item->text()); });

    memoViewer_ = new QPlainTextEdit(content_);
    memoViewer_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memoViewer_->setToolTip(ViewerHint);
    memoViewer_->resize(MemoWidth, MemoHeight);
    memoViewer_->hide();
    // Double-clicks reach the viewport, not the text edit itself, so the viewport is filtered to
    // open the enlarged memo.
    memoViewer_->viewport()->installEventFilter(this);
    connect(memoViewer_, &QPlainTextEdit::textChanged, this, [this] {
        // A change counts only when the current box is a memo, the page is in entry mode and no
        // code is filling the viewer. Setting the viewer's text while showing a value therefore
        // never marks the field changed.
        const int f = kindOf(current_) == QLatin1String("ftMemo") ? current_ : -1;
        if (f >= 0 && !filling_ && entry_)
            onBoxChanged(f, memoViewer_->toPlainText());
    });

    pictureViewer_ = new QLabel(content_);
    pictureViewer_->setScaledContents(true);
    pictureViewer_->setFrameShape(QFrame::Box);
    pictureViewer_->setToolTip(ViewerHint);
    pictureViewer_->resize(PictureWidth, PictureHeight);
    pictureViewer_->hide();
    // This filter lets a double-click on the picture open its enlarged window.
    pictureViewer_->installEventFilter(this);
}

StandardPage::~StandardPage() = default;

void StandardPage::setChoicesProvider(std::function<QStringList(int)> provider)
{
    choicesProvider_ = std::move(provider);
}

// A provider, when set, wins even if it returns an empty list. Otherwise the field's choice text
// is split into lines after CRLF is turned into LF, and one trailing empty line is dropped:
// "a\r\nb\r\n" gives a and b.
QStringList StandardPage::choicesOf(int field) const
{
    if (choicesProvider_)
        return choicesProvider_(field);
    QString text = fields_.choices.value(field);
    if (text.isEmpty())
        return {};
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

DataSettings StandardPage::boundedLayout(DataSettings s)
{
    // What a settings file holds may be anything; the page works with, and writes back
    // at close, values it can lay out.
    const PageMetrics m = PageMetrics::from(s);
    s.leftMargin = m.leftMargin;
    s.topMargin = m.topMargin;
    s.rowInterval = m.rowInterval;
    s.labelWidth = m.labelWidth;
    s.editWidth = m.editWidth;
    s.labelEditInte = m.labelEditInte;
    s.fixColCount = m.fixColCount;
    s.colInterval = m.colInterval;
    return s;
}

PageMetrics StandardPage::metrics() const
{
    PageMetrics m = PageMetrics::from(settings_);
    m.labelHeight = QFontMetrics(labelFont_).height();
    // Boxes are at least 21 pixels high. An edit font 12 pixels high gives 18, so 21; one 17 high
    // gives 23.
    m.boxHeight = std::max(21, QFontMetrics(editFont_).height() + 6);
    return m;
}

// Rebuilds every label and box from scratch. The old values and changes are dropped, and the panel
// stays hidden until its boxes are made and placed.
void StandardPage::build(const TableFields& fields, const DataSettings& settings)
{
    hideOverlays();
    qDeleteAll(labels_);
    qDeleteAll(boxes_);
    labels_.clear();
    boxes_.clear();
    fieldBoxes_.clear();
    fields_ = fields;
    settings_ = boundedLayout(settings);
    current_ = -1;
    pictureField_ = fields_.pictureField;
    panel_->hide();
    panel_->move(settings_.leftMargin, settings_.topMargin);

    for (int i = 0; i < fields_.count(); ++i) {
        auto* l = new QLabel(fields_.names.at(i), panel_);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setFont(labelFont_);
        labels_ << l;
        boxes_ << makeBox(i);
    }
    values_ = QVariantList(fields_.count());
    changed_.clear();
    applyEditLook();
    // A stacked layout comes first, so every box has a geometry even when the automatic or fixed
    // layout in layoutPage() produces none.
    applyGeometry(PageLayout::stacked(metrics(), fieldCount()));
    layoutPage();
    for (int i = 0; i < fieldCount(); ++i)
        showInBox(i);
    panel_->show();
}

// Each callback captures its field index, and the box carries the same index in its "field"
// property. The event filter reads that property to map any watched widget back to its field.
QWidget* StandardPage::makeBox(int i)
{
    FieldBoxEvents events;
    events.changed = [this, i](const QVariant& v) { onBoxChanged(i, v); };
    events.fileClicked = [this, i](bool document) {
        // The box is entered first, so the current field and the overlays match it before the file
        // or document request goes out.
        enterBox(i);
        if (document)
            Q_EMIT documentRequested(i);
        else
            Q_EMIT fileRequested(i);
    };
    events.listClicked = [this, i] {
        // The list button toggles: a second click on the same field hides the list instead of
        // refilling it.
        if (choiceList_->isVisible() && listField_ == i)
            choiceList_->hide();
        else
            showChoiceList(i);
    };
    const FieldBox made = FieldBoxes::make(fields_, i, panel_, choicesOf(i), events);
    fieldBoxes_ << made;
    QWidget* box = made.box;
    if (auto* c = qobject_cast<QComboBox*>(box))
        c->lineEdit()->installEventFilter(this);
    box->setFont(editFont_);
    box->installEventFilter(this);
    box->setProperty("field", i);
    return box;
}

QToolButton* StandardPage::fileButton(int field) const
{
    // QList::value gives a default FieldBox when the field is out of range.
    return fieldBoxes_.value(field).fileButton;
}

QToolButton* StandardPage::listButton(int field) const
{
    return fieldBoxes_.value(field).listButton;
}

void StandardPage::applyGeometry(const PageGeometry& g)
{
    // The loop stops at the shorter of the field count and the geometry's box list, so any boxes
    // beyond the geometry keep their old places.
    for (int i = 0; i < fieldCount() && i < g.boxes.size(); ++i) {
        labels_[i]->setGeometry(g.labels.at(i));
        boxes_[i]->setGeometry(g.boxes.at(i));
        FieldBoxes::placeButtons(fieldBoxes_[i], g.boxes.at(i).size());
    }
    panel_->resize(g.panel);
    // The panel width is kept in the settings along with the layout values.
    settings_.panelWidth = g.panel.width();
    fitContent();
}

void StandardPage::fitContent()
{
    // At least as large as the page area, so that a viewer under a low box is not cut.
    const QSize area = maximumViewportSize();
    // Example: for a 400×300 viewport and a 500×200 panel at (10,18), the content becomes 510×300.
    // The width follows the panel (510 > 400), the height the viewport (300 > 222).
    content_->resize(std::max(area.width(), panel_->x() + panel_->width()),
                     std::max(area.height(), panel_->y() + panel_->height() + 4));
}

void StandardPage::layoutPage()
{
    if (fieldCount() == 0)
        return;
    // Overlays are hidden because their places were taken from boxes that are about to move.
    hideOverlays();
    const PageMetrics m = metrics();
    // Fixed columns use the column count and spacing from the settings. The automatic layout fits
    // columns into the height the viewport leaves below the panel's top. When either gives
    // nothing, the boxes keep their current places.
    const auto g = fixedColumns_ ? PageLayout::fixedColumns(m, fieldCount())
                                 : PageLayout::automatic(m, fieldCount(), maximumViewportSize().height(), panel_->y());
    if (g)
        applyGeometry(*g);
}

int StandardPage::preferredHeight(int width) const
{
    const PageMetrics m = metrics();
    const int frame = 2 * frameWidth() + 4;
    std::optional<PageGeometry> g = fixedColumns_ ? PageLayout::fixedColumns(m, fieldCount()) : std::nullopt;
    if (!fixedColumns_) {
        // The lowest area whose rows leave the columns within the width.
        for (int rows = 1; rows <= std::max(1, fieldCount()); ++rows) {
            const int area = panel_->y() + (rows + 1) * (m.bounded().rowInterval + 1);
            g = PageLayout::automatic(m, fieldCount(), area, panel_->y());
            if (g && panel_->x() + g->panel.width() <= width)
                return area + frame;
        }
    }
    // When no layout came out, the stacked column is measured instead; otherwise the height of the
    // layout last tried is used.
    if (!g)
        g = PageLayout::stacked(m, fieldCount());
    return panel_->y() + g->panel.height() + frame;
}

void StandardPage::setFixedColumns(bool on)
{
    fixedColumns_ = on;
    layoutPage();
}

void StandardPage::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    // A fixed-column layout does not depend on the page size, so then only the content is resized.
    if (!fixedColumns_)
        layoutPage();
    fitContent();
}

void StandardPage::setEntryMode(bool on)
{
    entry_ = on;
    // Overlays opened in the other mode are hidden, and the memo viewer becomes read only outside
    // entry mode, like the boxes.
    hideOverlays();
    for (int i = 0; i < fieldCount(); ++i)
        FieldBoxes::setEditable(fieldBoxes_[i], kindOf(i), on);
    memoViewer_->setReadOnly(!on);
}

// --- values ---

void StandardPage::showInBox(int i)
{
    const QVariant& v = values_.value(i);
    const QString type = kindOf(i);
    // filling_ is saved and restored rather than cleared afterwards, so a fill nested inside
    // another one leaves it set. While it is set, onBoxChanged ignores the boxes' change signals.
    const bool was = filling_;
    filling_ = true;
    FieldBoxes::show(fieldBoxes_[i], fields_, i, v);
    // An open viewer is updated only when it belongs to this field.
    if (i == current_ && isKind(type, "ftMemo") && memoViewer_->isVisible())
        memoViewer_->setPlainText(v.toString());
    if (i == current_ && isKind(type, "ftGraphic") && pictureViewer_->isVisible()) {
        QPixmap p;
        p.loadFromData(v.toByteArray());
        pictureViewer_->setPixmap(p);
    }
    filling_ = was;
}

void StandardPage::showRecord(const QVariantList& values)
{
    // Closing enlarged windows here is what separates showRecord from refreshRecord, which leaves
    // them open.
    closeEnlarged();
    values_ = values;
    // A shorter list is padded with null values so every box has one; extra entries in a longer
    // list are kept.
    while (values_.size() < fieldCount())
        values_.append(QVariant());
    changed_.clear();
    for (int i = 0; i < fieldCount(); ++i)
        showInBox(i);
}

void StandardPage::refreshRecord(const QVariantList& values)
{
    values_ = values;
    while (values_.size() < fieldCount())
        values_.append(QVariant());
    changed_.clear();
    for (int i = 0; i < fieldCount(); ++i)
        showInBox(i);
}

void StandardPage::clearRecord()
{
    // This goes through showRecord, so enlarged windows close and nothing counts as changed.
    showRecord(QVariantList(fieldCount()));
}

QVariant StandardPage::value(int field) const
{
    return values_.value(field);
}

// Unlike a typed change, this emits no edited signal; the caller decides what follows. A field out
// of range is ignored.
void StandardPage::setValue(int field, const QVariant& value)
{
    if (field < 0 || field >= fieldCount())
        return;
    values_[field] = value;
    // changed_ keeps each field once, in the order it was first changed.
    if (!changed_.contains(field))
        changed_.append(field);
    showInBox(field);
}

QVariantMap StandardPage::changedValues() const
{
    QVariantMap out;
    // The result is keyed by field name, and QVariantMap sorts by key, so the order of changed_ is
    // not kept.
    for (int i : changed_)
        out.insert(fields_.names.at(i), values_.at(i));
    return out;
}

void StandardPage::onBoxChanged(int field, const QVariant& value)
{
    // Change signals raised while code fills a box stop here, so they neither mark the field nor
    // put the record into edit mode.
    if (filling_ || field < 0 || field >= fieldCount())
        return;
    values_[field] = value;
    if (!changed_.contains(field))
        changed_.append(field);
    Q_EMIT edited(field);
}

// --- focus and overlays ---

void StandardPage::hideOverlays()
{
    if (choiceList_)
        choiceList_->hide();
    if (memoViewer_)
        memoViewer_->hide();
    if (pictureViewer_)
        pictureViewer_->hide();
}

void StandardPage::placeViewer(QWidget* viewer, int field, int height)
{
    // The box's rectangle in content coordinates. QRect::bottom() is top + height - 1, so bottom()
    // + 1 is the first pixel under the box.
    const QRect box = boxes_[field]->geometry().translated(panel_->pos());
    const int room = content_->height() - box.bottom() - 1;
    int h = height;
    int y = box.bottom() + 1;
    // The viewer goes under the box, shrunk to the room, when more than 19 pixels are free there;
    // otherwise it goes above the box with a 20-pixel gap, no higher than y 0. Example: a box
    // whose bottom is 120 in content 400 high leaves 279 pixels, so a memo viewer takes y 121 and
    // its full 146.
    if (room > 19) {
        h = std::min(room, height);
    } else {
        y = std::max(0, box.top() - 20 - height);
    }
    // The viewer is indented 25 pixels from the box's left edge and is never narrower than 40
    // pixels.
    viewer->setGeometry(box.left() + 25, y, std::max(40, box.width() - 25), h);
    viewer->raise();
    viewer->show();
}

void StandardPage::enterBox(int field)
{
    if (field < 0 || field >= fieldCount())
        return;
    hideOverlays();
    // The field becomes current even when its kind has no viewer. A picture field that is entered
    // becomes the field "图片" acts on.
    current_ = field;
    const QString type = kindOf(field);
    if (isKind(type, "ftGraphic")) {
        pictureField_ = field;
        QPixmap p;
        p.loadFromData(values_.value(field).toByteArray());
        pictureViewer_->setPixmap(p);
        placeViewer(pictureViewer_, field, PictureHeight);
    } else if (isKind(type, "ftMemo")) {
        // The memo viewer is filled with filling_ set, so showing the stored text is not taken as
        // typing.
        const bool was = filling_;
        filling_ = true;
        memoViewer_->setPlainText(values_.value(field).toString());
        filling_ = was;
        placeViewer(memoViewer_, field, MemoHeight);
    }
    if (entry_) {
        // The choices are read afresh each time the box is entered.
        if (qobject_cast<QComboBox*>(boxes_[field])) {
            // Refilling a drop-down may change its text, so filling_ keeps that change from
            // counting as an edit.
            const bool was = filling_;
            filling_ = true;
            FieldBoxes::refillChoices(fieldBoxes_[field], choicesOf(field));
            filling_ = was;
        }
    }
    Q_EMIT boxFocused(field);
}

void StandardPage::showChoiceList(int field)
{
    if (field < 0 || field >= fieldCount())
        return;
    enterBox(field);
    // enterBox runs first and hides any open overlay; listField_ then records which field a later
    // click on the list appends to.
    listField_ = field;
    const QRect box = boxes_[field]->geometry().translated(panel_->pos());
    FieldBoxes::showChoiceList(choiceList_, choicesOf(field), box);
}

void StandardPage::pickChoice(const QString& item)
{
    const int field = listField_;
    // A click does nothing outside entry mode or when the remembered field is out of range.
    if (field < 0 || field >= fieldCount() || !entry_)
        return;
    // setValue marks the field changed, and choiceAppended then asks for the record to be written
    // at once.
    setValue(field, FieldValues::appendChoice(values_.value(field).toString(), item));
    choiceList_->hide();
    boxes_[field]->setFocus();
    Q_EMIT choiceAppended(field);
}

QWidget* StandardPage::openEnlarged(int field)
{
    return enlarge(field, kindOf(field), values_.value(field), entry_);
}

bool StandardPage::eventFilter(QObject* watched, QEvent* event)
{
    // The scroll area watches its content widget too: those events pass on untouched.
    if (!memoViewer_ || !pictureViewer_ || watched == content_)
        return QScrollArea::eventFilter(watched, event);
    if (watched == memoViewer_->viewport() || watched == pictureViewer_) {
        // A double-click on either viewer opens the enlarged window of the current field and is
        // consumed.
        if (event->type() == QEvent::MouseButtonDblClick && current_ >= 0) {
            openEnlarged(current_);
            return true;
        }
        return QScrollArea::eventFilter(watched, event);
    }
    QObject* o = watched;
    if (auto* le = qobject_cast<QLineEdit*>(o); le && qobject_cast<QComboBox*>(le->parent()))
        o = le->parent(); // the edit part of a drop-down stands for its box
    const QVariant f = o->property("field");
    // Widgets without a "field" property are not boxes, so their events pass on.
    if (!f.isValid())
        return QScrollArea::eventFilter(watched, event);
    const int field = f.toInt();
    switch (event->type()) {
    case QEvent::FocusIn:
        enterBox(field);
        break;
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Return or Enter moves the focus to the next field's box and is consumed; on the last box
        // the key passes on.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && field + 1 < fieldCount()) {
            boxes_[field + 1]->setFocus();
            return true;
        }
        break;
    }
    case QEvent::MouseButtonDblClick:
        // A double-click on a blob box asks for its file, as its file button does.
        if (isKind(kindOf(field), "ftBlob")) {
            Q_EMIT fileRequested(field);
            return true;
        }
        break;
    default:
        break;
    }
    return QScrollArea::eventFilter(watched, event);
}

// --- "界面调整" ---

std::optional<int> StandardPage::askNumber(const QString& caption, const QString& prompt, int current,
                                           LayoutRange range)
{
    const QString answer = Messenger::current().input(caption, prompt, QString::number(current));
    // A blank answer gives nothing and shows no message. A non-integer or an out-of-range number
    // is reported and also gives nothing. The answer is trimmed, so " 12 " gives 12.
    if (answer.trimmed().isEmpty())
        return std::nullopt;
    bool ok = false;
    const int n = answer.trimmed().toInt(&ok);
    if (!ok) {
        Messenger::current().error(QStringLiteral("“%1”不是有效的整数值").arg(answer), ErrorCaption);
        return std::nullopt;
    }
    if (!range.contains(n)) {
        Messenger::current().error(rangeText(prompt, range), ErrorCaption);
        return std::nullopt;
    }
    return n;
}

QString StandardPage::rangeText(const QString& what, LayoutRange range)
{
    return QStringLiteral("%1应在%2到%3之间！  ").arg(what).arg(range.min).arg(range.max);
}

void StandardPage::relayoutAfterChange()
{
    // As in build(), the stacked column gives every box a geometry before layoutPage() tries the
    // chosen layout, which may produce none.
    applyGeometry(PageLayout::stacked(metrics(), fieldCount()));
    layoutPage();
}

bool StandardPage::askLabelWidth()
{
    const auto n = askNumber(QStringLiteral("输入标题栏宽度"), QStringLiteral("标题栏宽度"), settings_.labelWidth, LayoutRanges::Length);
    if (!n)
        return false;
    settings_.labelWidth = *n;
    relayoutAfterChange();
    return true;
}

bool StandardPage::askEditWidth()
{
    const auto n = askNumber(QStringLiteral("输入文本框宽度"), QStringLiteral("文本框宽度"), settings_.editWidth, LayoutRanges::EditWidth);
    if (!n)
        return false;
    settings_.editWidth = *n;
    relayoutAfterChange();
    return true;
}

bool StandardPage::askRowInterval()
{
    const auto n = askNumber(QStringLiteral("输入文本框行间距"), QStringLiteral("文本框行间距"), settings_.rowInterval, LayoutRanges::RowInterval);
    if (!n)
        return false;
    settings_.rowInterval = *n;
    relayoutAfterChange();
    return true;
}

bool StandardPage::askLabelEditInte()
{
    const auto n = askNumber(QStringLiteral("输入标题栏与文本框间距"), QStringLiteral("标题栏与文本框间距"),
                             settings_.labelEditInte, LayoutRanges::Length);
    if (!n)
        return false;
    settings_.labelEditInte = *n;
    relayoutAfterChange();
    return true;
}

bool StandardPage::askLeftMargin()
{
    const auto n = askNumber(QStringLiteral("输入标题栏左边据"), QStringLiteral("标题栏左边距"), settings_.leftMargin, LayoutRanges::Length);
    if (!n)
        return false;
    settings_.leftMargin = *n;
    // Only the panel moves; the boxes keep their places inside it.
    panel_->move(settings_.leftMargin, panel_->y());
    fitContent();
    return true;
}

bool StandardPage::askTopMargin()
{
    const auto n = askNumber(QStringLiteral("输入标题栏上边距"), QStringLiteral("标题栏上边距"), settings_.topMargin, LayoutRanges::Length);
    if (!n)
        return false;
    settings_.topMargin = *n;
    panel_->move(panel_->x(), settings_.topMargin);
    fitContent();
    return true;
}

bool StandardPage::setColumns(int count, int interval)
{
    // A count of 1 or less is refused without a message. Otherwise the count is checked first, and
    // only the first range that fails is reported.
    if (count <= 1)
        return false;
    if (!LayoutRanges::Columns.contains(count) || !LayoutRanges::Length.contains(interval)) {
        Messenger::current().error(!LayoutRanges::Columns.contains(count)
                                       ? rangeText(QStringLiteral("列数"), LayoutRanges::Columns)
                                       : rangeText(QStringLiteral("间距"), LayoutRanges::Length),
                                   ErrorCaption);
        return false;
    }
    // The settings change even when fixed columns are off; they take effect once fixed columns are
    // turned on.
    settings_.fixColCount = count;
    settings_.colInterval = interval;
    if (fixedColumns_)
        layoutPage();
    return true;
}

void StandardPage::setLabelFont(const QFont& font)
{
    labelFont_ = font;
    for (QLabel* l : labels_) {
        l->setFont(font);
        // Labels take the new font's height and keep their widths. The boxes move only at the next
        // layout, when metrics() reads the font again.
        l->resize(l->width(), QFontMetrics(font).height());
    }
}

void StandardPage::setEditFont(const QFont& font)
{
    editFont_ = font;
    // Box heights follow the new font only at the next layout, through metrics().
    for (QWidget* b : boxes_)
        b->setFont(font);
}

void StandardPage::setEditColor(const QColor& color)
{
    settings_.editColor = WinColor::fromQColor(color);
    applyEditLook();
}

void StandardPage::setEdit3D(bool on)
{
    settings_.edit3D = on;
    applyEditLook();
}

void StandardPage::setFormColor(const QColor& color)
{
    settings_.formColor = WinColor::fromQColor(color);
    applyEditLook();
}

bool StandardPage::columnsCommand()
{
    ColumnCountDialog d(this);
    if (d.exec() != QDialog::Accepted)
        return false;
    const auto v = d.values();
    // The dialog gives no values when either entry is not an integer, which gets its own message
    // before setColumns() checks the ranges.
    if (!v) {
        Messenger::current().error(QStringLiteral("列数和间距必须是整数"), ErrorCaption);
        return false;
    }
    return setColumns(v->first, v->second);
}

bool StandardPage::labelFontCommand()
{
    bool ok = false;
    const QFont f = QFontDialog::getFont(&ok, labelFont_, this);
    if (ok)
        setLabelFont(f);
    return ok;
}

bool StandardPage::editFontCommand()
{
    bool ok = false;
    const QFont f = QFontDialog::getFont(&ok, editFont_, this);
    if (ok)
        setEditFont(f);
    return ok;
}

bool StandardPage::editColorCommand()
{
    const QColor c = QColorDialog::getColor(settings_.editColor.toQColor(), this);
    if (c.isValid())
        setEditColor(c);
    return c.isValid();
}

void StandardPage::defaultFormColorCommand()
{
    // This restores the platform's button-face colour instead of a fixed RGB value.
    settings_.formColor = WinColor{WinColor::ButtonFace};
    applyEditLook();
}

bool StandardPage::formColorCommand()
{
    const QColor c = QColorDialog::getColor(settings_.formColor.toQColor(), this);
    if (c.isValid())
        setFormColor(c);
    return c.isValid();
}

void StandardPage::applyEditLook()
{
    const QColor edit = settings_.editColor.toQColor();
    const QColor form = settings_.formColor.toQColor();
    // The 3D setting only changes the borders of line edits and drop-downs.
    const QString border = settings_.edit3D ? QStringLiteral("2px inset #a0a0a0") : QStringLiteral("1px solid #7a7a7a");
    // Date and time editors keep the platform's look (a style sheet would drop their
    // buttons' arrows) and take the colour through their palette.
    const QString sheet = QStringLiteral("QWidget#pagePanel { background-color: %1; }"
                                         "QWidget#pagePanel QLabel { background: transparent; }"
                                         "QWidget#pagePanel QLineEdit, QWidget#pagePanel QComboBox"
                                         " { background-color: %2; border: %3; }"
                                         "QWidget#pagePanel QComboBox QLineEdit { border: none; }")
                              .arg(form.name(), edit.name(), border);
    // The style sheet is scoped to the panel by its object name. The overlays are children of the
    // content widget, not the panel, so they keep their own look.
    panel_->setStyleSheet(sheet);
    for (QWidget* b : boxes_)
        if (qobject_cast<QAbstractSpinBox*>(b)) {
            QPalette bp = b->palette();
            bp.setColor(QPalette::Base, edit);
            b->setPalette(bp);
        }
    // The content widget and the viewport take the form colour too, so the area around the panel
    // matches it when the content is larger than the panel.
    QPalette p = content_->palette();
    p.setColor(QPalette::Window, form);
    content_->setPalette(p);
    content_->setAutoFillBackground(true);
    viewport()->setPalette(p);
}

} // namespace kesto
