#include "core/importing/XlsSource.h"

#include "core/Error.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTime>
#include <freexl.h>

namespace kesto {

XlsSource::XlsSource(const QString& path, const WorkbookOptions& options)
{
    const QString name = QFileInfo(path).fileName();
    const auto refuse = [&](const QString& why) {
        throw Error(QStringLiteral("文件打开出错！  %1不是可读的Excel工作簿（.xls）：%2").arg(name, why));
    };
    const int opened = freexl_open(QFile::encodeName(path).constData(), &handle_);
    if (opened != FREEXL_OK) {
        if (handle_)
            freexl_close(handle_);
        handle_ = nullptr;
        refuse(QStringLiteral("错误%1").arg(opened));
    }
    try {
        if (freexl_select_active_worksheet(handle_, 0) != FREEXL_OK
            || freexl_worksheet_dimensions(handle_, &rows_, &sheetColumns_) != FREEXL_OK)
            refuse(QStringLiteral("没有工作表"));
        if (options.headerRow) {
            // The first row holding anything names the columns.
            while (next_ < rows_ && columns_.isEmpty()) {
                int last = -1;
                QStringList names;
                for (unsigned short c = 0; c < sheetColumns_; ++c) {
                    names << cell(next_, c).toString().trimmed();
                    if (!names.back().isEmpty())
                        last = c;
                }
                ++next_;
                for (int c = 0; c <= last; ++c)
                    columns_.append({names.at(c), false});
            }
            if (columns_.isEmpty())
                refuse(QStringLiteral("工作表中没有标题行"));
        } else {
            const int n = options.columns > 0 ? std::min(options.columns, 16384) : 50;
            for (int i = 1; i <= n; ++i)
                columns_.append({QString::number(i), false});
        }
    } catch (...) {
        freexl_close(handle_);
        throw;
    }
}

XlsSource::~XlsSource()
{
    if (handle_)
        freexl_close(handle_);
}

QVariant XlsSource::cell(unsigned row, unsigned short column) const
{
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
        return text.isEmpty() ? QVariant() : QVariant(text);
    }
    case FREEXL_CELL_DATE: {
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
    row.resize(columns_.size());
    for (int c = 0; c < columns_.size(); ++c)
        row[c] = cell(next_, (unsigned short)c);
    ++next_;
    return true;
}

} // namespace kesto
