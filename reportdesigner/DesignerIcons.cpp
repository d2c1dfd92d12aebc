/*
 * Builds the designer's toolbar and menu icons without resource files. drawn paints a transparent
 * 16×16 pixmap through a callback, starting with a 1-pixel black pen and antialiasing off. glyph
 * uses it to frame one character, and toolIcon and commandIcon choose a drawing, a glyph or a
 * standard style icon for each enum value.
 */
#include "reportdesigner/DesignerIcons.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QStyle>

namespace kesto::report {
namespace {

QIcon drawn(const std::function<void(QPainter&)>& draw)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    // Antialiasing is off so 1-pixel lines stay sharp at this size; the ellipse icon turns it back
    // on for itself.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(Qt::black, 1));
    draw(p);
    return QIcon(pm);
}

QIcon glyph(const QString& text, const QColor& frame = Qt::darkGray)
{
    // The lambda captures text and frame by reference, which holds because drawn calls it before
    // returning.
    return drawn([&](QPainter& p) {
        p.setPen(frame);
        p.drawRect(0, 1, 15, 13);
        QFont f(QStringLiteral("宋体"));
        // An 11-pixel font leaves room for one character inside the 14-pixel-high frame drawn
        // above.
        f.setPixelSize(11);
        p.setFont(f);
        p.setPen(Qt::black);
        p.drawText(QRect(0, 1, 16, 14), Qt::AlignCenter, text);
    });
}

} // namespace

QIcon toolIcon(ElementKind kind)
{
    switch (kind) {
    case ElementKind::Text: return glyph(QStringLiteral("字"), Qt::blue);
    case ElementKind::PMemo: return glyph(QStringLiteral("备"), Qt::blue);
    case ElementKind::Label: return glyph(QStringLiteral("A"));
    case ElementKind::SysData: return glyph(QStringLiteral("系"), Qt::darkGreen);
    case ElementKind::Stat: return glyph(QStringLiteral("Σ"), Qt::darkGreen);
    case ElementKind::HLine: return drawn([](QPainter& p) { p.drawLine(1, 8, 14, 8); });
    case ElementKind::VLine: return drawn([](QPainter& p) { p.drawLine(8, 1, 8, 14); });
    case ElementKind::BLine: return drawn([](QPainter& p) { p.drawLine(2, 2, 13, 13); });
    case ElementKind::Rect: return drawn([](QPainter& p) { p.drawRect(2, 3, 11, 9); });
    case ElementKind::Ellipse: return drawn([](QPainter& p) {
        p.setRenderHint(QPainter::Antialiasing);
        p.drawEllipse(2, 2, 11, 11);
    });
    case ElementKind::Pic: return drawn([](QPainter& p) {
        p.drawRect(1, 2, 13, 11);
        p.drawLine(2, 12, 6, 7);
        p.drawLine(6, 7, 9, 10);
        p.drawLine(9, 10, 11, 8);
        p.drawLine(11, 8, 13, 12);
    });
    }
    // A kind not listed in the switch gets an empty icon.
    return {};
}

QIcon commandIcon(Command command)
{
    // Needs a running QApplication; the standard icons follow the current style, and the remaining
    // commands use glyphs.
    QStyle* style = QApplication::style();
    switch (command) {
    case Command::New: return style->standardIcon(QStyle::SP_FileIcon);
    case Command::Open: return style->standardIcon(QStyle::SP_DialogOpenButton);
    case Command::Save: return style->standardIcon(QStyle::SP_DialogSaveButton);
    case Command::Copy: return glyph(QStringLiteral("复"));
    case Command::Cut: return glyph(QStringLiteral("剪"));
    case Command::Paste: return glyph(QStringLiteral("粘"));
    case Command::Delete: return style->standardIcon(QStyle::SP_TrashIcon);
    case Command::Properties: return glyph(QStringLiteral("属"));
    case Command::Exit: return style->standardIcon(QStyle::SP_DialogCloseButton);
    }
    return {};
}

} // namespace kesto::report
