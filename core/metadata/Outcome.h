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
    explicit operator bool() const { return ok; }
};

} // namespace kesto
