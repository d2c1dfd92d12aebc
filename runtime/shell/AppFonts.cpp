#include "runtime/shell/AppFonts.h"

#include <QApplication>
#include <QFont>

namespace kesto::AppFonts {
namespace {

const QString SongFace = QStringLiteral("宋体");

void installSubstitutions()
{
    // The face the windows name is rarely installed outside Windows; these are the
    // nearest faces a Linux desktop carries, in order of likeness.
    const QStringList substitutes{QStringLiteral("AR PL UMing CN"), QStringLiteral("Noto Serif CJK SC"),
                                  QStringLiteral("Noto Sans CJK SC")};
    QFont::insertSubstitutions(SongFace, substitutes);
    QFont::insertSubstitutions(QStringLiteral("SimSun"), substitutes);
}

} // namespace

QFont windowFont()
{
    installSubstitutions();
    return QFont(SongFace, 9);
}

QFont titleFont()
{
    installSubstitutions();
    QFont f(SongFace, 16);
    f.setBold(true);
    return f;
}

void apply()
{
    QApplication::setFont(windowFont());
}

} // namespace kesto::AppFonts
