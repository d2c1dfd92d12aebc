/*
 * Builds the platform's fonts: a Song face at size 9 for windows and a family list of CJK serif
 * and sans faces for memo boxes.
 */
#include "devplatform/PlatformFont.h"

#include <QFont>
#include <QWidget>

namespace kesto::PlatformFont {

QFont windowFont()
{
    const QString song = QStringLiteral("宋体");
    // Substitutes are added only when the name has none, so a mapping set up earlier by the caller
    // is kept.
    if (QFont::substitutes(song).isEmpty())
        QFont::insertSubstitutions(song, {QStringLiteral("AR PL UMing CN"), QStringLiteral("Noto Serif CJK SC"),
                                          QStringLiteral("Noto Sans CJK SC")});
    return QFont(song, 9);
}

QFont memoFont()
{
    QFont f(QStringLiteral("Noto Serif CJK SC"), 9);
    f.setFamilies({QStringLiteral("Noto Serif CJK SC"), QStringLiteral("Noto Sans CJK SC"), QStringLiteral("宋体")});
    return f;
}

void apply(QWidget* w)
{
    w->setFont(windowFont());
}

} // namespace kesto::PlatformFont
