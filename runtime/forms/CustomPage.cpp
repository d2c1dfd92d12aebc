/*
 * Builds a record page from a designed screen and keeps the shown record in memory. build() places
 * labels, edit boxes, memos and pictures on a fixed-size panel and records in shown_, for each
 * field index, every control bound to it. showField pushes values_ out to those controls with
 * filling_ set so their change signals are ignored, while onBoxChanged and setValue write back
 * into values_ and note the field in changed_, which changedValues hands out by field name. One
 * shared choice list serves every field, tracked by listField_, and an event filter on each
 * control handles focus, Enter and double clicks.
 */
#include "runtime/forms/CustomPage.h"

#include "core/editing/FieldValues.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>

namespace kesto {
namespace {

const QString ViewerHint = QStringLiteral("双击放大显示");

QFont fontOf(const form::FormElement& e)
{
    QFont f(e.fontName, e.fontSize);
    f.setBold(e.bold);
    f.setItalic(e.italic);
    f.setUnderline(e.underline);
    return f;
}

// The border for boxes coloured by style sheet; the sunken style follows the window's 3D setting.
QString border(bool edit3D)
{
    return edit3D ? QStringLiteral("2px inset #a0a0a0") : QStringLiteral("1px solid #7a7a7a");
}

} // namespace

CustomPage::CustomPage(QWidget* parent) : RecordPage(parent)
{
    // The panel keeps the template's size instead of stretching with the scroll area, so a screen
    // larger than the view scrolls.
    setWidgetResizable(false);
    setFrameShape(QFrame::NoFrame);
    panel_ = new QWidget;
    panel_->setObjectName(QStringLiteral("customPanel"));
    setWidget(panel_);
    // The shared choice list is a child of the panel, so clear() must spare it when it deletes the
    // panel's children.
    choiceList_ = FieldBoxes::makeChoiceList(panel_);
    connect(choiceList_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { pickChoice(item->text()); });
}

CustomPage::~CustomPage() = default;

void CustomPage::setChoicesProvider(std::function<QStringList(int)> provider)
{
    choicesProvider_ = std::move(provider);
}

// A provider, once set, decides alone; otherwise the field's stored text is split into lines after
// CR LF becomes LF, and one trailing empty line is dropped. Example: A, CR LF, B, CR LF gives the
// choices A and B; an empty text gives none.
QStringList CustomPage::choicesOf(int field) const
{
    if (choicesProvider_)
        return choicesProvider_(field);
    QString text = fields_.choices.value(field);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

void CustomPage::clear()
{
    closeEnlarged();
    choiceList_->hide();
    // Only direct children are deleted, and their own children go with them; the lists below held
    // these pointers, so they must be emptied right after.
    for (QWidget* w : panel_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (w != choiceList_)
            delete w;
    labels_.clear();
    edits_.clear();
    memos_.clear();
    pictures_.clear();
    shown_.clear();
    listField_ = -1;
}

void CustomPage::applyFill(QWidget* w, const form::FormElement& e)
{
    const QColor fill = e.color.toQColor();
    const QColor text = e.fontColor.toQColor();
    // Spin boxes, which include date and time editors, are coloured through the palette instead of
    // a style sheet and keep their own frame.
    if (qobject_cast<QAbstractSpinBox*>(w)) {
        QPalette p = w->palette();
        p.setColor(QPalette::Base, fill);
        p.setColor(QPalette::Text, text);
        w->setPalette(p);
        return;
    }
    w->setStyleSheet(QStringLiteral("background-color: %1; color: %2; border: %3;")
                         .arg(fill.name(), text.name(), border(edit3D_)));
}

void CustomPage::build(const form::FormTemplate& screen, const TableFields& fields, bool edit3D)
{
    clear();
    screen_ = screen;
    fields_ = fields;
    edit3D_ = edit3D;
    // values_ and shown_ are sized to the field count, so every field index is valid in them
    // before any control is made.
    values_ = QVariantList(fields_.count());
    changed_.clear();
    shown_ = QList<QList<Shown>>(fields_.count());
    pictureField_ = -1;
    // Controls made under a hidden panel appear with it.
    panel_->hide();
    // A zero or negative stored size becomes 1.
    panel_->resize(std::max(1, screen.width), std::max(1, screen.height));
    QPalette area = palette();
    area.setColor(QPalette::Window, screen.color.toQColor());
    panel_->setPalette(area);
    panel_->setAutoFillBackground(true);
    // The viewport gets the same colour, so the space beyond a panel smaller than the view matches
    // the screen.
    viewport()->setPalette(area);
    viewport()->setAutoFillBackground(true);

    // Later controls lie above earlier ones: labels, edit boxes, memos, pictures.
    for (const form::FormElement& e : screen.list(form::ElementKind::Label)) {
        auto* l = new QLabel(e.text, panel_);
        l->setAutoFillBackground(false);
        l->setAttribute(Qt::WA_TranslucentBackground);
        // Alignment 1 centres, 2 aligns right and any other value aligns left; the text always
        // starts at the top.
        l->setAlignment((e.alignment == 1 ? Qt::AlignHCenter : e.alignment == 2 ? Qt::AlignRight : Qt::AlignLeft)
                        | Qt::AlignTop);
        l->setFont(fontOf(e));
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, e.fontColor.toQColor());
        l->setPalette(p);
        l->setGeometry(e.rect());
        labels_ << l;
    }
    for (const form::FormElement& e : screen.list(form::ElementKind::Edit))
        edits_ << makeEdit(e, fontOf(e));
    for (const form::FormElement& e : screen.list(form::ElementKind::Memo)) {
        // f is -1 when the table has no field of that name; such a memo is read only, gets no
        // change handler and is not listed in shown_, so it stays empty.
        const int f = fields_.indexOf(e.fieldName);
        auto* m = new QPlainTextEdit(panel_);
        m->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        m->setToolTip(ViewerHint);
        m->setFont(fontOf(e));
        m->setGeometry(e.rect());
        m->setProperty("field", f);
        m->setReadOnly(f < 0);
        applyFill(m, e);
        // A plain text edit receives its mouse clicks on the viewport, so the viewport is filtered
        // too and carries the field so that fieldOf can map it.
        m->viewport()->installEventFilter(this);
        m->viewport()->setProperty("field", f);
        if (f >= 0) {
            connect(m, &QPlainTextEdit::textChanged, this, [this, m, f] { onBoxChanged(f, m->toPlainText()); });
            shown_[f].append(Shown{m, {}});
        }
        m->installEventFilter(this);
        memos_ << m;
    }
    for (const form::FormElement& e : screen.list(form::ElementKind::Image)) {
        const int f = fields_.indexOf(e.fieldName);
        auto* p = new QLabel(panel_);
        p->setScaledContents(true);
        p->setFrameShape(edit3D_ ? QFrame::Panel : QFrame::Box);
        p->setFrameShadow(edit3D_ ? QFrame::Sunken : QFrame::Plain);
        p->setToolTip(ViewerHint);
        p->setGeometry(e.rect());
        p->setProperty("field", f);
        p->installEventFilter(this);
        if (f >= 0) {
            shown_[f].append(Shown{p, {}});
            // The first bound picture is the page's picture field until a graphic field is entered
            // or double-clicked.
            if (pictureField_ < 0)
                pictureField_ = f;
        }
        pictures_ << p;
    }
    // Raised so the shared choice list, made before every control here, lies above all of them.
    choiceList_->raise();
    // Applies the current entry mode to the new boxes before any value is shown.
    setEntryMode(entry_);
    for (int i = 0; i < fields_.count(); ++i)
        showField(i);
    panel_->show();
}

QWidget* CustomPage::makeEdit(const form::FormElement& e, const QFont& font)
{
    const int f = fields_.indexOf(e.fieldName);
    FieldBox made;
    if (f < 0) {
        // A field the table lacks: an empty box that never writes.
        auto* dead = new QLineEdit(panel_);
        dead->setReadOnly(true);
        made.box = dead;
    } else {
        FieldBoxEvents events;
        // Every box reports edits through onBoxChanged; a file click first runs enterBox so the
        // field is current before the document or file request goes out.
        events.changed = [this, f](const QVariant& v) { onBoxChanged(f, v); };
        events.fileClicked = [this, f](bool document) {
            enterBox(f);
            if (document)
                Q_EMIT documentRequested(f);
            else
                Q_EMIT fileRequested(f);
        };
        events.listClicked = [this, f] {
            // A second click on the list button of the field whose list is open closes it;
            // otherwise the shared list opens for this field, given the geometry of the field's
            // first box.
            if (choiceList_->isVisible() && listField_ == f) {
                choiceList_->hide();
                return;
            }
            enterBox(f);
            listField_ = f;
            const QWidget* b = box(f);
            FieldBoxes::showChoiceList(choiceList_, choicesOf(f), b ? b->geometry() : QRect());
        };
        made = FieldBoxes::make(fields_, f, panel_, choicesOf(f), events);
    }
    QWidget* w = made.box;
    w->setFont(font);
    QRect r = e.rect();
    // With AutoSize the box takes the height of one line of its font.
    if (e.autoSize)
        r.setHeight(QFontMetrics(font).height() + (edit3D_ ? 8 : 6));
    w->setGeometry(r);
    // The box's buttons are placed within the final size, so this must follow the height change.
    FieldBoxes::placeButtons(made, r.size());
    applyFill(w, e);
    w->setProperty("field", f);
    w->installEventFilter(this);
    // A drop-down's inner line edit takes the focus and keys itself, so it is filtered too and
    // drops its own border inside the styled box.
    if (auto* c = qobject_cast<QComboBox*>(w)) {
        c->lineEdit()->installEventFilter(this);
        c->lineEdit()->setStyleSheet(QStringLiteral("border: none;"));
    }
    // Unbound boxes stay out of shown_, so no value ever reaches them.
    if (f >= 0)
        shown_[f].append(Shown{w, made});
    return w;
}

QWidget* CustomPage::box(int field) const
{
    const auto& list = shown_.value(field);
    // An out-of-range field yields an empty list and so a null box.
    return list.isEmpty() ? nullptr : list.first().widget;
}

void CustomPage::setEntryMode(bool on)
{
    entry_ = on;
    choiceList_->hide();
    // Boxes made through FieldBoxes follow the field's type; memos only switch read only. Pictures
    // have neither and are left alone, and unbound memos, not being in shown_, stay read only.
    for (int f = 0; f < shown_.size(); ++f)
        for (const Shown& s : shown_[f]) {
            if (s.box.box)
                FieldBoxes::setEditable(s.box, fields_.typeNames.value(f), on);
            else if (auto* m = qobject_cast<QPlainTextEdit*>(s.widget))
                m->setReadOnly(!on);
        }
}

// --- values ---

void CustomPage::showField(int f)
{
    const QVariant v = values_.value(f);
    // filling_ is saved and restored rather than cleared, so a nested call leaves the outer fill
    // still guarded.
    const bool was = filling_;
    filling_ = true;
    for (const Shown& s : shown_.value(f)) {
        if (s.box.box) {
            FieldBoxes::show(s.box, fields_, f, v);
        } else if (auto* m = qobject_cast<QPlainTextEdit*>(s.widget)) {
            // Unchanged text is not set again, which keeps the cursor and scroll position through
            // a refresh.
            if (m->toPlainText() != v.toString())
                m->setPlainText(v.toString());
        } else if (auto* p = qobject_cast<QLabel*>(s.widget)) {
            // Only the current record's picture is decoded.
            QPixmap pixmap;
            // A value that is no image data gives a null pixmap, which clears the picture.
            pixmap.loadFromData(v.toByteArray());
            p->setPixmap(pixmap);
        }
    }
    filling_ = was;
}

void CustomPage::showRecord(const QVariantList& values)
{
    // Unlike refreshRecord, a new record first closes any enlarged viewer.
    closeEnlarged();
    refreshRecord(values);
}

void CustomPage::refreshRecord(const QVariantList& values)
{
    values_ = values;
    // A shorter record is padded with nulls so every field index stays valid; a longer one is kept
    // as given.
    while (values_.size() < fields_.count())
        values_.append(QVariant());
    // Pending edits are dropped, so isModified() turns false.
    changed_.clear();
    choiceList_->hide();
    for (int i = 0; i < fields_.count(); ++i)
        showField(i);
}

void CustomPage::clearRecord()
{
    showRecord(QVariantList(fields_.count()));
}

void CustomPage::setValue(int field, const QVariant& value)
{
    if (field < 0 || field >= fields_.count())
        return;
    values_[field] = value;
    // A field already changed is not added again, so changedValues lists it once with its latest
    // value.
    if (!changed_.contains(field))
        changed_.append(field);
    showField(field);
}

QVariantMap CustomPage::changedValues() const
{
    QVariantMap out;
    // Each changed field once, keyed by its name, with the value it holds now.
    for (int i : changed_)
        out.insert(fields_.names.at(i), values_.at(i));
    return out;
}

void CustomPage::onBoxChanged(int field, const QVariant& value)
{
    // Signals raised while showField fills the boxes are dropped, so showing a record never marks
    // it modified.
    if (filling_ || field < 0 || field >= fields_.count())
        return;
    values_[field] = value;
    if (!changed_.contains(field))
        changed_.append(field);
    Q_EMIT edited(field);
}

// --- focus and keys ---

int CustomPage::fieldOf(QObject* o) const
{
    // Returns -2 for an object with no field property, which is none of this page's controls; -1
    // marks a control bound to no field.
    if (auto* le = qobject_cast<QLineEdit*>(o); le && qobject_cast<QComboBox*>(le->parent()))
        o = le->parent(); // the edit part of a drop-down stands for its box
    const QVariant f = o ? o->property("field") : QVariant();
    return f.isValid() ? f.toInt() : -2;
}

void CustomPage::enterBox(int field)
{
    choiceList_->hide();
    if (field < 0 || field >= fields_.count())
        return;
    // The choices are read afresh each time the box is entered.
    if (entry_)
        for (const Shown& s : shown_.value(field))
            if (qobject_cast<QComboBox*>(s.box.box))
                FieldBoxes::refillChoices(s.box, choicesOf(field));
    // Entering a graphic field makes it the page's picture field.
    if (fields_.typeNames.value(field) == QLatin1String("ftGraphic"))
        pictureField_ = field;
    Q_EMIT boxFocused(field);
}

void CustomPage::pickChoice(const QString& item)
{
    const int field = listField_;
    // The choice goes to the field whose list was opened, not to the focused box; outside entry
    // mode nothing is added.
    if (field < 0 || field >= fields_.count() || !entry_)
        return;
    // setValue marks the field changed and shows the combined text at once.
    setValue(field, FieldValues::appendChoice(values_.value(field).toString(), item));
    choiceList_->hide();
    if (QWidget* b = box(field))
        b->setFocus();
    Q_EMIT choiceAppended(field);
}

QWidget* CustomPage::openEnlarged(int field)
{
    // The viewer gets the field's type, its current value and whether it may be edited.
    return enlarge(field, fields_.typeNames.value(field), values_.value(field), entry_);
}

bool CustomPage::eventFilter(QObject* watched, QEvent* event)
{
    const int field = fieldOf(watched);
    // Objects that are not the page's controls go straight to the base filter.
    if (field == -2)
        return RecordPage::eventFilter(watched, event);
    QObject* o = watched;
    if (auto* le = qobject_cast<QLineEdit*>(o); le && qobject_cast<QComboBox*>(le->parent()))
        o = le->parent();
    // The position in edits_, in template order, or -1 for memos, pictures and labels.
    const int edit = edits_.indexOf(static_cast<QWidget*>(o));
    switch (event->type()) {
    case QEvent::FocusIn:
        // Focus on a picture does not count as entering its field.
        if (edit >= 0 || qobject_cast<QPlainTextEdit*>(o))
            enterBox(field);
        break;
    case QEvent::KeyPress: {
        // Enter moves on through the edit boxes in the screen's order; the last keeps it.
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (edit >= 0 && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            if (edit + 1 < edits_.size())
                edits_[edit + 1]->setFocus();
            // Enter is consumed even on the last box, so it never reaches the box itself.
            return true;
        }
        break;
    }
    case QEvent::MouseButtonDblClick: {
        // Controls bound to no field do nothing on a double click.
        if (field < 0)
            break;
        const QString type = fields_.typeNames.value(field);
        // A double click on a single-line box of a blob field asks for a file instead of opening
        // the viewer.
        if (edit >= 0 && type == QLatin1String("ftBlob")) {
            Q_EMIT fileRequested(field);
            return true;
        }
        // Memo double clicks arrive on the viewport, whose parent is the memo.
        const bool memo = o->parent() && memos_.contains(qobject_cast<QPlainTextEdit*>(o->parent()));
        if (memo || pictures_.contains(qobject_cast<QLabel*>(o))) {
            if (type == QLatin1String("ftGraphic"))
                pictureField_ = field;
            openEnlarged(field);
            return true;
        }
        break;
    }
    default:
        break;
    }
    return RecordPage::eventFilter(watched, event);
}

} // namespace kesto
