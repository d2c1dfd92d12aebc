#include "runtime/editing/RecordEditor.h"

#include "controls/Messenger.h"
#include "core/Error.h"
#include "core/auth/UserRights.h"
#include "core/db/Database.h"
#include "core/editing/AutoNumbering.h"
#include "core/editing/DropDownChoices.h"
#include "core/editing/FileFields.h"
#include "core/grid/TableWindowModel.h"
#include "runtime/editing/AdvancedBatchModifyDialog.h"
#include "runtime/editing/BatchModifyDialog.h"
#include "runtime/editing/SqlEditDialog.h"
#include "runtime/editing/StandardPage.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QSqlRecord>
#include <QUrl>

namespace kesto {
namespace {

const QString WarningCaption = QStringLiteral("警告  ");
const QString ErrorCaption = QStringLiteral("错误   ");
const QString EmptyName;

} // namespace

RecordEditor::RecordEditor(Database& db, QObject* parent)
    : QObject(parent), db_(db), today_([] { return QDate::currentDate(); })
{
}

RecordEditor::~RecordEditor()
{
    // The page may outlive the editor: it must not call back into it.
    if (page_)
        page_->setChoicesProvider({});
}

const QString& RecordEditor::table() const
{
    return store_ ? store_->table() : EmptyName;
}

QString RecordEditor::countText(qint64 count)
{
    return QStringLiteral("当前数据库记录总数为") + QString::number(count) + QStringLiteral("个！   ");
}

void RecordEditor::open(const QString& table, const TableFields& fields, TableWindowModel* model, StandardPage* page,
                        std::optional<AutoNumber> autoNumber)
{
    if (page_) {
        disconnect(page_, nullptr, this, nullptr);
        page_->setChoicesProvider({});
    }
    store_ = std::make_unique<RecordStore>(db_, table, fields);
    model_ = model;
    page_ = page;
    autoNumber_ = autoNumber;
    selected_.clear();
    oldValues_.clear();
    row_ = -1;
    setState(State::Browse);
    if (page_) {
        // The choices are read from the dictionary each time a drop-down is shown.
        page_->setChoicesProvider([this, table, names = fields.names, choices = fields.choices](int field) {
            try {
                return DropDownChoices::read(db_, table, names.value(field));
            } catch (const Error&) {
                QString text = choices.value(field);
                text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
                return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
            }
        });
        connect(page_, &StandardPage::edited, this, [this] {
            if (entry_ && state_ == State::Browse) {
                const bool empty = !model_ || model_->rowCount() == 0;
                oldValues_ = empty ? QVariantMap() : recordValues(row_);
                setState(empty ? State::Append : State::Edit);
            }
        });
        // A multi-choice pick and a change in the enlarged memo are written at once.
        const auto writeNow = [this] {
            if (!entry_)
                return;
            if (state_ == State::Browse)
                setState(model_ && model_->rowCount() > 0 ? State::Edit : State::Append);
            post();
        };
        connect(page_, &StandardPage::choiceAppended, this, writeNow);
        connect(page_, &StandardPage::writeRequested, this, writeNow);
        connect(page_, &StandardPage::fileRequested, this, [this](int field) {
            fileCommand(field, page_);
        });
        connect(page_, &StandardPage::documentRequested, this, [this] { documentCommand(page_); });
    }
    setCurrentRow(model_ && model_->rowCount() > 0 ? 0 : -1);
}

void RecordEditor::close()
{
    if (page_) {
        disconnect(page_, nullptr, this, nullptr);
        page_->setChoicesProvider({});
    }
    store_.reset();
    model_ = nullptr;
    page_ = nullptr;
    setState(State::Browse);
}

void RecordEditor::setEntryMode(bool on)
{
    entry_ = on;
    if (!on && state_ != State::Browse)
        cancel();
}

void RecordEditor::setState(State s)
{
    if (s == state_)
        return;
    state_ = s;
    Q_EMIT stateChanged(s);
}

bool RecordEditor::report(const std::function<void()>& work)
{
    try {
        work();
        return true;
    } catch (const Error& e) {
        Messenger::current().error(e.message(), ErrorCaption);
        return false;
    }
}

void RecordEditor::emitCount()
{
    const qint64 n = model_ ? model_->rowCount() : 0;
    Q_EMIT countChanged(n, countText(n));
}

QVariantMap RecordEditor::recordValues(int row) const
{
    QVariantMap out;
    if (!model_ || row < 0)
        return out;
    const QSqlRecord r = model_->record(row);
    for (int i = 0; i < r.count(); ++i)
        out.insert(r.fieldName(i), r.value(i));
    return out;
}

void RecordEditor::showRow(int row, bool notify)
{
    const bool moved = row != row_;
    row_ = row;
    if (page_) {
        if (model_ && row >= 0 && row < model_->rowCount())
            page_->showRecord(model_->values(row));
        else
            page_->clearRecord();
    }
    if (notify && moved)
        Q_EMIT currentRowChanged(row_);
}

bool RecordEditor::setCurrentRow(int row)
{
    if (state_ != State::Browse && row != row_) {
        if (!post())
            return false;
    }
    // The caller moved the grid already: no echo back.
    if (state_ == State::Browse)
        showRow(row, false);
    return true;
}

bool RecordEditor::toggleMultiSelect()
{
    multiSelect_ = !multiSelect_;
    if (!multiSelect_)
        selected_.clear();
    return multiSelect_;
}

void RecordEditor::startNew(State s)
{
    oldValues_.clear();
    setState(s);
    if (page_)
        page_->clearRecord();
}

bool RecordEditor::append()
{
    if (!store_ || !entry_)
        return false;
    if (state_ != State::Browse && !post())
        return false;
    const bool empty = !model_ || model_->rowCount() == 0;
    startNew(State::Append);
    if (!autoNumber_ || autoNumber_->field.isEmpty() || !page_)
        return true;
    const int field = store_->fields().indexOf(autoNumber_->field);
    if (field < 0)
        return true;
    const QDate today = today_();
    std::optional<QString> last;
    if (!empty && !report([&] { last = AutoNumbering::lastNumber(db_, store_->table(), autoNumber_->field); }))
        return true;
    if (empty || !last) {
        page_->setValue(field, AutoNumbering::firstNumber(*autoNumber_, today));
        Messenger::current().warning(AutoNumbering::firstNumberHint(), WarningCaption);
        return true;
    }
    // A last number that cannot be counted on leaves the new record with the field empty.
    report([&] { page_->setValue(field, AutoNumbering::nextNumber(*autoNumber_, *last, today)); });
    return true;
}

bool RecordEditor::insert()
{
    if (!store_ || !entry_)
        return false;
    if (state_ != State::Browse && !post())
        return false;
    startNew(State::Insert);
    return true;
}

bool RecordEditor::edit()
{
    if (!store_ || !entry_ || !model_ || model_->rowCount() == 0 || row_ < 0)
        return false;
    if (state_ == State::Browse) {
        oldValues_ = recordValues(row_);
        setState(State::Edit);
    }
    return true;
}

bool RecordEditor::write()
{
    WriteHooks::Write w;
    w.table = store_->table();
    w.isNew = state_ != State::Edit;
    w.oldValues = oldValues_;
    w.values = page_ ? page_->changedValues() : QVariantMap();
    return commit(w);
}

bool RecordEditor::commit(const WriteHooks::Write& w)
{
    const bool ok = report([&] {
        if (hooks_)
            hooks_->beforePost(w);
        if (w.isNew) {
            store_->insert(w.values);
        } else if (!w.values.isEmpty()) {
            store_->update({model_->rowKeyCondition(), model_->rowKey(row_)}, w.values);
        }
    });
    if (!ok)
        return false;
    const bool wasNew = w.isNew;
    setState(State::Browse);
    oldValues_.clear();
    if (model_)
        report([&] { model_->invalidate(); });
    // The hooks run after the record is stored; their failures are reported, the record stays.
    if (hooks_)
        report([&] { hooks_->afterPost(w); });
    // A new record comes last in key order.
    showRow(wasNew && model_ ? model_->rowCount() - 1 : row_);
    return true;
}

bool RecordEditor::writeCell(int row, int field, const QVariant& value)
{
    if (!store_ || !entry_ || !model_ || field < 0 || field >= store_->fields().count())
        return false;
    if (state_ != State::Browse && !post())
        return false;
    if (row < 0 || row >= model_->rowCount())
        return false;
    // The grid is on that row already: the page follows without an echo.
    showRow(row, false);
    WriteHooks::Write w;
    w.table = store_->table();
    w.oldValues = recordValues(row);
    w.values.insert(store_->fields().names.at(field), value);
    if (!commit(w)) {
        showRow(row_, false);
        return false;
    }
    emitCount();
    return true;
}

bool RecordEditor::post()
{
    if (!store_ || state_ == State::Browse)
        return false;
    if (!write())
        return false;
    emitCount();
    return true;
}

bool RecordEditor::cancel()
{
    if (state_ == State::Browse)
        return false;
    setState(State::Browse);
    oldValues_.clear();
    showRow(row_, false);
    return true;
}

bool RecordEditor::remove()
{
    if (!store_ || !entry_ || !model_)
        return false;
    const auto answer = Messenger::current().question(QStringLiteral("确实要删除吗?  "), WarningCaption,
                                                       Messenger::Buttons::OkCancel);
    bool done = false;
    if (answer == Messenger::Answer::Ok) {
        if (state_ == State::Append || state_ == State::Insert) {
            // A record not yet written is dropped, not deleted.
            cancel();
            done = true;
        } else {
            QList<int> rows = selected_;
            if (rows.isEmpty() && row_ >= 0 && row_ < model_->rowCount())
                rows << row_;
            QVariantList keys;
            for (int r : rows)
                keys << model_->rowKey(r);
            if (!keys.isEmpty()) {
                done = report([&] { store_->removeMany(model_->rowKeyCondition(), keys); });
                if (done) {
                    setState(State::Browse);
                    selected_.clear();
                    report([&] { model_->invalidate(); });
                    showRow(std::min(row_, model_->rowCount() - 1));
                }
            }
        }
    }
    emitCount();
    return done;
}

bool RecordEditor::copyRecord()
{
    if (!store_ || !entry_ || !model_ || row_ < 0 || row_ >= model_->rowCount())
        return false;
    const QSqlRecord source = model_->record(row_);
    if (state_ != State::Browse && !post())
        return false;
    const QVariantMap values = store_->copiedValues(source);
    startNew(State::Append);
    if (page_)
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            if (!it.value().isNull())
                page_->setValue(store_->fields().indexOf(it.key()), it.value());
    return true;
}

bool RecordEditor::deleteAll()
{
    if (!store_ || !entry_ || !model_ || model_->rowCount() == 0)
        return false;
    if (!report([&] { store_->removeAll(); }))
        return false;
    setState(State::Browse);
    report([&] { model_->refresh(); });
    Q_EMIT tableReread();
    showRow(-1);
    emitCount();
    return true;
}

bool RecordEditor::runSql(const QString& sql)
{
    if (!store_ || sql.trimmed().isEmpty())
        return false;
    if (!report([&] { RecordStore::runUserStatement(db_, sql); }))
        return false;
    // The table is not reopened, but no cached row may show what the statement changed.
    if (model_ && state_ == State::Browse) {
        report([&] { model_->invalidate(); });
        showRow(std::min(row_, model_->rowCount() - 1));
    }
    emitCount();
    return true;
}

bool RecordEditor::batchModify(const QString& field, const QString& newValue, const QString& oldValue)
{
    if (!store_ || !entry_)
        return false;
    if (state_ != State::Browse && !post())
        return false;
    const bool ok = report([&] {
        BatchStatements::run(db_, BatchStatements::batchModify(db_.dialect(), store_->table(), field,
                                                               store_->kindOf(field), newValue, oldValue));
    });
    if (ok && model_) {
        report([&] { model_->refresh(); });
        Q_EMIT tableReread();
        showRow(std::min(row_, model_->rowCount() - 1));
    }
    return ok;
}

bool RecordEditor::advancedBatchModify(const QList<BatchStatements::Assignment>& rows, const QString& condition)
{
    if (!store_ || !entry_)
        return false;
    if (state_ != State::Browse && !post())
        return false;
    const bool ok = report([&] {
        QList<BatchStatements::Assignment> typed = rows;
        for (auto& a : typed)
            a.kind = store_->kindOf(a.field);
        const QString sql = BatchStatements::advancedBatchModify(db_.dialect(), store_->table(), typed, condition);
        if (!sql.isEmpty())
            db_.exec(sql);
    });
    if (ok && model_) {
        report([&] { model_->refresh(); });
        Q_EMIT tableReread();
        showRow(std::min(row_, model_->rowCount() - 1));
    }
    return ok;
}

bool RecordEditor::ensureEditing()
{
    if (state_ != State::Browse)
        return true;
    if (model_ && model_->rowCount() > 0 && row_ >= 0)
        return edit();
    return append();
}

bool RecordEditor::insertPicture(const QString& path)
{
    if (!store_ || !entry_ || !page_ || store_->fields().pictureField < 0)
        return false;
    std::optional<QByteArray> bytes;
    if (!report([&] { bytes = FileFields::pictureBytes(path); }) || !bytes)
        return false;
    if (!ensureEditing())
        return false;
    page_->setValue(store_->fields().pictureField, *bytes);
    return true;
}

bool RecordEditor::deletePicture()
{
    if (!store_ || !entry_ || !page_ || store_->fields().pictureField < 0)
        return false;
    if (!ensureEditing())
        return false;
    page_->setValue(store_->fields().pictureField, QVariant(QByteArray()));
    return true;
}

bool RecordEditor::loadFile(int field, const QString& path)
{
    if (!store_ || !entry_ || !page_)
        return false;
    QByteArray bytes;
    if (!report([&] { bytes = FileFields::fileBytes(path); }))
        return false;
    if (!ensureEditing())
        return false;
    page_->setValue(field, bytes);
    if (!post())
        return false;
    Messenger::current().warning(QStringLiteral("保存完毕！  "), WarningCaption);
    return true;
}

bool RecordEditor::saveFile(int field, const QString& path)
{
    if (!store_ || !page_)
        return false;
    return report([&] { FileFields::saveBytes(page_->value(field).toByteArray(), path); });
}

bool RecordEditor::loadDocument(const QString& path)
{
    if (!store_ || !entry_ || !page_)
        return false;
    QVariantMap values;
    if (!report([&] { values = FileFields::documentValues(store_->fields(), path); }))
        return false;
    if (!ensureEditing())
        return false;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        page_->setValue(store_->fields().indexOf(it.key()), it.value());
    return true;
}

// --- with dialogs ---

void RecordEditor::sqlEditCommand(QWidget* parent)
{
    if (!CurrentUser::instance().rights.type) // arbitrary SQL could grant any right
        return;
    SqlEditDialog d(parent);
    if (d.exec() == QDialog::Accepted)
        runSql(d.text());
}

void RecordEditor::batchModifyCommand(QWidget* parent)
{
    if (!store_)
        return;
    BatchModifyDialog d(db_, store_->table(), store_->fields(), parent);
    if (d.exec() == QDialog::Accepted && d.hasStatement())
        batchModify(d.field(), d.newValue(), d.oldValue());
}

void RecordEditor::advancedBatchModifyCommand(QWidget* parent)
{
    if (!store_)
        return;
    AdvancedBatchModifyDialog d(store_->fields(), parent);
    if (d.exec() == QDialog::Accepted)
        advancedBatchModify(d.assignments(), d.condition());
}

void RecordEditor::pictureCommand(QWidget* parent)
{
    if (!store_ || !entry_ || store_->fields().pictureField < 0)
        return;
    const QString path = QFileDialog::getOpenFileName(parent, QString(), QString(),
                                                      QStringLiteral("图片文件 (*.bmp *.jpg *.jpeg *.png)"));
    if (!path.isEmpty())
        insertPicture(path);
}

void RecordEditor::fileCommand(int field, QWidget* parent)
{
    if (!store_)
        return;
    if (entry_) {
        const QString path = QFileDialog::getOpenFileName(parent, QString(), QString(), QStringLiteral("所有文件(*.*)"));
        if (!path.isEmpty())
            loadFile(field, path);
        return;
    }
    const QString path = QFileDialog::getSaveFileName(
        parent, QString(), QString(),
        QStringLiteral("Word文件(*.DOC);;文本文件(*.TXT);;BMP文件(*.BMP);;JPG文件(*.JPG);;其它文件(*.*)"));
    if (!path.isEmpty() && saveFile(field, path))
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void RecordEditor::documentCommand(QWidget* parent)
{
    if (!store_)
        return;
    if (entry_) {
        const QString path = QFileDialog::getOpenFileName(parent, QString(), QString(), QStringLiteral("所有文件(*.*)"));
        if (!path.isEmpty())
            loadDocument(path);
        return;
    }
    const int content = store_->fields().indexOf(FileFields::Content);
    const int name = store_->fields().indexOf(FileFields::FileName);
    if (content < 0 || !page_)
        return;
    const QString path = QFileDialog::getSaveFileName(
        parent, QString(), name >= 0 ? page_->value(name).toString() : QString(),
        QStringLiteral("文件(*.*);;Word文件(*.DOC);;文本文件(*.TXT);;BMP文件(*.BMP);;JPG文件(*.JPG);;其它文件(*.*)"));
    if (!path.isEmpty() && saveFile(content, path))
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

} // namespace kesto
