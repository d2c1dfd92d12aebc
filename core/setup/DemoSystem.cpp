/*
 * Builds the demo system: a fresh system database, then tables, sample rows, catalogue entries,
 * relations, rules, a clerk user, indexes and import sample files, in that order. makeTable
 * creates each table through the field dictionary. insertRows writes sample rows through plain
 * prepared inserts, one transaction per list, so the totals and stock values in those rows are the
 * ones written here. defineCatalogueAndRules then records systems, relations, formulas, numbering
 * and the reminder in the configuration files. setDemoClerkPassword can later give the clerk a
 * known password.
 */
#include "core/setup/DemoSystem.h"

#include "core/Error.h"
#include "core/auth/SystemGrants.h"
#include "core/auth/UserStore.h"
#include "core/config/Folders.h"
#include "core/config/FormSettings.h"
#include "core/db/Database.h"
#include "core/metadata/Catalogue.h"
#include "core/metadata/FieldDictionary.h"
#include "core/metadata/Relations.h"
#include "core/metadata/Rules.h"
#include "core/relations/Indexes.h"
#include "core/setup/DemoImportSamples.h"
#include "core/setup/SystemSetup.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <cmath>

namespace kesto {
namespace {

// The two system names used throughout; Trade also becomes the form settings' DBSysName.
const QString Trade = QStringLiteral("进销存管理");
const QString Staff = QStringLiteral("人事管理");

// One dictionary row as UTF-8 literals: name, data type, size, control type, style, an optional
// choice list and whether the field is a key.
struct Field {
    const char* name;
    const char* dtype;
    int size;
    const char* ctype;
    const char* style;
    const char* choices; // lines separated by '|'
    bool key;
};

// Turns a failed Outcome into an Error with its trimmed message, so any failing step stops the
// whole build.
void check(const Outcome& o)
{
    if (!o.ok)
        throw Error(o.message.trimmed());
}

// Creates a table the way the development platform does: dictionary first, then the
// table from it.
void makeTable(Database& db, const QString& table, std::initializer_list<Field> fields)
{
    FieldDictionary dict(db);
    check(dict.createDictionary(table));
    QList<FieldEntry> rows;
    // IDs run from 1 in field order, while newEntry gets the zero-based position.
    int id = 1;
    for (const Field& f : fields) {
        FieldEntry e = FieldEntry::newEntry(id - 1);
        e.ID = id++;
        e.FName = QString::fromUtf8(f.name);
        e.FAlias = e.FName;
        e.DType = QString::fromUtf8(f.dtype);
        e.FSize = f.size;
        e.CType = QString::fromUtf8(f.ctype);
        e.FStyle = QString::fromUtf8(f.style);
        // Only fields with a list get choices, split at each '|': "男|女" gives two.
        if (f.choices)
            e.setChoices(QString::fromUtf8(f.choices).split(QLatin1Char('|')));
        e.FKey = f.key ? FKeys::yes() : FKeys::no();
        rows.append(e);
    }
    // The entries are written before createDataTable, which builds the table from the dictionary.
    dict.writeEntries(table, rows);
    check(dict.createDataTable(table));
}

void insertRows(Database& db, const QString& table, const QStringList& columns,
                const QList<QVariantList>& rows)
{
    // All rows of one call go in under one transaction, committed only after the last insert has
    // run.
    Transaction t(db);
    QSqlQuery q = db.prepareInsert(table, columns);
    for (const QVariantList& row : rows) {
        // Values bind by position, so each row follows the order of columns.
        for (int i = 0; i < row.size(); ++i)
            q.bindValue(i, row[i]);
        Database::run(q);
    }
    t.commit();
}

void makeTables(Database& db)
{
    makeTable(db, QStringLiteral("商品"),
              {{"编号", "字符型", 10, "普通型", "文本框", nullptr, true},
               {"名称", "字符型", 30, "普通型", "文本框", nullptr, false},
               {"类别", "字符型", 10, "普通型", "单选下拉框", "食品|日用品|文具|家电", false},
               {"单位", "字符型", 6, "普通型", "单选下拉框", "个|箱|千克|台", false},
               {"单价", "货币型", 0, "计算型", "文本框", nullptr, false},
               {"库存数量", "实数型", 0, "普通型", "文本框", nullptr, false},
               {"备注", "备注型", 0, "普通型", "备注框", nullptr, false}});
    makeTable(db, QStringLiteral("入库单"),
              {{"单号", "字符型", 20, "普通型", "文本框", nullptr, true},
               {"日期", "日期型", 0, "普通型", "文本框", nullptr, false},
               {"供应商", "字符型", 30, "普通型", "文本框", nullptr, false},
               {"经手人", "字符型", 10, "普通型", "单选下拉框", "张伟|李娜|王芳", false},
               {"合计金额", "货币型", 0, "普通型", "文本框", nullptr, false}});
    // The inbound lines have no key field; they belong to their order through 单号.
    makeTable(db, QStringLiteral("入库明细"),
              {{"单号", "字符型", 20, "普通型", "文本框", nullptr, false},
               {"商品编号", "字符型", 10, "普通型", "文本框", nullptr, false},
               {"商品名称", "字符型", 30, "普通型", "文本框", nullptr, false},
               {"数量", "实数型", 0, "计算型", "文本框", nullptr, false},
               {"单价", "货币型", 0, "计算型", "文本框", nullptr, false},
               {"金额", "货币型", 0, "结果型", "文本框", nullptr, false}});
    // Goods going out: the lines take their quantity off the stock; each line has its
    // batches (a third level) and two formulas, the second using the first.
    makeTable(db, QStringLiteral("出库单"),
              {{"单号", "字符型", 20, "普通型", "文本框", nullptr, true},
               {"日期", "日期型", 0, "普通型", "文本框", nullptr, false},
               {"客户", "字符型", 40, "普通型", "文本框", nullptr, false},
               {"经手人", "字符型", 10, "普通型", "单选下拉框", "张伟|李娜|王芳", false},
               {"合计金额", "货币型", 0, "普通型", "文本框", nullptr, false}});
    // 明细号 is the key of each line and its link to its batches; addOutbound forms it as the order
    // number, a dash and the line's position.
    makeTable(db, QStringLiteral("出库明细"),
              {{"明细号", "字符型", 24, "普通型", "文本框", nullptr, true},
               {"单号", "字符型", 20, "普通型", "文本框", nullptr, false},
               {"商品编号", "字符型", 10, "普通型", "文本框", nullptr, false},
               {"商品名称", "字符型", 30, "普通型", "文本框", nullptr, false},
               {"数量", "实数型", 0, "计算型", "文本框", nullptr, false},
               {"单价", "货币型", 0, "计算型", "文本框", nullptr, false},
               {"金额", "货币型", 0, "结果型", "文本框", nullptr, false},
               {"税额", "货币型", 0, "结果型", "文本框", nullptr, false}});
    // Batches have no key; they point at their line through 明细号.
    makeTable(db, QStringLiteral("出库批次"),
              {{"明细号", "字符型", 24, "普通型", "文本框", nullptr, false},
               {"批次", "字符型", 20, "普通型", "文本框", nullptr, false},
               {"数量", "实数型", 0, "普通型", "文本框", nullptr, false}});
    // Saved conditions over the goods: each shows the matching goods under it.
    makeTable(db, QStringLiteral("商品查询方案"),
              {{"方案", "字符型", 20, "普通型", "文本框", nullptr, true},
               {"条件", "字符型", 200, "普通型", "文本框", nullptr, false}});
    makeTable(db, QStringLiteral("客户"),
              {{"编号", "字符型", 10, "普通型", "文本框", nullptr, true},
               {"名称", "字符型", 40, "普通型", "文本框", nullptr, false},
               {"类型", "字符型", 30, "普通型", "多选下拉框", "批发|零售|代理", false},
               {"电话", "字符型", 20, "普通型", "文本框", nullptr, false},
               {"地址", "字符型", 60, "普通型", "文本框", nullptr, false},
               {"备注", "备注型", 0, "普通型", "备注框", nullptr, false}});
    // The staff table carries one field of each further kind a form can show: date, date-time,
    // time, money, image, memo and file, the file field with no style.
    makeTable(db, QStringLiteral("员工"),
              {{"工号", "字符型", 10, "普通型", "文本框", nullptr, true},
               {"姓名", "字符型", 20, "普通型", "文本框", nullptr, false},
               {"性别", "字符型", 2, "普通型", "单选下拉框", "男|女", false},
               {"部门", "字符型", 20, "普通型", "单选下拉框", "销售部|仓储部|财务部|行政部", false},
               {"出生日期", "日期型", 0, "普通型", "文本框", nullptr, false},
               {"入职时间", "日期时间型", 0, "普通型", "文本框", nullptr, false},
               {"上班时间", "时间型", 0, "普通型", "文本框", nullptr, false},
               {"工资", "货币型", 0, "普通型", "文本框", nullptr, false},
               {"照片", "图像型", 0, "普通型", "图像框", nullptr, false},
               {"简历", "备注型", 0, "普通型", "备注框", nullptr, false},
               {"附件", "文件型", 0, "普通型", "", nullptr, false}});
}

// A small picture for the staff list: the surname on a coloured card, as PNG bytes.
// Drawing needs the GUI types only, not a screen.
QByteArray portrait(const QString& surname, const QColor& colour)
{
    // A 120 by 150 pixel card: a translucent white circle behind the character, which is drawn
    // centred in a band near the top.
    QImage image(120, 150, QImage::Format_RGB32);
    image.fill(colour);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(255, 255, 255, 60));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPoint(60, 62), 40, 40);
    painter.setPen(Qt::white);
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(44);
    painter.setFont(font);
    painter.drawText(QRect(0, 22, 120, 80), Qt::AlignCenter, surname);
    // The painter is ended before the image is saved to the buffer.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Order numbers as the automatic numbering makes them: prefix, date, serial.
QString orderNumber(const char* prefix, const QDate& day)
{
    // The serial is always 001, which is enough because the demo places at most one order per
    // prefix on any day.
    return QString::fromLatin1(prefix) + day.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("001");
}

QString isoDate(const QDate& day) { return day.toString(Qt::ISODate); }

// One outbound order with its lines and their batches; the order's total sums its lines.
struct OutboundLine {
    const char* goods;
    const char* name;
    double quantity;
    double price;
};

void addOutbound(Database& db, const QDate& day, const char* customer, const char* handler,
                 const QList<OutboundLine>& lines, const QList<QVariantList>& batches)
{
    // Line keys are the order number followed by -1, -2 and so on; batch rows name their line by
    // that position.
    const QString order = orderNumber("CK", day);
    QList<QVariantList> lineRows;
    double total = 0;
    for (int i = 0; i < lines.size(); ++i) {
        const OutboundLine& l = lines[i];
        // Tax is 13 per cent of the amount rounded to cents: an amount of 5 × 18.2 = 91 gives
        // round(1183) / 100 = 11.83.
        const double amount = l.quantity * l.price;
        total += amount;
        lineRows.append({order + QStringLiteral("-%1").arg(i + 1), order, l.goods, l.name, l.quantity, l.price, amount,
                         std::round(amount * 13) / 100});
    }
    // The order total is the plain sum of its line amounts: 2 × 45.5 + 5 × 18.2 = 182 for the
    // order due in two days.
    insertRows(db, QStringLiteral("出库单"), {"单号", "日期", "客户", "经手人", "合计金额"},
               {{order, isoDate(day), customer, handler, total}});
    insertRows(db, QStringLiteral("出库明细"), {"明细号", "单号", "商品编号", "商品名称", "数量", "单价", "金额", "税额"},
               lineRows);
    QList<QVariantList> batchRows;
    // Each batch is {line position, batch, quantity}; the position becomes the line's 明细号.
    for (const QVariantList& b : batches) // line number, batch, quantity
        batchRows.append({order + QStringLiteral("-%1").arg(b.value(0).toInt()), b.value(1), b.value(2)});
    insertRows(db, QStringLiteral("出库批次"), {"明细号", "批次", "数量"}, batchRows);
}

// The batch a line drew from: the month before the order.
QString batchOf(const QDate& day) { return QStringLiteral("B") + day.addMonths(-1).toString(QStringLiteral("yyyy-MM")); }

void fillTables(Database& db, const QDate& today)
{
    insertRows(db, QStringLiteral("商品"), {"编号", "名称", "类别", "单位", "单价", "库存数量", "备注"},
               {{"SP001", "方便面", "食品", "箱", 45.5, 120, "整箱 24 包"},
                {"SP002", "矿泉水", "食品", "箱", 28.0, 300, QVariant()},
                {"SP003", "洗衣粉", "日用品", "个", 12.8, 80, QVariant()},
                {"SP004", "签字笔", "文具", "个", 2.5, 1000, "黑色 0.5mm"},
                {"SP005", "电水壶", "家电", "台", 89.0, 15, QVariant()}});
    // Inbound orders a week and three days back; their totals match their lines: 12 × 45.5 + 15 ×
    // 28 = 966 and 100 × 2.5 = 250.
    const QDate firstIn = today.addDays(-7), secondIn = today.addDays(-3);
    insertRows(db, QStringLiteral("入库单"), {"单号", "日期", "供应商", "经手人", "合计金额"},
               {{orderNumber("RK", firstIn), isoDate(firstIn), "华联食品公司", "张伟", 966.0},
                {orderNumber("RK", secondIn), isoDate(secondIn), "文兴文具厂", "李娜", 250.0}});
    insertRows(db, QStringLiteral("入库明细"), {"单号", "商品编号", "商品名称", "数量", "单价", "金额"},
               {{orderNumber("RK", firstIn), "SP001", "方便面", 12, 45.5, 546.0},
                {orderNumber("RK", firstIn), "SP002", "矿泉水", 15, 28.0, 420.0},
                {orderNumber("RK", secondIn), "SP004", "签字笔", 100, 2.5, 250.0}});
    // The order due in two days comes first; the older ones spread over months and years.
    const QDate due = today.addDays(2);
    addOutbound(db, due, "东方超市", "李娜", {{"SP001", "方便面", 2, 45.5}, {"SP003", "洗衣粉", 5, 18.2}},
                {{1, batchOf(due), 2}, {2, QStringLiteral("B") + due.addMonths(-2).toString(QStringLiteral("yyyy-MM")), 3},
                 {2, batchOf(due), 2}});
    struct Past {
        int months;
        const char* customer;
        const char* handler;
        OutboundLine line;
    };
    // Past orders reach from one to twenty-six months back; one customer name holds an apostrophe.
    const Past past[] = {{-1, "顺达商贸", "王芳", {"SP002", "矿泉水", 20, 28.0}},
                         {-2, "东方超市", "张伟", {"SP004", "签字笔", 200, 2.5}},
                         {-4, "O'Neil Trading", "李娜", {"SP005", "电水壶", 3, 89.0}},
                         {-7, "顺达商贸", "张伟", {"SP001", "方便面", 10, 45.5}},
                         {-11, "东方超市", "王芳", {"SP003", "洗衣粉", 30, 12.8}},
                         {-15, "顺达商贸", "李娜", {"SP002", "矿泉水", 40, 28.0}},
                         {-26, "东方超市", "张伟", {"SP005", "电水壶", 2, 89.0}}};
    for (const Past& p : past) {
        const QDate day = today.addMonths(p.months);
        // Each past order has one line, drawn whole from a single batch.
        addOutbound(db, day, p.customer, p.handler, {p.line}, {{1, batchOf(day), p.line.quantity}});
    }
    // The third scheme has no condition and is stored as NULL.
    insertRows(db, QStringLiteral("商品查询方案"), {"方案", "条件"},
               {{"库存不足", "库存数量 < 100"}, {"食品类", "类别 = '食品'"}, {"未设条件", QVariant()}});
    // 备注 is left out, so it stays NULL; one 类型 holds two choices joined by 、.
    insertRows(db, QStringLiteral("客户"), {"编号", "名称", "类型", "电话", "地址"},
               {{"KH001", "东方超市", "零售", "010-62345678", "北京市海淀区中关村大街 1 号"},
                {"KH002", "顺达商贸", "批发、代理", "021-58889999", "上海市浦东新区世纪大道 88 号"},
                {"KH003", "O'Neil Trading", "代理", "+852 2345 6789", "香港九龙弥敦道 100 号"}});
    // 附件 is left out, so it stays NULL; each photo is a PNG made by portrait.
    insertRows(db, QStringLiteral("员工"),
               {"工号", "姓名", "性别", "部门", "出生日期", "入职时间", "上班时间", "工资", "照片", "简历"},
               {{"E001", "张伟", "男", "仓储部", "1985-03-12", "2010-07-01 09:00:00", "08:30", 6800,
                 portrait(QStringLiteral("张"), QColor(70, 130, 180)),
                 "2010 年入职，负责仓库收发货。\r\n2015 年起任仓储部主管。"},
                {"E002", "李娜", "女", "销售部", "1990-11-02", "2015-03-16 09:00:00", "09:00", 7200,
                 portrait(QStringLiteral("李"), QColor(205, 92, 92)), "2015 年入职，负责华东地区客户。"},
                {"E003", "王芳", "女", "财务部", "1988-06-25", "2012-09-01 09:00:00", "08:30", 7500,
                 portrait(QStringLiteral("王"), QColor(60, 179, 113)), QVariant()}});
}

// The outbound order: its lines (level 2) cite the goods and take their quantity off
// the stock; their batches (level 3) sum into the line's quantity.
void defineOutbound(Relations& rel)
{
    const QString order = QStringLiteral("出库单"), lines = QStringLiteral("出库明细"), batches = QStringLiteral("出库批次"),
                  goods = QStringLiteral("商品");
    // The link comes first, then the copied order number and the summation of the line amounts
    // into the order total.
    check(rel.addLink(Trade, order, lines, QStringLiteral("单号"), QStringLiteral("单号")));
    check(rel.addCopiedField(Trade, order, lines, QStringLiteral("单号"), QStringLiteral("单号")));
    check(rel.addSummation(Trade, order, lines, QStringLiteral("合计金额"), QStringLiteral("金额")));
    // Allay: each line's 数量 is subtracted from 库存数量 of the goods whose 编号 equals the line's 商品编号;
    // the same-field pairs give a newly created goods row its code and name.
    check(rel.addRelatedField(AddAllayVariant::Allay, Trade, lines, goods, QStringLiteral("商品编号"), QStringLiteral("编号"),
                              QStringLiteral("数量"), QStringLiteral("库存数量")));
    check(rel.addSameField(AddAllayVariant::Allay, Trade, lines, goods, QStringLiteral("商品编号"), QStringLiteral("编号")));
    check(rel.addSameField(AddAllayVariant::Allay, Trade, lines, goods, QStringLiteral("商品名称"), QStringLiteral("名称")));
    // The lines cite goods by 商品编号 and match code, name and price.
    check(rel.addCitation(Trade, lines, goods, QStringLiteral("商品编号")));
    for (const auto& [subject, object] : {std::pair{"商品编号", "编号"}, {"商品名称", "名称"}, {"单价", "单价"}})
        check(rel.addCitationMatch(Trade, lines, goods, QString::fromUtf8(subject), QString::fromUtf8(object)));
    // Third level: the line is the master of its batches by 明细号, and the batches' 数量 sums into the
    // line's 数量.
    check(rel.addLink(Trade, lines, batches, QStringLiteral("明细号"), QStringLiteral("明细号")));
    check(rel.addCopiedField(Trade, lines, batches, QStringLiteral("明细号"), QStringLiteral("明细号")));
    check(rel.addSummation(Trade, lines, batches, QStringLiteral("数量"), QStringLiteral("数量")));
}

void defineCatalogueAndRules(Database& db)
{
    // Trade gets every table but the staff list, which belongs to Staff; each table also gets a
    // template.
    Catalogue cat(Folders::dataIni(), Folders::programIni(), db);
    check(cat.addTableToSystem(QStringLiteral("商品"), Trade, true));
    check(cat.addTableToSystem(QStringLiteral("入库单"), Trade, false));
    check(cat.addTableToSystem(QStringLiteral("入库明细"), Trade, false));
    check(cat.addTableToSystem(QStringLiteral("客户"), Trade, false));
    check(cat.addTableToSystem(QStringLiteral("出库单"), Trade, false));
    check(cat.addTableToSystem(QStringLiteral("出库明细"), Trade, false));
    check(cat.addTableToSystem(QStringLiteral("出库批次"), Trade, false));
    check(cat.addTableToSystem(QStringLiteral("商品查询方案"), Trade, false));
    check(cat.addTableToSystem(QStringLiteral("员工"), Staff, true));
    // The staff list is shared: the trade system names who handled a delivery.
    check(cat.shareTable(QStringLiteral("员工"), Staff, Trade));
    for (const char* t : {"商品", "入库单", "入库明细", "客户", "员工", "出库单", "出库明细", "出库批次", "商品查询方案"})
        check(cat.addTemplate(QString::fromUtf8(t)));

    Relations rel(Folders::dataIniPath());
    check(rel.addLink(Trade, QStringLiteral("入库单"), QStringLiteral("入库明细"), QStringLiteral("单号"),
                      QStringLiteral("单号")));
    check(rel.addCopiedField(Trade, QStringLiteral("入库单"), QStringLiteral("入库明细"), QStringLiteral("单号"),
                             QStringLiteral("单号")));
    check(rel.addSummation(Trade, QStringLiteral("入库单"), QStringLiteral("入库明细"), QStringLiteral("合计金额"),
                           QStringLiteral("金额")));
    // Add: inbound lines put their quantity onto the stock, the counterpart of the outbound Allay
    // rule.
    check(rel.addRelatedField(AddAllayVariant::Add, Trade, QStringLiteral("入库明细"), QStringLiteral("商品"),
                              QStringLiteral("商品编号"), QStringLiteral("编号"), QStringLiteral("数量"),
                              QStringLiteral("库存数量")));
    check(rel.addSameField(AddAllayVariant::Add, Trade, QStringLiteral("入库明细"), QStringLiteral("商品"),
                           QStringLiteral("商品编号"), QStringLiteral("编号")));
    check(rel.addSameField(AddAllayVariant::Add, Trade, QStringLiteral("入库明细"), QStringLiteral("商品"),
                           QStringLiteral("商品名称"), QStringLiteral("名称")));
    check(rel.addCitation(Trade, QStringLiteral("入库明细"), QStringLiteral("商品"), QStringLiteral("商品编号")));
    check(rel.addCitationMatch(Trade, QStringLiteral("入库明细"), QStringLiteral("商品"), QStringLiteral("商品编号"),
                               QStringLiteral("编号")));
    check(rel.addCitationMatch(Trade, QStringLiteral("入库明细"), QStringLiteral("商品"), QStringLiteral("商品名称"),
                               QStringLiteral("名称")));
    check(rel.addCitationMatch(Trade, QStringLiteral("入库明细"), QStringLiteral("商品"), QStringLiteral("单价"),
                               QStringLiteral("单价")));
    defineOutbound(rel);
    // Each scheme row's 条件 becomes a query over 商品.
    check(rel.addQueryAssociation(QStringLiteral("商品查询方案"), QStringLiteral("商品"), QStringLiteral("条件")));

    Rules rules(Folders::dataIniPath());
    // Both line tables compute 金额 as 数量*单价; the outbound tax is then derived from that amount.
    check(rules.setFormula(Trade, QStringLiteral("入库明细"), QStringLiteral("金额"), QStringLiteral("数量*单价")));
    check(rules.setAutoNumber(QStringLiteral("入库单"), QStringLiteral("单号"), QStringLiteral("RK"),
                              QStringLiteral("年月日连续编号")));
    // Repeat prompts on the customer name and on the goods code.
    check(rules.setRepeatPrompt(QStringLiteral("客户"), QStringLiteral("名称")));
    check(rules.setFormula(Trade, QStringLiteral("出库明细"), QStringLiteral("金额"), QStringLiteral("数量*单价")));
    check(rules.setFormula(Trade, QStringLiteral("出库明细"), QStringLiteral("税额"), QStringLiteral("金额*0.13")));
    check(rules.setAutoNumber(QStringLiteral("出库单"), QStringLiteral("单号"), QStringLiteral("CK"),
                              QStringLiteral("年月日连续编号")));
    check(rules.setRepeatPrompt(QStringLiteral("商品"), QStringLiteral("编号")));

    ConfigFile data = Folders::dataIni();
    // A single update writes the title, the default system and the reminder; the keys are the ones
    // Reminders::read looks up: the table under section Awoke, then Day, Caption and Memo under
    // 出库单Awoke.
    data.update([](IniDocument& d) {
        d.setValue(FormSection, QStringLiteral("SysName"), QStringLiteral("星岚信息管理系统（示例）"));
        d.setValue(FormSection, QStringLiteral("DBSysName"), Trade);
        d.setValue(FormSection, QStringLiteral("Star"), QStringLiteral("1"));
        // Outbound orders due within a week are listed after logon.
        d.setValue(QStringLiteral("Awoke"), QStringLiteral("出库单"), QStringLiteral("日期"));
        // With Day 7, the order due two days ahead falls inside the check, while the next one lies
        // a month back and does not.
        d.setValue(QStringLiteral("出库单Awoke"), QStringLiteral("Day"), QStringLiteral("7"));
        d.setValue(QStringLiteral("出库单Awoke"), QStringLiteral("Caption"), QStringLiteral("单号"));
        d.setValue(QStringLiteral("出库单Awoke"), QStringLiteral("Memo"), QStringLiteral("客户"));
    });
}

// The clerk: the query right on 人事管理 alone. Until a password is set the stored one is
// random, so nobody can log on as the clerk with a guess.
void addClerk(Database& db, const QString& adminName)
{
    // The name is compared trimmed and case-insensitively; when it matches, no clerk is added.
    if (adminName.trimmed().compare(DemoClerk, Qt::CaseInsensitive) == 0)
        return; // the administrator took the name; there is no clerk to show
    QString locked;
    // Four random 64-bit numbers written in base 36 form a password nobody knows until
    // setDemoClerkPassword replaces it.
    for (int i = 0; i < 4; ++i)
        locked += QString::number(QRandomGenerator::system()->generate64(), 36);
    UserRights rights;
    rights.query = true;
    UserStore::addUser(db, DemoClerk, locked, rights);
    // Grants the staff system alone.
    SystemGrants::write(db, DemoClerk, {{Staff, true}});
}

} // namespace

void setDemoClerkPassword(const QString& folder, const QString& password)
{
    Folders::setProgramFolder(folder);
    const std::unique_ptr<Database> db = connectSystemDatabase();
    // A result of 0 is taken as no clerk in this folder's database and raises an Error.
    if (UserStore::setPassword(*db, DemoClerk, password) == 0)
        throw Error(QStringLiteral("no user named %1 in %2").arg(DemoClerk, folder));
}

void makeDemoSystem(const QString& folder, const QString& adminName, const QString& adminPassword, const QDate& today)
{
    // Tables exist before rows are inserted, and the catalogue, relations and rules are written
    // only after the rows.
    std::unique_ptr<Database> db = initSystem(folder, adminName, adminPassword);
    makeTables(*db);
    fillTables(*db, today);
    defineCatalogueAndRules(*db);
    addClerk(*db, adminName);
    // The lookups of the rules are served by indexes from the start, not only once a
    // view has opened the tables (an import into the goods would scan them per row).
    const ConfigFile data = Folders::dataIni();
    // Each table listed in a system's Table section, such as 进销存管理Table, gets its indexes; the
    // shared staff table is listed under both systems.
    for (const QString& system : {Trade, Staff})
        for (const QString& table : data.readSection(system + QStringLiteral("Table")))
            Indexes::ensureForTable(*db, data, system, table);
    // The samples go into ImportSamplesFolder under the data folder.
    writeImportSamples(Folders::dataFolder() + QString::fromUtf8(ImportSamplesFolder));
}

} // namespace kesto
