/*
 * Tests the exchange dialogs reached from the main form: the export field picker TDeriveForm, the
 * save-as dialog TSaveTableForm, the backup dialog TBackupForm, compaction, and TNewTableForm.
 * Each test starts a MainFormSession, opens 商品 as a plain table and builds a MainFormExchange over
 * the form. Commands that open a modal dialog are driven through onModal, which queues the test's
 * step to run inside the dialog's own event loop. Messages land in the session's messenger_, and
 * their exact text and caption are compared, trailing blanks included. Dialog hooks such as
 * askFile and openFile are replaced, so no file chooser or viewer opens.
 */
#include "core/exchange/SystemBackup.h"
#include "core/exchange/TableExport.h"
#include "core/grid/TableWindowModel.h"
#include "core/metadata/Catalogue.h"
#include "controls/TNewTableForm.h"
#include "core/metadata/FieldDictionary.h"
#include "core/workspace/TableFields.h"
#include "runtime/exchange/MainFormExchange.h"
#include "runtime/exchange/TBackupForm.h"
#include "runtime/exchange/TDeriveForm.h"
#include "runtime/exchange/TSaveTableForm.h"
#include "support/MainFormSession.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTimer>

using namespace kesto;

class TestExchangeDialogs : public QObject, kesto::test::MainFormSession {
    Q_OBJECT
private Q_SLOTS:
    // The table must be open before MainFormExchange is built over the form, since mainRows reads
    // the open table's rows.
    void init()
    {
        startSession();
        form_->openTable(QStringLiteral("商品"), TableKind::Plain);
        exchange_ = new MainFormExchange(*form_);
    }
    void cleanup() { endSession(); }

    void ticksAreStoredAndAppliedByPosition();
    void exportWritesTheTickedEntriesAndOpensTheFile();
    void exportOfAMultiTableQueryWritesTheJoinsRows();
    void saveAsCopiesListsAndRefuses();
    void backupRestoreAndCompactionFromTheMenus();
    void backupSetsAreChosenByTheirFiles();
    void newTableFromOldInTheChosenOrder();

private:
    // Returns the texts of the ticked entries in list order, which is how the tests compare both
    // the ticks and the order.
    QStringList checked(const QListWidget* list)
    {
        QStringList names;
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->checkState() == Qt::Checked)
                names << list->item(i)->text();
        return names;
    }
    // Runs `step` on the modal dialog `command` opens, then lets the command go on.
    template <typename Dialog>
    void onModal(const std::function<void(Dialog*)>& step, const std::function<void()>& command)
    {
        QTimer::singleShot(0, this, [step] {
            auto* d = qobject_cast<Dialog*>(QApplication::activeModalWidget());
            QVERIFY(d);
            step(d);
            if (d->isVisible())
                d->reject();
        });
        command();
    }

    MainFormExchange* exchange_ = nullptr;
};

void TestExchangeDialogs::ticksAreStoredAndAppliedByPosition()
{
    // Ticks are stored as positions in the list's first order, and position 99 lies past the end
    // and is ignored. In the order 编号, 名称, 类别, 单位, positions 1 and 3 tick 名称 and 单位.
    exchange::storeTicks(Folders::programIni(), {1, 3, 99});
    TDeriveForm dialog(*db_, exchange_->mainRows());
    QCOMPARE(checked(dialog.list()), (QStringList{QStringLiteral("名称"), QStringLiteral("单位")}));
    // "上移" on the first entry does nothing; "下移" carries the tick along.
    dialog.list()->setCurrentRow(0);
    dialog.moveSelected(-1);
    QCOMPARE(dialog.list()->item(0)->text(), QStringLiteral("编号"));
    // Moving 名称 from row 1 down to row 2 puts 类别 at row 1, and the current row follows the moved
    // entry.
    dialog.list()->setCurrentRow(1);
    dialog.moveSelected(1);
    QCOMPARE(dialog.list()->currentRow(), 2);
    QCOMPARE(checked(dialog.list()), (QStringList{QStringLiteral("名称"), QStringLiteral("单位")}));
    // The ticks are saved by their new positions: 名称 at 2 and 单位 at 3 give {2, 3}.
    dialog.saveSettings();
    QCOMPARE(exchange::storedTicks(Folders::programIni()), (QList<int>{2, 3}));
    // The next opening shows the first order again and ticks by position.
    TDeriveForm again(*db_, exchange_->mainRows());
    QCOMPARE(checked(again.list()), (QStringList{QStringLiteral("类别"), QStringLiteral("单位")}));
}

void TestExchangeDialogs::exportWritesTheTickedEntriesAndOpensTheFile()
{
    TDeriveForm dialog(*db_, exchange_->mainRows());
    QString opened;
    dialog.openFile = [&opened](const QString& p) { opened = p; };
    const QString path = dir_->filePath(QStringLiteral("out.csv"));
    dialog.askFile = [&path](const QString&, const QString&) { return path; };
    // With nothing ticked, exportAs writes nothing, returns an empty path and shows the message
    // below.
    QVERIFY(dialog.exportAs(QStringLiteral("csv")).isEmpty());
    QCOMPARE(messenger_.lastText(), QStringLiteral("没有设置导出字段！  "));
    QCOMPARE(messenger_.lastCaption(), QStringLiteral("没有设置导出字段  "));

    // Only 名称 is ticked and the serial-number column is switched off, so the file holds the
    // byte-order mark, the one header and the five names, each line ending in CRLF.
    dialog.list()->item(1)->setCheckState(Qt::Checked);
    dialog.serial()->setChecked(false);
    QCOMPARE(dialog.exportAs(QStringLiteral("csv")), path);
    QCOMPARE(opened, path);
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("\xEF\xBB\xBF") + QStringLiteral("名称\r\n方便面\r\n矿泉水\r\n洗衣粉\r\n签字笔\r\n电水壶\r\n").toUtf8());

    // The query's condition holds for the export.
    QVERIFY(form_->runQuery(db_->dialect().ident(QStringLiteral("类别")) + QStringLiteral(" = '食品'"), {}));
    TDeriveForm filtered(*db_, exchange_->mainRows());
    filtered.openFile = [](const QString&) {};
    filtered.askFile = [&path](const QString&, const QString&) { return path; };
    filtered.list()->item(1)->setCheckState(Qt::Checked);
    QCOMPARE(filtered.exportAs(QStringLiteral("csv")), path);
    f.close();
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Three CRLF line ends mean the header plus two matching rows.
    QCOMPARE(f.readAll().count("\r\n"), 3);
}

void TestExchangeDialogs::exportOfAMultiTableQueryWritesTheJoinsRows()
{
    // Opened first as a master-detail view: the join that follows has no related rows to
    // ask about.
    form_->openTable(QStringLiteral("入库单"), TableKind::MasterDetail);
    TableFields fields;
    // All the parallel lists in TableFields need one entry per field, so the loop below pads the
    // lists that are not set here. 单号 appears twice, once from each table of the join.
    fields.names = QStringList{"单号", "日期", "单号", "数量", "商品名称"};
    fields.aliases = fields.names;
    fields.typeNames = QStringList{"ftString", "ftDate", "ftString", "ftFloat", "ftMemo"};
    for (int i = 0; i < fields.count(); ++i) {
        fields.cTypes << QString();
        fields.styleCodes << QStringLiteral("1");
        fields.styles << QString();
        fields.choices << QString();
    }
    form_->showJoin({"SELECT a1.单号,a1.日期,a2.单号,a2.数量,a2.商品名称", "FROM 入库单 a1,入库明细 a2",
                     "WHERE (a1.单号=a2.单号)"},
                    fields);
    // The condition keeps the rows with 数量 above 13, and the ordering puts the larger 数量 first.
    QVERIFY(form_->runQuery(QStringLiteral("a2.数量 > 13"), db_->dialect().ident(QStringLiteral("数量")) + " DESC"));

    const exchange::ExportSource rows = exchange_->mainRows();
    QStringList titles;
    for (const exchange::ExportField& f : rows.fields)
        titles << f.title;
    // The memo field is left out of the export fields, so four titles remain out of five fields.
    QCOMPARE(titles, (QStringList{"单号", "日期", "单号", "数量"})); // no memo column

    const QString path = dir_->filePath(QStringLiteral("join.csv"));
    // exportCommand opens TDeriveForm modally; the step replaces its file hooks, ticks every entry
    // and exports from within the dialog.
    onModal<TDeriveForm>(
        [&path](TDeriveForm* d) {
            d->askFile = [&path](const QString&, const QString&) { return path; };
            d->openFile = [](const QString&) {};
            d->selectAll();
            QCOMPARE(d->exportAs(QStringLiteral("csv")), path);
        },
        [this] { exchange_->exportCommand(); });
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // mid(3) skips the byte-order mark. The serial column 序号 is left on here and numbers the rows
    // in the query's descending order.
    QCOMPARE(QString::fromUtf8(f.readAll().mid(3)),
             QStringLiteral("序号,单号,日期,单号,数量\r\n"
                            "1,RK20261205001,2026-12-05,RK20261205001,100\r\n"
                            "2,RK20261201001,2026-12-01,RK20261201001,15\r\n"));
}

void TestExchangeDialogs::saveAsCopiesListsAndRefuses()
{
    // The first system in the catalogue is the target of every save below.
    const QString system = Catalogue(Folders::dataIni(), Folders::programIni(), *db_).systems().value(0);
    // Without a system the dialog stays with its message.
    onModal<TSaveTableForm>([](TSaveTableForm* d) { d->confirm(); }, [this] { exchange_->saveTableAs(); });
    QCOMPARE(messenger_.lastText(), QStringLiteral("没有输入信息系统名  "));
    QCOMPARE(messenger_.lastCaption(), QStringLiteral("提示信息   "));

    // Each save picks the first system, types the name and confirms, all inside the modal dialog.
    auto save = [&](const QString& name) {
        onModal<TSaveTableForm>(
            [name](TSaveTableForm* d) {
                d->systemBox()->setCurrentIndex(0);
                d->nameBox()->setText(name);
                d->confirm();
            },
            [this] { exchange_->saveTableAs(); });
    };
    save(QStringLiteral("商品副本"));
    QCOMPARE(messenger_.lastText(), QStringLiteral("保存完毕！  "));
    // The copy holds the same five rows as 商品.
    QCOMPARE(db_->scalar(QStringLiteral("SELECT COUNT(*) FROM ") + db_->dialect().ident(QStringLiteral("商品副本"))).toInt(), 5);
    QVERIFY(Catalogue(Folders::dataIni(), Folders::programIni(), *db_).tablesByKey(system).contains(QStringLiteral("商品副本")));
    // The program ini maps the copy's name, under the cyclostyle section, to the value shown.
    QCOMPARE(Folders::programIni().readString(QStringLiteral("cyclostyle"), QStringLiteral("商品副本")), QStringLiteral("商品副本b"));

    // Overwriting asks; "取消" keeps the old copy.
    messenger_.answers = {Messenger::Answer::Cancel};
    save(QStringLiteral("商品副本"));
    QCOMPARE(messenger_.lastText(), QStringLiteral("数据库表已经存在，是否要覆盖?  "));

    // The open table itself, in another case too, and a system table are refused.
    for (const QString& name : {QStringLiteral("商品"), QStringLiteral("UserPopedom"), QStringLiteral("商品b")}) {
        save(name);
        QVERIFY2(messenger_.shown.last().kind == Messenger::Kind::Warning, qPrintable(name));
        QVERIFY2(messenger_.lastText() != QStringLiteral("保存完毕！  "), qPrintable(name));
    }
    // The open table keeps its five rows after the refused saves.
    QCOMPARE(db_->scalar(QStringLiteral("SELECT COUNT(*) FROM ") + db_->dialect().ident(QStringLiteral("商品"))).toInt(), 5);
}

void TestExchangeDialogs::backupRestoreAndCompactionFromTheMenus()
{
    // The dialog copies a SQLite file; a server database is skipped.
    if (db_->kind() != DbKind::SQLite)
        QSKIP("a server is backed up with its own tools");
    // run returns true when the backup to the default folder succeeds; the success message is
    // shown under the caption "警告   ".
    onModal<TBackupForm>([](TBackupForm* d) { QVERIFY(d->run(exchange::defaultBackupFolder())); },
                         [this] { exchange_->backup(TBackupForm::Backup); });
    QCOMPARE(messenger_.lastText(), QStringLiteral("备份完毕！  "));
    QCOMPARE(messenger_.lastCaption(), QStringLiteral("警告   "));

    // Deleting every row before the restore makes the row count show whether the restore brought
    // the data back.
    db_->exec(QStringLiteral("DELETE FROM ") + db_->dialect().ident(QStringLiteral("商品")));
    onModal<TBackupForm>([](TBackupForm* d) { QVERIFY(d->run(exchange::defaultBackupFolder())); },
                         [this] { exchange_->backup(TBackupForm::Restore); });
    QCOMPARE(messenger_.lastText(), QStringLiteral("恢复完毕！  "));
    // The restore leaves the main form with a data model, so the grid is usable again.
    QVERIFY(form_->dataModel());
    QCOMPARE(db_->scalar(QStringLiteral("SELECT COUNT(*) FROM ") + db_->dialect().ident(QStringLiteral("商品"))).toInt(), 5);

    // A restore from a folder without the files reports them and keeps the database.
    onModal<TBackupForm>([this](TBackupForm* d) { QVERIFY(!d->run(dir_->filePath(QStringLiteral("nowhere")))); },
                         [this] { exchange_->backup(TBackupForm::Restore); });
    QCOMPARE(messenger_.shown.last().kind, Messenger::Kind::Error);
    QCOMPARE(db_->scalar(QStringLiteral("SELECT COUNT(*) FROM ") + db_->dialect().ident(QStringLiteral("商品"))).toInt(), 5);

    // Compaction also leaves the form with a data model.
    exchange_->compact();
    QCOMPARE(messenger_.lastText(), QStringLiteral("压缩完毕！  "));
    QVERIFY(form_->dataModel());
}

// "备份为" names a set after the chosen database file; "恢复为" takes the set of any of
// its files. The file dialog separates its patterns by blanks: each must show its files.
void TestExchangeDialogs::backupSetsAreChosenByTheirFiles()
{
    if (db_->kind() != DbKind::SQLite)
        QSKIP("a server is backed up with its own tools");
    // The patterns lie between the first '(' and the next ')' of the filter, separated by blanks.
    // Each of the four file names must match at least one of them as a wildcard.
    const QString inside = TBackupForm::fileFilter().section(QLatin1Char('('), 1).section(QLatin1Char(')'), 0, 0);
    const QStringList patterns = inside.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const char* file : {"SysDB.db", "x.db", "sys.ini", "x.sys.ini"}) {
        bool shown = false;
        for (const QString& p : patterns)
            shown = shown || QRegularExpression(QRegularExpression::wildcardToRegularExpression(p)).match(QLatin1String(file)).hasMatch();
        QVERIFY2(shown, file);
    }
    // setNameOf maps a file of a set to that set's database name: x.db, x.sys.ini and
    // x.data.sys.ini all give x.db, while the plain sys.ini and data.sys.ini give an empty name.
    const std::pair<const char*, const char*> sets[] = {{"/b/x.db", "x.db"}, {"/b/x.sys.ini", "x.db"},
                                                        {"/b/x.data.sys.ini", "x.db"}, {"/b/sys.ini", ""},
                                                        {"/b/data.sys.ini", ""}};
    for (const auto& [file, set] : sets)
        QCOMPARE(TBackupForm::setNameOf(QLatin1String(file)), QLatin1String(set));

    // Buttons are found by their text because the dialog's buttons are reached only through its
    // children.
    const auto click = [](TBackupForm* d, const QString& text) {
        for (QPushButton* b : d->findChildren<QPushButton*>())
            if (b->text() == text)
                b->click();
    };
    QVERIFY(QDir().mkpath(dir_->filePath(QStringLiteral("sets"))));
    const QString set = dir_->filePath(QStringLiteral("sets/x.db"));
    // "备份为" writes the set under the chosen name, so x.sys.ini must appear beside x.db and the
    // plain sys.ini must not.
    onModal<TBackupForm>([&](TBackupForm* d) {
        d->askFile = [&set] { return set; };
        click(d, QStringLiteral("备份为"));
    }, [this] { exchange_->backup(TBackupForm::Backup); });
    QCOMPARE(messenger_.lastText(), QStringLiteral("备份完毕！  "));
    QVERIFY(QFile::exists(dir_->filePath(QStringLiteral("sets/x.sys.ini"))));
    QVERIFY(!QFile::exists(dir_->filePath(QStringLiteral("sets/sys.ini"))));

    const QString goods = QStringLiteral("SELECT COUNT(*) FROM ") + db_->dialect().ident(QStringLiteral("商品"));
    db_->exec(QStringLiteral("DELETE FROM ") + db_->dialect().ident(QStringLiteral("商品")));
    // Choosing the set's ini file is enough for "恢复为" to restore the whole x.db set, which brings
    // the deleted rows back.
    onModal<TBackupForm>([&](TBackupForm* d) {
        d->askFile = [this] { return dir_->filePath(QStringLiteral("sets/x.sys.ini")); };
        click(d, QStringLiteral("恢复为"));
    }, [this] { exchange_->backup(TBackupForm::Restore); });
    QCOMPARE(messenger_.lastText(), QStringLiteral("恢复完毕！  "));
    QCOMPARE(db_->scalar(goods).toInt(), 5);
}

void TestExchangeDialogs::newTableFromOldInTheChosenOrder()
{
    const QString system = Catalogue(Folders::dataIni(), Folders::programIni(), *db_).systems().value(0);
    // Choosing the source system and table fills the field list in table order, with 编号 first.
    TNewTableForm dialog(*db_);
    dialog.sourceSystem()->setCurrentText(system);
    dialog.sourceTable()->setCurrentText(QStringLiteral("商品"));
    QCOMPARE(dialog.fieldList()->item(0)->text(), QStringLiteral("编号"));
    dialog.nameBox()->setText(QStringLiteral("商品"));
    // No target system is chosen yet, so confirm only shows the message.
    dialog.confirm();
    QCOMPARE(messenger_.lastText(), QStringLiteral("没有输入信息系统名  "));
    dialog.targetSystem()->setCurrentText(system);
    // With the system chosen, the name 商品 is refused because that table exists.
    dialog.confirm();
    QCOMPARE(messenger_.lastText(), QStringLiteral("此数据库表名已存在！  "));
    QCOMPARE(messenger_.lastCaption(), QStringLiteral("警告!   "));

    // Only 名称 and 单价, 单价 first, with the rows.
    for (int i = 0; i < dialog.fieldList()->count(); ++i) {
        const QString name = dialog.fieldList()->item(i)->text();
        dialog.fieldList()->item(i)->setCheckState(name == QStringLiteral("名称") || name == QStringLiteral("单价")
                                                        ? Qt::Checked : Qt::Unchecked);
    }
    dialog.fieldList()->setCurrentRow(dialog.fieldList()->count() - 1);
    dialog.moveSelected(1); // nothing below the last
    // 单价 is moved up once for each row above it, which brings it to row 0, ahead of 名称.
    const int price = int(dialog.fieldList()->row(dialog.fieldList()->findItems(QStringLiteral("单价"), Qt::MatchExactly).value(0)));
    dialog.fieldList()->setCurrentRow(price);
    for (int i = 0; i < price; ++i)
        dialog.moveSelected(-1);
    dialog.copyRows()->setChecked(true);
    dialog.nameBox()->setText(QStringLiteral("价目"));
    dialog.confirm();
    QCOMPARE(dialog.created(), QStringLiteral("价目"));
    QStringList columns;
    for (const ColumnInfo& c : db_->columns(QStringLiteral("价目")))
        columns << c.name;
    // The new table's columns follow the list order, not the source table's order.
    QCOMPARE(columns, (QStringList{QStringLiteral("单价"), QStringLiteral("名称")}));
    // The field dictionary gets one entry per created column, in the same order, and keeps 单价's
    // type 货币型.
    const QList<FieldEntry> entries = FieldDictionary(*db_).entries(QStringLiteral("价目"));
    QCOMPARE(entries.size(), 2);
    QCOMPARE(entries[0].FName, QStringLiteral("单价"));
    QCOMPARE(entries[0].DType, QStringLiteral("货币型"));
    // copyRows makes the new table take all five source rows.
    QCOMPARE(db_->scalar(QStringLiteral("SELECT COUNT(*) FROM ") + db_->dialect().ident(QStringLiteral("价目"))).toInt(), 5);
    QVERIFY(Catalogue(Folders::dataIni(), Folders::programIni(), *db_).tablesByKey(system).contains(QStringLiteral("价目")));
}

QTEST_MAIN(TestExchangeDialogs)
#include "tst_exchangedialogs.moc"
