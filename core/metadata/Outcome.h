#pragma once

#include <QString>

namespace kesto {

// What a definition command reports: on failure the exact message and caption to show;
// on success an optional confirmation (empty message: nothing to show).
struct Outcome {
    bool ok = true;
    QString message;
    QString caption;

    static Outcome success(const QString& message = {}, const QString& caption = {})
    {
        return {true, message, caption};
    }
    static Outcome failure(const QString& message, const QString& caption)
    {
        return {false, message, caption};
    }
    // A refusal shown as a warning.
    static Outcome refusal(const QString& message) { return failure(message, QStringLiteral("警告  ")); }
    explicit operator bool() const { return ok; }
};

} // namespace kesto
