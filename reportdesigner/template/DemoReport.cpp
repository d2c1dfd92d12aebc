/*
 * Builds and saves a sample master-detail report into a data folder, with a master table and a
 * detail table of its lines. writeDemoReport assembles the template band by band through the label
 * and field helpers. It then adds the detail table with a header, a footer, grid lines and two
 * statistics. Last it writes the logo bitmap the template names and saves the template with
 * saveTemplate, passing the folder's ini.
 */
#include "reportdesigner/template/DemoReport.h"

#include "core/config/ConfigFile.h"
#include "core/config/Folders.h"
#include "reportdesigner/template/TemplateRegistry.h"

#include <QImage>
#include <QPainter>

namespace kesto::report {
namespace {

// Each helper returns the new element, valid until the next one is added.
ReportElement& label(ReportTemplate& t, int band, int x, int y, int width, const QString& text)
{
    ReportElement& e = t.addElement(ElementKind::Label, band, x, y, {});
    e.right = x + width;
    e.text = text;
    return e;
}

ReportElement& field(ReportTemplate& t, int band, int x, int y, int width, const QString& table, const QString& name)
{
    ReportElement& e = t.addElement(ElementKind::Text, band, x, y, {});
    e.right = x + width;
    e.tableName = table;
    e.fieldName = name;
    e.text = name;
    return e;
}

// A small company mark drawn on the spot, so the demo needs no picture file of its own.
void writeLogo(const QString& path)
{
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0, 70, 140), 4));
    p.setBrush(QColor(180, 210, 240));
    p.drawEllipse(6, 6, 52, 52);
    p.end();
    // Saved as BMP to the path the logo element names.
    image.save(path, "BMP");
}

} // namespace

void writeDemoReport(const QString& dataFolder)
{
    const QString folder = Folders::withSeparator(dataFolder);
    const QString master = QStringLiteral("入库单");
    const QString lines = QStringLiteral("入库明细");
    ReportTemplate t = ReportTemplate::newDesign();
    t.sysName = QStringLiteral("进销存管理");
    t.tableName = master;
    t.firstPageHeader = true;

    // Each reference is used before the next addElement, since adding may invalidate it.
    ReportElement& date = t.addElement(ElementKind::SysData, 1, 500, 8, {});
    date.right = 718;
    date.alignment = 2;
    date.dataType = QStringLiteral("dtDate");
    date.prefix = QStringLiteral("打印日期：");
    date.text = date.prefix;

    const QString logoFile = folder + QStringLiteral("demo-logo.bmp");
    ReportElement& logo = t.addElement(ElementKind::Pic, 2, 0, 4, {});
    // setEdges sets all four edges: a 50 by 50 picture at the band's left.
    logo.setEdges(0, 4, 50, 54);
    // With this source boundFields skips the picture, so it is loaded from logoFile, not read from
    // a column.
    logo.source = QStringLiteral("文件");
    logo.fileName = logoFile;
    ReportElement& title = label(t, 2, 220, 14, 280, QStringLiteral("入 库 单"));
    title.font.size = 18;
    title.font.bold = true;
    title.alignment = 1;
    title.bottom = 44;
    ReportElement& rule = t.addElement(ElementKind::HLine, 2, 220, 48, {});
    rule.right = 500;
    rule.pen.width = 2;

    const QStringList heads{QStringLiteral("单号"), QStringLiteral("日期"), QStringLiteral("供应商"), QStringLiteral("经手人")};
    // Four columns 180 apart, each 170 wide: a label in one band and the matching master field at
    // the same spot in the next.
    for (int i = 0; i < heads.size(); ++i) {
        label(t, 3, i * 180, 4, 170, heads[i] + QStringLiteral("："));
        field(t, 4, i * 180, 4, 170, master, heads[i]);
    }
    t.fixedBand(BandKind::ColumnHeader).bottomFrame = true;

    t.addDetailTable();
    t.detailTables[0].tableName = lines;
    t.addDetailHeader(0);
    t.addDetailFooter(0);
    const QStringList columns{QStringLiteral("商品编号"), QStringLiteral("商品名称"), QStringLiteral("数量"),
                              QStringLiteral("单价"), QStringLiteral("金额")};
    // Columns are 140 apart with a margin of 4: the third spans 284 to 414.
    for (int i = 0; i < columns.size(); ++i) {
        label(t, 71, i * 140 + 4, 4, 130, columns[i]);
        field(t, 41, i * 140 + 4, 4, 130, lines, columns[i]);
    }
    for (ReportBand* b : {&t.detailHeaders[0], &t.detailTables[0]}) {
        b->leftFrame = b->rightFrame = b->topFrame = true;
        b->bottomFrame = true;
    }
    // Separators sit at 140, 280, 420 and 560; starting at 1 leaves the left edge to the band's
    // frame.
    for (int i = 1; i < columns.size(); ++i) {
        for (int band : {71, 41}) {
            ReportElement& v = t.addElement(ElementKind::VLine, band, i * 140, 0, {});
            v.vAlignment = true;
        }
    }
    label(t, 91, 424, 4, 130, QStringLiteral("本单合计："));
    // The footer's Stat element adds up a field of the lines table, its right edge of 694 lining
    // up with the master total below.
    ReportElement& sum = t.addElement(ElementKind::Stat, 91, 564, 4, {});
    sum.right = 694;
    sum.fieldName = QStringLiteral("金额");
    sum.tableName = lines;
    sum.text = sum.fieldName;

    label(t, 5, 424, 10, 130, QStringLiteral("总计金额："));
    ReportElement& total = t.addElement(ElementKind::Stat, 5, 564, 10, {});
    total.right = 694;
    total.fieldName = QStringLiteral("合计金额");
    // This total names the master table, unlike the footer's sum.
    total.tableName = master;
    total.text = total.fieldName;

    ReportElement& page = t.addElement(ElementKind::SysData, 6, 309, 10, {});
    page.alignment = 1;
    page.dataType = QStringLiteral("dtPageNumber");
    page.prefix = QStringLiteral("第");
    page.postfix = QStringLiteral("页");
    page.text = page.prefix + page.postfix;

    // Written before saving, so the file the template names exists.
    writeLogo(logoFile);
    ConfigFile ini(folder + QString::fromLatin1(Folders::IniName));
    // Saved in the folder under the master table's name with the .prn suffix.
    saveTemplate(t, folder + master + QStringLiteral(".prn"), ini, folder);
}

} // namespace kesto::report
