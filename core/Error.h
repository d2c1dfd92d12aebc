#pragma once

#include <QString>
#include <stdexcept>

namespace kesto {

// The one error type commands raise. Its text is what the user sees: the general
// error handler shows it in a message box and the command stops there.
class Error : public std::runtime_error {
public:
    explicit Error(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

protected:
    // what() may say more than the user sees, for a test's or a log's reader.
    Error(const QString& message, const QString& detail)
        : std::runtime_error(detail.toStdString()), message_(message) {}

private:
    QString message_;
};

// A statement the database refused; the text carries the database's own message.
class DbError : public Error {
public:
    // what() names the statement too, so a failing test shows what was run.
    DbError(const QString& message, const QString& statement)
        : Error(message, statement.isEmpty() ? message : message + QStringLiteral("\nstatement: ") + statement),
          statement_(statement) {}
    const QString& statement() const { return statement_; }

private:
    QString statement_;
};

} // namespace kesto
