/*
 * Draws a FormDesign's screen and turns mouse input into design edits. A press grabs a handle of
 * the selection or selects what is hit and grabs it whole; moving with the button held shows the
 * dragged rectangle as a dotted band, and release applies it. An armed tool or paste makes the
 * next release place a new element or the clip at the release point instead, and selectionChanged
 * and changed are emitted after each edit.
 */
#include "formdesigner/FormSurface.h"

#include <QMouseEvent>
#include <QPainter>

namespace kesto::form {
namespace {

QFont fontOf(const FormElement& e)
{
    QFont f(e.fontName, e.fontSize);
    f.setBold(e.bold);
    f.setItalic(e.italic);
    f.setUnderline(e.underline);
    return f;
}

} // namespace

FormSurface::FormSurface(FormDesign& design, QWidget* parent) : QWidget(parent), design_(design)
{
    setObjectName(QStringLiteral("DesignArea"));
    setMouseTracking(true);
    syncSize();
}

void FormSurface::syncSize()
{
    // The widget takes the screen's size exactly, at least 1 by 1 so a zero or negative size never
    // reaches setFixedSize.
    setFixedSize(std::max(1, design_.screen().width), std::max(1, design_.screen().height));
    update();
}

int FormSurface::lineHeight(const FormElement& e)
{
    // Font height plus 6 pixels, given to applyDrag as the line height of the dragged element.
    return QFontMetrics(fontOf(e)).height() + 6;
}

void FormSurface::armTool(std::optional<ElementKind> kind)
{
    // A tool and paste exclude each other; arming one disarms the other.
    tool_ = kind;
    paste_ = false;
}

void FormSurface::armPaste()
{
    // Paste is armed only when the design holds a clip.
    paste_ = design_.hasClip();
    tool_.reset();
}

void FormSurface::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), design_.screen().color.toQColor());
    // Kinds are painted in FileOrder, so later kinds draw over earlier ones.
    for (ElementKind k : FileOrder)
        for (const FormElement& e : design_.screen().list(k)) {
            const QRect r = e.rect();
            switch (k) {
            case ElementKind::Edit:
            case ElementKind::Memo: {
                p.fillRect(r, e.color.toQColor());
                // A sunken frame: dark above and left, light below and right.
                p.setPen(QColor(128, 128, 128));
                p.drawLine(r.topLeft(), r.topRight());
                p.drawLine(r.topLeft(), r.bottomLeft());
                p.setPen(QColor(255, 255, 255));
                p.drawLine(r.bottomLeft(), r.bottomRight());
                p.drawLine(r.topRight(), r.bottomRight());
                // Edit and memo text uses a fixed font family at the element's size, not the
                // element's own font and styles.
                QFont f(QStringLiteral("宋体"), e.fontSize);
                p.setFont(f);
                p.setPen(e.fontColor.toQColor());
                // The text is inset 3 pixels from each side of the frame.
                p.drawText(r.adjusted(3, 3, -3, -3), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, e.text);
                break;
            }
            case ElementKind::Label: {
                p.setFont(fontOf(e));
                p.setPen(e.fontColor.toQColor());
                // Alignment 1 centres, 2 aligns right, and any other value aligns left.
                const Qt::Alignment a = e.alignment == 1 ? Qt::AlignHCenter : e.alignment == 2 ? Qt::AlignRight : Qt::AlignLeft;
                p.drawText(r, a | Qt::AlignTop, e.text);
                break;
            }
            case ElementKind::Image:
                p.setPen(Qt::black);
                // One pixel is taken off right and bottom because drawRect with a 1-pixel pen
                // covers one pixel past the rectangle.
                p.drawRect(r.adjusted(0, 0, -1, -1));
                p.setFont(QFont(QStringLiteral("宋体"), 9));
                p.drawText(r, Qt::AlignCenter, e.name);
                break;
            }
        }
    if (const FormElement* s = const_cast<FormDesign&>(design_).selected()) {
        const QRect r = s->rect();
        // Handles are placed from an exclusive right and bottom, one past QRect's right() and
        // bottom(); a locked element gets gray handles.
        for (const QRect& h : handleSquares({r.left(), r.top(), r.right() + 1, r.bottom() + 1}))
            p.fillRect(h, s->locked ? Qt::gray : Qt::black);
    }
    if (band_) {
        p.setPen(QPen(Qt::black, 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        // band_ has exclusive right and bottom, so one is taken off, and normalized keeps a
        // rectangle dragged past its start drawable.
        p.drawRect(QRect(QPoint(band_->left, band_->top), QPoint(band_->right - 1, band_->bottom - 1)).normalized());
    }
}

void FormSurface::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    pressAt_ = e->position().toPoint();
    // With a tool or paste armed the press only records the point; the release does the work.
    if (tool_ || paste_)
        return;
    const Handle h = design_.handleAt(pressAt_);
    // A handle of the selection is grabbed for resizing; otherwise the press selects whatever is
    // hit.
    if (h != Handle::None && h != Handle::Inside) {
        grabbed_ = h;
    } else {
        design_.select(design_.hitTest(pressAt_));
        // A hit is grabbed whole for moving; a miss leaves nothing grabbed.
        grabbed_ = design_.selection().isValid() ? Handle::Inside : Handle::None;
        Q_EMIT selectionChanged();
    }
    update();
}

void FormSurface::mouseMoveEvent(QMouseEvent* e)
{
    const QPoint at = e->position().toPoint();
    // Without the left button held, only the cursor follows the handle under the pointer.
    if (!(e->buttons() & Qt::LeftButton)) {
        const Handle h = design_.handleAt(at);
        setCursor(h != Handle::None ? cursorFor(h) : Qt::ArrowCursor);
        return;
    }
    if (grabbed_ == Handle::None)
        return;
    // band_ is what dragged gives for the offset since the press; it is applied only on release.
    band_ = design_.dragged(grabbed_, at - pressAt_);
    update();
}

void FormSurface::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    const QPoint at = e->position().toPoint();
    if (tool_) {
        // The tool places its element at the release point with the current time, then disarms.
        design_.place(*tool_, at, QDateTime::currentDateTime());
        tool_.reset();
        Q_EMIT selectionChanged();
        Q_EMIT changed();
    } else if (paste_) {
        design_.paste(at, QDateTime::currentDateTime());
        paste_ = false;
        Q_EMIT selectionChanged();
        Q_EMIT changed();
    } else if (grabbed_ != Handle::None && at != pressAt_) {
        // When dragged gives no rectangle, nothing is applied or signalled.
        if (const auto moved = design_.dragged(grabbed_, at - pressAt_)) {
            design_.applyDrag(*moved, lineHeight(*design_.selected()));
            Q_EMIT selectionChanged();
            Q_EMIT changed();
        }
    }
    // The grab and band end on every left release, applied or not.
    grabbed_ = Handle::None;
    band_.reset();
    update();
}

} // namespace kesto::form
