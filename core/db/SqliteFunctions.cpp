/*
 * Implements SQL functions in C++ as sqlite3 callbacks and registers them by name on one
 * connection's native handle. Every callback turns a NULL argument or an unexpected count of
 * arguments into NULL, and the math ones also turn a NaN or infinite result into NULL instead of
 * passing it on. Registration has to be repeated for each connection, which SqliteDialect::prepare
 * does.
 */
#include "core/db/SqliteFunctions.h"

#include "core/Error.h"
#include "core/db/NativeHandles.h"
#include "core/query/PinyinInitials.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <cmath>
#include <limits>
#include <sqlite3.h>

namespace kesto {
namespace {

// Part of an ISO date or date-time text: 0 year, 1 month, 2 day.
void datePart(sqlite3_context* ctx, int argc, sqlite3_value** argv, int part)
{
    if (argc != 1 || sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const char* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    int y = 0, m = 0, d = 0;
    // sscanf needs only the first number to succeed; parts it cannot read stay 0, so text "12"
    // gives year 12, month 0 and day 0. Text starting with no number gives NULL.
    if (!text || std::sscanf(text, "%d-%d-%d", &y, &m, &d) < 1) {
        sqlite3_result_null(ctx);
        return;
    }
    const int values[] = {y, m, d};
    sqlite3_result_int(ctx, values[part]);
}

void yearFn(sqlite3_context* c, int n, sqlite3_value** v) { datePart(c, n, v, 0); }
void monthFn(sqlite3_context* c, int n, sqlite3_value** v) { datePart(c, n, v, 1); }
void dayFn(sqlite3_context* c, int n, sqlite3_value** v) { datePart(c, n, v, 2); }

void strFn(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (argc != 1 || sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const double x = sqlite3_value_double(argv[0]);
    // Whole values under 1e15 in size print without a fraction: 42.0 gives " 42", 2.5 gives "
    // 2.5", -3 gives "-3".
    QString s = (x == std::floor(x) && std::fabs(x) < 1e15)
                    ? QString::number(static_cast<long long>(x))
                    : QString::number(x, 'g', 15);
    // Zero and positive numbers get a blank where a minus sign would go.
    if (x >= 0)
        s.prepend(QLatin1Char(' '));
    const QByteArray bytes = s.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes before this function returns and frees the
    // buffer.
    sqlite3_result_text(ctx, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
}

template <double (*F)(double)>
void unaryMath(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (argc != 1 || sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const double r = F(sqlite3_value_double(argv[0]));
    // Domain errors give NULL: LOG(0) is -inf and SQRT(-1) is NaN.
    if (std::isnan(r) || std::isinf(r))
        sqlite3_result_null(ctx);
    else
        sqlite3_result_double(ctx, r);
}

double absD(double x) { return std::fabs(x); }
double expD(double x) { return std::exp(x); }
double floorD(double x) { return std::floor(x); }
double logD(double x) { return std::log(x); }
double sqrtD(double x) { return std::sqrt(x); }

void powerFn(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (argc != 2 || sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    // POWER(0, -1) is infinite and so becomes NULL.
    const double r = std::pow(sqlite3_value_double(argv[0]), sqlite3_value_double(argv[1]));
    if (std::isnan(r) || std::isinf(r))
        sqlite3_result_null(ctx);
    else
        sqlite3_result_double(ctx, r);
}

// The remainder with the dividend's sign, as the server's MOD; empty for a zero divisor.
// SQLite's own "%" would first cut both sides to integers.
void modFn(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (argc != 2 || sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL
        || sqlite3_value_double(argv[1]) == 0.0) {
        sqlite3_result_null(ctx);
        return;
    }
    // Two integers use the integer remainder, which keeps the dividend's sign: MOD(-7, 3) is -1. A
    // divisor of -1 goes the floating-point way, since the smallest integer % -1 overflows.
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER && sqlite3_value_type(argv[1]) == SQLITE_INTEGER
        && sqlite3_value_int64(argv[1]) != -1) {
        sqlite3_result_int64(ctx, sqlite3_value_int64(argv[0]) % sqlite3_value_int64(argv[1]));
        return;
    }
    // fmod also keeps the dividend's sign: MOD(7.5, -2) is 1.5.
    sqlite3_result_double(ctx, std::fmod(sqlite3_value_double(argv[0]), sqlite3_value_double(argv[1])));
}

// ABS and FLOOR keep integers integral.
void absFn(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    // The smallest integer has no positive twin; it goes the floating-point way.
    if (argc == 1 && sqlite3_value_type(argv[0]) == SQLITE_INTEGER
        && sqlite3_value_int64(argv[0]) != std::numeric_limits<sqlite3_int64>::min()) {
        sqlite3_result_int64(ctx, std::llabs(sqlite3_value_int64(argv[0])));
        return;
    }
    unaryMath<absD>(ctx, argc, argv);
}

void floorFn(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    // An integer is already its own floor and stays integral; other values come back as doubles,
    // FLOOR(2.7) being 2.0.
    if (argc == 1 && sqlite3_value_type(argv[0]) == SQLITE_INTEGER) {
        sqlite3_result_int64(ctx, sqlite3_value_int64(argv[0]));
        return;
    }
    unaryMath<floorD>(ctx, argc, argv);
}

// The pinyin initials of a text, as the first-letter search compares them.
void pinyinInitialsFn(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (argc != 1 || sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    // The byte count is read after the text, so it measures the UTF-8 form just produced.
    const QByteArray initials = PinyinInitials::ofUtf8(text, sqlite3_value_bytes(argv[0]));
    sqlite3_result_text(ctx, initials.constData(), int(initials.size()), SQLITE_TRANSIENT);
}

} // namespace

void registerSqliteFunctions(QSqlDatabase& db)
{
    sqlite3* h = sqliteHandle(db);
    if (!h)
        throw Error(QStringLiteral("SQLite handle unavailable"));
    struct Fn {
        const char* name;
        int args;
        void (*fn)(sqlite3_context*, int, sqlite3_value**);
    };
    // Each name is registered for one count of arguments only. Names SQLite already has, such as
    // ABS, are overridden on this connection.
    const Fn fns[] = {
        {"YEAR", 1, yearFn}, {"MONTH", 1, monthFn}, {"DAY", 1, dayFn},
        {"STR", 1, strFn}, {"ABS", 1, absFn}, {"EXP", 1, unaryMath<expD>},
        {"FLOOR", 1, floorFn}, {"LOG", 1, unaryMath<logD>}, {"POWER", 2, powerFn},
        {"SQRT", 1, unaryMath<sqrtD>}, {"MOD", 2, modFn}, {"PINYIN_INITIALS", 1, pinyinInitialsFn},
    };
    for (const Fn& f : fns) {
        // SQLITE_DETERMINISTIC tells SQLite that equal arguments give equal results, which allows
        // these calls in indexes and lets constant calls be computed once.
        const int rc = sqlite3_create_function_v2(h, f.name, f.args, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                                                  nullptr, f.fn, nullptr, nullptr, nullptr);
        // The first failure throws; functions registered before it stay registered.
        if (rc != SQLITE_OK)
            throw Error(QStringLiteral("cannot register SQL function %1").arg(QLatin1String(f.name)));
    }
}

} // namespace kesto
