#pragma once

class QSqlDatabase;

namespace kesto {

// The functions our statements and users' formulas call that SQLite lacks or spells
// differently: YEAR, MONTH, DAY (of ISO date text), STR (number to text with the
// leading blank of a positive number), ABS, EXP, FLOOR, LOG (natural), POWER, SQRT.
void registerSqliteFunctions(QSqlDatabase& db);

} // namespace kesto
