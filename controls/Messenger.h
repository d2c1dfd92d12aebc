#pragma once

#include <QList>
#include <QString>
#include <functional>

class QWidget;

namespace kesto {

// Every message box and one-line question of the program goes through the installed
// Messenger. The program installs the one that shows real dialogs; tests install a
// RecordingMessenger that records what was shown and returns scripted answers.
class Messenger {
public:
    enum class Kind { Info, Warning, Error, Question, Input };
    enum class Answer { Ok, Cancel, Yes, No };
    // YesNoDefaultNo: "否" is the default button, for questions before data is lost.
    enum class Buttons { OkCancel, YesNo, YesNoDefaultNo };

    virtual ~Messenger() = default;
    virtual void info(const QString& text, const QString& caption) = 0;
    virtual void warning(const QString& text, const QString& caption) = 0;
    virtual void error(const QString& text, const QString& caption) = 0;
    virtual Answer question(const QString& text, const QString& caption, Buttons buttons) = 0;
    // The one-line input dialog: the text typed, or empty on "取消".
    virtual QString input(const QString& caption, const QString& prompt, const QString& defaultText) = 0;

    static Messenger& current();
    // Installs `m` (not owned); nullptr restores the dialog-showing messenger.
    static void install(Messenger* m);
    // Parent for the dialogs the default messenger shows.
    static void setParentWindow(QWidget* w);
};

// Shows real dialogs: QMessageBox and TInputDlg.
class DialogMessenger : public Messenger {
public:
    void info(const QString& text, const QString& caption) override;
    void warning(const QString& text, const QString& caption) override;
    void error(const QString& text, const QString& caption) override;
    Answer question(const QString& text, const QString& caption, Buttons buttons) override;
    QString input(const QString& caption, const QString& prompt, const QString& defaultText) override;
};

// For tests: records every message and answers from scripts (the default button / empty
// text when a script runs dry).
class RecordingMessenger : public Messenger {
public:
    struct Shown {
        Kind kind;
        QString text;
        QString caption;
    };
    QList<Shown> shown;
    QList<Answer> answers;
    QList<QString> inputs;

    void info(const QString& text, const QString& caption) override;
    void warning(const QString& text, const QString& caption) override;
    void error(const QString& text, const QString& caption) override;
    Answer question(const QString& text, const QString& caption, Buttons buttons) override;
    QString input(const QString& caption, const QString& prompt, const QString& defaultText) override;

    QString lastText() const { return shown.isEmpty() ? QString() : shown.last().text; }
    QString lastCaption() const { return shown.isEmpty() ? QString() : shown.last().caption; }
};

// The caption of every error message.
inline const QString ErrorCaption = QStringLiteral("错误   ");
inline const QString WarningCaption = QStringLiteral("警告  ");
// An error's message under the error caption.
inline void showError(const QString& message)
{
    Messenger::current().error(message, ErrorCaption);
}

// Runs a user's command: an Error stops it with its message (an override cursor is taken
// back first), and so does any other exception, running out of memory included, instead
// of ending the program. True when the command ran through.
bool runShowingErrors(const std::function<void()>& command);

// Installs a messenger for the life of a scope.
class ScopedMessenger {
public:
    explicit ScopedMessenger(Messenger* m) { Messenger::install(m); }
    ~ScopedMessenger() { Messenger::install(nullptr); }
};

} // namespace kesto
