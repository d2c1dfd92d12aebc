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

private:
    QString message_;
};

// A statement the database refused; the text carries the database's own message.
class DbError : public Error {
public:
    DbError(const QString& message, const QString& statement)
        : Error(message), statement_(statement) {}
    const QString& statement() const { return statement_; }

private:
    QString statement_;
};

} // namespace kesto
