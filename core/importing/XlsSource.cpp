/*
 * Opens an old .xls workbook with FreeXL, chooses one worksheet and yields its rows as QVariant
 * lists. BiffWorkbook parses the same file bytes separately. It names the active sheet and
 * supplies extra cell values (extras_), which cell() prefers over FreeXL's. Rows and columns are
 * widened to cover those extras. When a header row is wanted, the constructor consumes it, so
 * next() starts after it and rowCount() counts only what is left. Constructor failures close the
 * FreeXL handle and surface as Error messages naming the file.
 */
#include "core/importing/XlsSource.h"

#include "core/Error.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTime>
#include <freexl.h>
#include <new>

namespace kesto {

XlsSource::XlsSource(const QString& path, const WorkbookOptions& options)
{
    const QString name = QFileInfo(path).fileName();
    // refuse always throws, so no code after a call to it runs.
    const auto refuse = [&](const QString& why) {
        throw Error(QStringLiteral("文件打开出错！  %1不是可读的Excel工作簿（.xls）：%2").arg(name, why));
    };
    // On failure FreeXL may still have set handle_. It is closed if set and cleared before the
    // error is raised.
    const int opened = freexl_open(QFile::encodeName(path).constData(), &handle_);
    if (opened != FREEXL_OK) {
        if (handle_)
            freexl_close(handle_);
        handle_ = nullptr;
        if (opened == FREEXL_INSUFFICIENT_MEMORY)
            throw std::bad_alloc(); // the reader's memory limit, reported as such
        refuse(QStringLiteral("错误%1").arg(opened));
    }
    try {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            refuse(file.errorString());
        // BiffWorkbook gets the whole file in memory. Its sheet list and active index choose the
        // default sheet.
        const BiffWorkbook book(file.readAll());
        unsigned count = 0;
        QStringList names;
        // Names are kept in FreeXL's order. A name that cannot be read becomes an empty string, so
        // list positions still match FreeXL's sheet numbers.
        if (freexl_get_info(handle_, FREEXL_BIFF_SHEET_COUNT, &count) == FREEXL_OK)
            for (unsigned short i = 0; i < count; ++i) {
                const char* sheet = nullptr;
                names << (freexl_get_worksheet_name(handle_, i, &sheet) == FREEXL_OK && sheet ? QString::fromUtf8(sheet)
                                                                                              : QString());
            }
        // With no sheet named, the wanted name is BiffWorkbook's active sheet. value() gives an
        // empty name for an index outside its list.
        const QString wanted = options.sheet.isEmpty() ? book.sheets().value(book.activeSheet()) : options.sheet;
        int index = -1;
        for (int i = 0; i < names.size() && index < 0; ++i)
            if (names.at(i).compare(wanted, Qt::CaseInsensitive) == 0)
                index = i;
        // A named sheet that is missing is an error that lists the sheets. An unmatched active
        // sheet falls back to the first one.
        if (index < 0 && !options.sheet.isEmpty())
            refuse(QStringLiteral("没有工作表%1，它的工作表有：%2").arg(options.sheet, names.join(QStringLiteral("、"))));
        index = std::max(index, 0);
        // FreeXL sets aside memory for every cell the sheet declares and, when that fails,
        // opens the file all the same; the sheet then cannot be selected.
        if (freexl_select_active_worksheet(handle_, (unsigned short)index) != FREEXL_OK
            || freexl_worksheet_dimensions(handle_, &rows_, &sheetColumns_) != FREEXL_OK)
            refuse(QStringLiteral("不能读取工作表（文件已损坏，或读取所需的内存超过了限制）"));
        // The two readers number sheets separately, so extras are matched by sheet name. With no
        // match, extras_ stays empty.
        for (int i = 0; i < book.sheets().size(); ++i)
            if (book.sheets().at(i) == names.value(index)) {
                extras_ = book.cells(i);
                break;
            }
        rows_ = std::max(rows_, unsigned(extras_.rows));
        // FreeXL is never asked beyond sheetColumns_ (see cell()). Columns between that and
        // columnCount_ come only from extras_.
        columnCount_ = std::max(unsigned(sheetColumns_), unsigned(extras_.columns));
        // Example: a first non-empty row of "", "Name", "", "Age", "" gives four columns: "",
        // "Name", "", "Age". Inner blanks are kept as empty names and trailing blanks are dropped.
        if (options.headerRow) {
            // The first row holding anything names the columns.
            while (next_ < rows_ && columns_.isEmpty()) {
                int last = -1;
                QStringList names;
                for (unsigned c = 0; c < columnCount_; ++c) {
                    names << cell(next_, c).toString().trimmed();
                    if (!names.back().isEmpty())
                        last = c;
                }
                // next_ advances past every blank row and past the header, so next() yields none
                // of them.
                ++next_;
                for (int c = 0; c <= last; ++c)
                    columns_.append({names.at(c), false});
            }
            if (columns_.isEmpty())
                refuse(QStringLiteral("工作表中没有标题行"));
        } else {
            // Without a header the count defaults to 50 and is capped at 16384.
            const int n = options.columns > 0 ? std::min(options.columns, 16384) : 50;
            for (int i = 1; i <= n; ++i)
                columns_.append({QString::number(i), false});
        }
    } catch (const Error& e) {
        freexl_close(handle_);
        // Errors raised by refuse already carry the open-failure prefix and pass through as they
        // are. Any other Error is wrapped by refuse, which throws again.
        if (e.message().startsWith(QStringLiteral("文件打开出错")))
            throw;
        refuse(e.message());
    } catch (...) {
        // Other exceptions, bad_alloc included, close the handle and propagate unchanged.
        freexl_close(handle_);
        throw;
    }
}

XlsSource::~XlsSource()
{
    if (handle_)
        freexl_close(handle_);
}

QVariant XlsSource::cell(unsigned row, unsigned column) const
{
    // Extra values take precedence. A FreeXL read failure, or a column beyond FreeXL's dimensions,
    // gives a null value.
    const auto extra = extras_.values.constFind(BiffWorkbook::key(row, column));
    if (extra != extras_.values.cend())
        return *extra;
    if (column >= sheetColumns_)
        return {};
    FreeXL_CellValue v;
    if (freexl_get_cell_value(handle_, row, column, &v) != FREEXL_OK)
        return {};
    switch (v.type) {
    case FREEXL_CELL_INT:
        return qlonglong(v.value.int_value);
    case FREEXL_CELL_DOUBLE:
        return v.value.double_value;
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT: {
        const QString text = QString::fromUtf8(v.value.text_value);
        // Empty text reads as null, the same as an empty cell.
        return text.isEmpty() ? QVariant() : QVariant(text);
    }
    case FREEXL_CELL_DATE: {
        // FreeXL gives dates as text. Text that does not parse is returned as it stands rather
        // than dropped.
        const QDate d = QDate::fromString(QString::fromLatin1(v.value.text_value), Qt::ISODate);
        return d.isValid() ? QVariant(d) : QVariant(QString::fromLatin1(v.value.text_value));
    }
    case FREEXL_CELL_DATETIME: {
        const QDateTime d = QDateTime::fromString(QString::fromLatin1(v.value.text_value), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        return d.isValid() ? QVariant(d) : QVariant(QString::fromLatin1(v.value.text_value));
    }
    case FREEXL_CELL_TIME: {
        const QTime t = QTime::fromString(QString::fromLatin1(v.value.text_value), QStringLiteral("hh:mm:ss"));
        return t.isValid() ? QVariant(t) : QVariant(QString::fromLatin1(v.value.text_value));
    }
    default:
        return {};
    }
}

bool XlsSource::next(QVariantList& row)
{
    if (next_ >= rows_)
        return false;
    // Each row has exactly columns_.size() values. With a header, columns past its last named cell
    // are never read, even when columnCount_ is larger.
    row.resize(columns_.size());
    for (int c = 0; c < columns_.size(); ++c)
        row[c] = cell(next_, unsigned(c));
    ++next_;
    return true;
}

} // namespace kesto
