#include "runtime/shell/AppFonts.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>

namespace kesto::AppFonts {
namespace {

const QString SongFace = QStringLiteral("宋体");

// The faces the windows name are rarely installed outside Windows; these are the
// nearest faces a Linux desktop carries, in order of likeness. AR PL UMing comes first
// also because it draws Latin letters on the Han baseline and its glyphs name the
// characters themselves in a PDF's text.
QStringList songSubstitutes()
{
    return {QStringLiteral("AR PL UMing CN"), QStringLiteral("Noto Serif CJK SC"), QStringLiteral("Noto Sans CJK SC")};
}

} // namespace

void installSubstitutions()
{
    const QStringList song = songSubstitutes();
    const QStringList hei{QStringLiteral("Noto Sans CJK SC"), QStringLiteral("WenQuanYi Zen Hei"),
                          QStringLiteral("AR PL UMing CN")};
    const QStringList kai{QStringLiteral("AR PL UKai CN"), QStringLiteral("AR PL UMing CN"),
                          QStringLiteral("Noto Serif CJK SC")};
    for (const QString& face : {SongFace, QStringLiteral("SimSun"), QStringLiteral("新宋体"), QStringLiteral("NSimSun")})
        QFont::insertSubstitutions(face, song);
    for (const QString& face : {QStringLiteral("黑体"), QStringLiteral("SimHei"), QStringLiteral("微软雅黑"),
                                QStringLiteral("Microsoft YaHei")})
        QFont::insertSubstitutions(face, hei);
    for (const QString& face : {QStringLiteral("楷体"), QStringLiteral("楷体_GB2312"), QStringLiteral("KaiTi")})
        QFont::insertSubstitutions(face, kai);
}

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

QString chineseFace()
{
    const QStringList chinese = QFontDatabase::families(QFontDatabase::SimplifiedChinese);
    for (const QString& face : songSubstitutes())
        if (chinese.contains(face))
            return face;
    return chinese.value(0);
}

QString missingChineseFontWarning(const QStringList& chineseFaces)
{
    if (!chineseFaces.isEmpty())
        return {};
    return QStringLiteral("No installed font can draw Chinese: its text shows as boxes. "
                          "Install the package fonts-arphic-uming or fonts-noto-cjk.");
}

QString missingChineseFontWarning()
{
    return missingChineseFontWarning(QFontDatabase::families(QFontDatabase::SimplifiedChinese));
}

} // namespace kesto::AppFonts
