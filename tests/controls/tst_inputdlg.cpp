/*
 * Drives a TInputDlg through its accessors and checks four things: a dialog built from caption,
 * prompt and default text shows them with the OK button as default, OK hands back the edited text
 * untouched, cancel or close leaves resultText empty, and only an activation while the dialog is
 * shown drops an earlier answer. Each test builds its own dialog on the stack, so no state passes
 * between cases.
 */
#include "controls/TInputDlg.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using kesto::TInputDlg;

class TestInputDlg : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void showsCaptionPromptAndDefault();
    void okHandsBackTheText();
    void cancelAndCloseHandBackNothing_data();
    void cancelAndCloseHandBackNothing();
    void activationClearsTheLastAnswer();
};

void TestInputDlg::showsCaptionPromptAndDefault()
{
    TInputDlg dlg(QStringLiteral("设置"), QStringLiteral("请输入列数："), QStringLiteral("2"));
    QCOMPARE(dlg.windowTitle(), QStringLiteral("设置"));
    QCOMPARE(dlg.promptLabel()->text(), QStringLiteral("请输入列数："));
    QCOMPARE(dlg.edit()->text(), QStringLiteral("2"));
    QCOMPARE(dlg.okButton()->text(), QStringLiteral("确定"));
    QCOMPARE(dlg.cancelButton()->text(), QStringLiteral("取消"));
    QVERIFY(dlg.okButton()->isDefault());
    // The edit already holds the default "2", yet resultText stays empty until OK is pressed.
    QCOMPARE(dlg.resultText(), QString());
}

void TestInputDlg::okHandsBackTheText()
{
    TInputDlg dlg(QStringLiteral("c"), QStringLiteral("p"), QStringLiteral("old"));
    dlg.show();
    dlg.edit()->setText(QStringLiteral("新值 "));
    QTest::mouseClick(dlg.okButton(), Qt::LeftButton);
    // The trailing space survives, so the answer is not trimmed.
    QCOMPARE(dlg.resultText(), QStringLiteral("新值 "));
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QVERIFY(!dlg.isVisible());
}

// Both rows run the same body: false presses cancel, true closes the window.
void TestInputDlg::cancelAndCloseHandBackNothing_data()
{
    QTest::addColumn<bool>("viaClose");
    QTest::newRow("取消") << false;
    QTest::newRow("window closed") << true;
}

void TestInputDlg::cancelAndCloseHandBackNothing()
{
    QFETCH(bool, viaClose);
    TInputDlg dlg(QStringLiteral("c"), QStringLiteral("p"), QStringLiteral("default"));
    dlg.show();
    // A former "确定" must not leak into this answer.
    QTest::mouseClick(dlg.okButton(), Qt::LeftButton);
    // The OK click hid the dialog, so it is shown again before typing; the second round starts
    // with resultText holding "default" or whatever the new showing left.
    dlg.show();
    dlg.edit()->setText(QStringLiteral("typed"));
    if (viaClose)
        dlg.close();
    else
        QTest::mouseClick(dlg.cancelButton(), Qt::LeftButton);
    // Both the cancel row and the close row must end with the empty QString, although the earlier
    // OK had stored an answer.
    QCOMPARE(dlg.resultText(), QString());
}

void TestInputDlg::activationClearsTheLastAnswer()
{
    TInputDlg dlg(QStringLiteral("c"), QStringLiteral("p"), QStringLiteral("x"));
    dlg.show();
    QTest::mouseClick(dlg.okButton(), Qt::LeftButton);
    QCOMPARE(dlg.resultText(), QStringLiteral("x"));
    // The event is built by hand and sent synchronously, so the test does not depend on the window
    // system activating the dialog.
    QEvent activate(QEvent::WindowActivate);
    // A late activation of the closed dialog keeps the answer just given...
    QCoreApplication::sendEvent(&dlg, &activate);
    QCOMPARE(dlg.resultText(), QStringLiteral("x"));
    // ...showing it again drops it.
    dlg.show();
    QCoreApplication::sendEvent(&dlg, &activate);
    QCOMPARE(dlg.resultText(), QString());
    QCOMPARE(dlg.edit()->text(), QStringLiteral("x")); // only the answer goes, not the text
}

QTEST_MAIN(TestInputDlg)
#include "tst_inputdlg.moc"
