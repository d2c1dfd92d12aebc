/*
 * Checks that DialogMessenger shows real dialogs and that Messenger can be swapped and restored.
 * warning, question and input block in a modal dialog, so each test first queues an action with
 * whenShown. That action runs once the dialog's own event loop spins, finds the dialog as the
 * active modal widget, records or presses something, and closes it; only then does the call under
 * test return. installAndRestore instead puts a RecordingMessenger in place through
 * ScopedMessenger and checks its scripted answers and the default that comes back afterwards.
 */
#include "controls/Messenger.h"
#include "controls/TInputDlg.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using kesto::DialogMessenger;
using kesto::Messenger;

namespace {

// Runs `act` on the modal dialog the next call opens.
template <typename Dialog, typename Act>
void whenShown(Act act)
{
    // A zero-delay timer fires only when an event loop runs, and the only one running is inside
    // the dialog the next call opens, so the lambda sees that dialog.
    QTimer::singleShot(0, [act] {
        auto* d = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        // On failure the macro returns from the lambda, so act is not run.
        QVERIFY2(d, "no modal dialog");
        act(d);
    });
}

// Matches the exact visible text and returns null when no button carries it; the caller's QVERIFY
// turns that into a failure.
QAbstractButton* buttonNamed(QMessageBox* box, const QString& text)
{
    for (QAbstractButton* b : box->buttons())
        if (b->text() == text)
            return b;
    return nullptr;
}

} // namespace

class TestMessenger : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void boxShowsExactTextAndCaption();
    void questionButtons_data();
    void questionButtons();
    void inputUsesTheInputDialog();
    void installAndRestore();
};

void TestMessenger::boxShowsExactTextAndCaption()
{
    DialogMessenger m;
    QString text, caption;
    QStringList buttons;
    whenShown<QMessageBox>([&](QMessageBox* box) {
        text = box->text();
        caption = box->windowTitle();
        for (QAbstractButton* b : box->buttons())
            buttons << b->text();
        box->accept();
    });
    // Text and caption differ only in their number of trailing spaces, so the compares show each
    // is passed through untrimmed and not swapped.
    m.warning(QStringLiteral("没有输入密码  "), QStringLiteral("没有输入密码   "));
    QCOMPARE(text, QStringLiteral("没有输入密码  "));
    QCOMPARE(caption, QStringLiteral("没有输入密码   "));
    QCOMPARE(buttons, QStringList{QStringLiteral("确定")});
}

void TestMessenger::questionButtons_data()
{
    QTest::addColumn<int>("buttons");
    QTest::addColumn<QString>("press");
    QTest::addColumn<int>("expected");
    using B = Messenger::Buttons;
    using A = Messenger::Answer;
    QTest::newRow("ok") << int(B::OkCancel) << QStringLiteral("确定") << int(A::Ok);
    QTest::newRow("cancel") << int(B::OkCancel) << QStringLiteral("取消") << int(A::Cancel);
    QTest::newRow("yes") << int(B::YesNo) << QStringLiteral("是") << int(A::Yes);
    QTest::newRow("no") << int(B::YesNo) << QStringLiteral("否") << int(A::No);
    // Before data is lost the default button (Enter) answers no; "" presses it.
    QTest::newRow("default no, enter") << int(B::YesNoDefaultNo) << QString() << int(A::No);
    QTest::newRow("default no, yes") << int(B::YesNoDefaultNo) << QStringLiteral("是") << int(A::Yes);
}

void TestMessenger::questionButtons()
{
    QFETCH(int, buttons);
    QFETCH(QString, press);
    QFETCH(int, expected);
    DialogMessenger m;
    whenShown<QMessageBox>([press](QMessageBox* box) {
        // An empty press means the box's default button, the one Enter would trigger.
        QAbstractButton* b = press.isEmpty() ? box->defaultButton() : buttonNamed(box, press);
        QVERIFY(b);
        b->click();
    });
    const auto answer = m.question(QStringLiteral("删除吗？"), QStringLiteral("提示   "),
                                   static_cast<Messenger::Buttons>(buttons));
    QCOMPARE(int(answer), expected);
}

void TestMessenger::inputUsesTheInputDialog()
{
    DialogMessenger m;
    whenShown<kesto::TInputDlg>([](kesto::TInputDlg* d) {
        QCOMPARE(d->windowTitle(), QStringLiteral("服务器"));
        QCOMPARE(d->edit()->text(), QStringLiteral("db1"));
        d->edit()->setText(QStringLiteral("db2"));
        d->okButton()->click();
    });
    QCOMPARE(m.input(QStringLiteral("服务器"), QStringLiteral("服务器名称："), QStringLiteral("db1")),
             QStringLiteral("db2"));
}

void TestMessenger::installAndRestore()
{
    kesto::RecordingMessenger rec;
    // Scripted replies: one answer for question and one text for input, consumed in call order.
    rec.answers = {Messenger::Answer::No};
    rec.inputs = {QStringLiteral("5")};
    {
        kesto::ScopedMessenger scoped(&rec);
        QCOMPARE(&Messenger::current(), &rec);
        QCOMPARE(Messenger::current().question(QStringLiteral("q"), QStringLiteral("c"), Messenger::Buttons::YesNo),
                 Messenger::Answer::No);
        QCOMPARE(Messenger::current().input(QStringLiteral("c"), QStringLiteral("p"), QString()), QStringLiteral("5"));
        // The one scripted input was used up by the previous call, so this call gets the empty
        // QString.
        QCOMPARE(Messenger::current().input(QStringLiteral("c"), QStringLiteral("p"), QString()), QString());
    }
    // Once the scope ends, the current messenger is again a DialogMessenger.
    QVERIFY(dynamic_cast<DialogMessenger*>(&Messenger::current()));
    // Three calls were made, one question and two inputs, and each was recorded, including the
    // input that had no scripted text left.
    QCOMPARE(rec.shown.size(), 3);
}

QTEST_MAIN(TestMessenger)
#include "tst_messenger.moc"
