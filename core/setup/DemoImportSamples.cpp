/*
 * Writes four small sample files for trying the import commands: a dBase table with a memo file, a
 * workbook, a CSV file and a text file split by blanks. Each file goes through QSaveFile, which
 * writes to a temporary file and replaces the target only on commit, so a failed write leaves no
 * half-written file and raises Error. The dBase writer builds the header, the field descriptors
 * and the fixed-width records in memory, appends memo text to a separate block buffer as it goes,
 * and saves both files at the end.
 */
#include "core/setup/DemoImportSamples.h"

#include "core/Error.h"
#include "core/config/Folders.h"
#include "core/exchange/TableFile.h"
#include "core/text/TextCodec.h"

#include <QDir>
#include <QSaveFile>
#include <QVariant>
#include <QtEndian>

namespace kesto {
namespace {

// Failing to open, to write every byte or to commit raises Error naming the path.
void save(const QString& path, const QByteArray& bytes)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw Error(QStringLiteral("不能写入文件：%1").arg(path));
}

struct DbfColumn {
    const char* name;
    char type; // 'C' text, 'M' memo
    // Width of the field in bytes within each record.
    int length;
};

// dBase III with a .dbt memo file, text in GBK (code-page byte 0x7A). Memo blocks are
// 512 bytes; block 0 holds the next free block.
void writeDbf(const QString& base, const QList<DbfColumn>& columns, const QList<QStringList>& rows)
{
    // One byte per record for the deletion flag, then each field's width: the customer columns
    // give 1 + 10 + 40 + 30 + 20 + 60 + 10 = 171.
    int recordLength = 1;
    for (const DbfColumn& c : columns)
        recordLength += c.length;
    QByteArray table(32, '\0');
    table[0] = char(0x83);
    table[1] = char(126); // last update 2026-12-01
    table[2] = 12;
    table[3] = 1;
    // Offsets 4, 8 and 10 hold the record count, the header length and the record length,
    // little-endian; the header is 32 bytes, plus 32 per column, plus the closing carriage return,
    // so six columns give 32 + 192 + 1 = 225.
    qToLittleEndian<quint32>(quint32(rows.size()), table.data() + 4);
    qToLittleEndian<quint16>(quint16(32 + 32 * columns.size() + 1), table.data() + 8);
    qToLittleEndian<quint16>(quint16(recordLength), table.data() + 10);
    table[29] = char(0x7A);
    for (const DbfColumn& c : columns) {
        QByteArray d(32, '\0');
        // The encoded name is copied into the start of the zeroed descriptor; byte 11 takes the
        // type and byte 16 the width.
        const QByteArray name = toGb18030(QString::fromUtf8(c.name));
        d.replace(0, name.size(), name);
        d[11] = c.type;
        d[16] = char(c.length);
        table += d;
    }
    // A carriage return ends the field descriptors.
    table += '\r';
    // The memo buffer starts with block 0, so the first memo lands in block 1.
    QByteArray memo(512, '\0');
    for (const QStringList& row : rows) {
        // Each record begins with a blank deletion flag.
        table += ' ';
        for (int i = 0; i < columns.size(); ++i) {
            const QString value = row.value(i);
            QByteArray cell;
            if (columns[i].type == 'M' && !value.isEmpty()) {
                // The cell holds the memo's block number right-aligned in the field; the text,
                // ended by two 0x1A bytes, is zero-padded to one 512-byte block.
                cell = QByteArray::number(memo.size() / 512).rightJustified(columns[i].length, ' ');
                memo += (toGb18030(value) + "\x1A\x1A").leftJustified(512, '\0');
            } else if (columns[i].type != 'M') {
                cell = toGb18030(value);
            }
            // Each cell is padded with blanks to the field width, and cut at the width when
            // longer.
            table += cell.leftJustified(columns[i].length, ' ', true);
        }
    }
    // 0x1A ends the records.
    table += '\x1A';
    // Block 0 is set last to the number of blocks in use, which is the next free block: the
    // customer sample uses blocks 1 and 2, so it holds 3.
    qToLittleEndian<quint32>(quint32(memo.size() / 512), memo.data());
    save(base + QStringLiteral(".dbf"), table);
    save(base + QStringLiteral(".dbt"), memo);
}

// Takes ownership of the writer: every row goes in, then finish completes the file.
void writeRows(std::unique_ptr<exchange::TableFileWriter> writer, const QList<QVariantList>& rows)
{
    for (const QVariantList& row : rows)
        writer->addRow(row);
    writer->finish();
}

// Pairs each UTF-8 title with its cell kind, in the order given.
exchange::TableLayout layoutOf(std::initializer_list<std::pair<const char*, exchange::CellKind>> columns)
{
    exchange::TableLayout layout;
    for (const auto& [title, kind] : columns)
        layout.columns << exchange::Column{QString::fromUtf8(title), kind};
    return layout;
}

} // namespace

void writeImportSamples(const QString& folder)
{
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folder))
        throw Error(QStringLiteral("不能创建文件夹：%1").arg(folder));
    const QString at = Folders::withSeparator(folder);

    // The first memo holds a CR LF line break, and the second row's empty memo writes no block, so
    // the third row's memo takes block 2.
    writeDbf(at + QStringLiteral("客户"),
             {{"编号", 'C', 10}, {"名称", 'C', 40}, {"类型", 'C', 30}, {"电话", 'C', 20}, {"地址", 'C', 60}, {"备注", 'M', 10}},
             {{"KH101", "华北百货公司", "批发", "022-23456789", "天津市和平区南京路 66 号", "老客户，月结。\r\n发票寄财务部。"},
              {"KH102", "南方便利店", "零售", "020-87654321", "广州市天河区体育西路 8 号", ""},
              {"KH103", "长江贸易行", "代理", "027-66668888", "武汉市江汉区解放大道 300 号", "代理华中地区。"}});

    using exchange::CellKind;
    // Codes SP101 to SP103 are not among the goods the demo fills in; the second row's empty note
    // is a NULL cell.
    writeRows(exchange::openXlsx(at + QStringLiteral("商品.xlsx"),
                                 layoutOf({{"编号", CellKind::Text}, {"名称", CellKind::Text}, {"类别", CellKind::Text},
                                           {"单位", CellKind::Text}, {"单价", CellKind::Number},
                                           {"库存数量", CellKind::Number}, {"备注", CellKind::Text}})),
              {{"SP101", "酱油", "食品", "箱", 36.5, 40, "500 毫升 × 12 瓶"},
               {"SP102", "笔记本", "文具", "个", 4.8, 500, QVariant()},
               {"SP103", "台灯", "家电", "台", 129, 12, "护眼灯"}});

    // Dates go in as QDate values under a Date cell kind.
    writeRows(exchange::openCsv(at + QStringLiteral("入库单.csv"),
                                layoutOf({{"单号", CellKind::Text}, {"日期", CellKind::Date}, {"供应商", CellKind::Text},
                                          {"经手人", CellKind::Text}, {"合计金额", CellKind::Number}})),
              {{"RK20261215001", QDate(2026, 12, 15), "华联食品公司", "张伟", 438},
               {"RK20261216001", QDate(2026, 12, 16), "文兴文具厂，第二仓库", "王芳", 96.5}});

    // Split by blanks; the first line names the columns, so the rows start at line 2.
    save(at + QStringLiteral("员工.txt"),
         toGb18030(QStringLiteral("工号  姓名  性别  部门    出生日期    工资\r\n"
                                  "E101  赵磊  男    销售部  1992-04-18  6500\r\n"
                                  "E102  钱敏  女    行政部  1995-08-09  5800\r\n"
                                  "E103  孙浩  男    仓储部  1989-12-30  6200\r\n")));
}

} // namespace kesto
