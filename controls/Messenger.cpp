/*
 * Routes every message box and one-line question through whichever Messenger is installed, falling
 * back to a function-local DialogMessenger. Three function-local statics hold the shared state:
 * the fallback, the installed pointer, and the parent window that DialogMessenger's boxes and
 * input dialog open over, which setParentWindow changes between calls. RecordingMessenger appends
 * each call to shown and pops scripted answers and inputs from the front of their lists.
 * runShowingErrors turns an exception escaping a command into one error message through the
 * current messenger.
 */
#include "controls/Messenger.h"

#include "controls/TInputDlg.h"
#include "core/Error.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

namespace kesto {
namespace {

DialogMessenger& dialogMessenger()
{
    static DialogMessenger m;
    return m;
}

Messenger*& installed()
{
    static Messenger* m = nullptr;
    return m;
}

// A QPointer, so a parent window destroyed after setParentWindow reads back as null and the next
// box opens without a parent rather than over a dead widget.
QPointer<QWidget>& parentWindow()
{
    static QPointer<QWidget> w;
    return w;
}

// One button box; the button texts are the system's own words, not the style's.
QMessageBox::StandardButton showBox(QMessageBox::Icon icon, const QString& text, const QString& caption,
                                    QMessageBox::StandardButtons buttons,
                                    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton)
{
    QMessageBox box(icon, caption, text, buttons, parentWindow().data());
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    // Only buttons present in the box are relabelled, because box.button returns null for the
    // others; an Ok-only box gets just "确定".
    const struct { QMessageBox::StandardButton button; const char* label; } labels[] = {
        {QMessageBox::Ok, "确定"}, {QMessageBox::Cancel, "取消"},
        {QMessageBox::Yes, "是"}, {QMessageBox::No, "否"},
    };
    for (const auto& l : labels)
        if (QAbstractButton* b = box.button(l.button))
            b->setText(QString::fromUtf8(l.label));
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

} // namespace

Messenger& Messenger::current()
{
    Messenger* m = installed();
    // Before any install, or after install(nullptr), the single static DialogMessenger answers, so
    // current() always has a messenger to return.
    return m ? *m : dialogMessenger();
}

void Messenger::install(Messenger* m)
{
    installed() = m;
}

void Messenger::setParentWindow(QWidget* w)
{
    parentWindow() = w;
}

void DialogMessenger::info(const QString& text, const QString& caption)
{
    showBox(QMessageBox::Information, text, caption, QMessageBox::Ok);
}

void DialogMessenger::warning(const QString& text, const QString& caption)
{
    showBox(QMessageBox::Warning, text, caption, QMessageBox::Ok);
}

void DialogMessenger::error(const QString& text, const QString& caption)
{
    showBox(QMessageBox::Critical, text, caption, QMessageBox::Ok);
}

Messenger::Answer DialogMessenger::question(const QString& text, const QString& caption, Buttons buttons)
{
    // Both yes/no kinds show the same two buttons, and YesNoDefaultNo only moves the default to
    // "否"; any result other than Yes, closing the box included, maps to No.
    if (buttons == Buttons::YesNo || buttons == Buttons::YesNoDefaultNo) {
        const auto b = showBox(QMessageBox::Question, text, caption, QMessageBox::Yes | QMessageBox::No,
                               buttons == Buttons::YesNoDefaultNo ? QMessageBox::No : QMessageBox::NoButton);
        return b == QMessageBox::Yes ? Answer::Yes : Answer::No;
    }
    // OkCancel: any result other than Ok counts as Cancel.
    const auto b = showBox(QMessageBox::Question, text, caption, QMessageBox::Ok | QMessageBox::Cancel);
    return b == QMessageBox::Ok ? Answer::Ok : Answer::Cancel;
}

QString DialogMessenger::input(const QString& caption, const QString& prompt, const QString& defaultText)
{
    return TInputDlg::ask(caption, prompt, defaultText, parentWindow().data());
}

void RecordingMessenger::info(const QString& text, const QString& caption)
{
    shown.append({Kind::Info, text, caption});
}

void RecordingMessenger::warning(const QString& text, const QString& caption)
{
    shown.append({Kind::Warning, text, caption});
}

void RecordingMessenger::error(const QString& text, const QString& caption)
{
    shown.append({Kind::Error, text, caption});
}

Messenger::Answer RecordingMessenger::question(const QString& text, const QString& caption, Buttons buttons)
{
    // Recorded before answering, so a scripted answer still leaves its question in shown.
    shown.append({Kind::Question, text, caption});
    if (!answers.isEmpty())
        return answers.takeFirst();
    // With the script empty: YesNoDefaultNo gives No, YesNo gives Yes, OkCancel gives Ok.
    if (buttons == Buttons::YesNoDefaultNo)
        return Answer::No;
    return buttons == Buttons::YesNo ? Answer::Yes : Answer::Ok;
}

QString RecordingMessenger::input(const QString& caption, const QString& prompt, const QString& defaultText)
{
    Q_UNUSED(defaultText);
    // The prompt is kept as the record's text; defaultText is neither recorded nor returned.
    shown.append({Kind::Input, prompt, caption});
    return inputs.isEmpty() ? QString() : inputs.takeFirst();
}

bool runShowingErrors(const std::function<void()>& command)
{
    QString message;
    // std::bad_alloc is caught before std::exception, which it derives from, so running out of
    // memory gets its own message instead of what(); anything outside these types still
    // propagates.
    try {
        command();
        return true;
    } catch (const Error& e) {
        message = e.message();
    } catch (const std::bad_alloc&) {
        message = QStringLiteral("内存不足，命令已停止，没有写入任何数据。  ");
    } catch (const std::exception& e) {
        message = QString::fromLocal8Bit(e.what());
    }
    // Pops one level of override cursor, the one a command like TNewTableForm::confirm pushes,
    // before the box appears so the error is not shown under a wait cursor.
    if (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    Messenger::current().error(message, ErrorCaption);
    return false;
}

} // namespace kesto
