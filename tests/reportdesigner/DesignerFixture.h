/*
 * Shared base for the report designer tests. startDesigner builds a demo system in a temporary
 * folder, logs on the administrator, installs a recording messenger and opens a shown
 * TBuildReportForm. The form's clock, file chooser and table chooser are replaced by lambdas that
 * read and write this fixture's fields. A test sets nextFile_ or nextTable_ before an action and
 * reads fileAsks_ and tableAsks_ afterwards. endDesigner releases everything in reverse order. The
 * click and drag helpers go through the ruler, which maps points given relative to a band into
 * panel coordinates.
 */
#pragma once

#include "controls/Messenger.h"
#include "core/auth/UserRights.h"
#include "core/config/Folders.h"
#include "core/db/Database.h"
#include "core/setup/DemoSystem.h"
#include "support/DemoDay.h"
#include "core/setup/SystemSetup.h"
#include "reportdesigner/TBuildReportForm.h"
#include "reportdesigner/TPropertyPanel.h"
#include "reportdesigner/TRulerPanel.h"

#include <QComboBox>
#include <QListWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace kesto::test {

// The designer window on a fresh demo system, every message recorded, the clock fixed
// and the file and table dialogs answered by the test.
class DesignerFixture {
protected:
    void startDesigner()
    {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
        makeDemoSystem(dir_->path(), QStringLiteral("admin"), QStringLiteral("pw"), kesto::test::demoDay());
        Folders::setProgramFolder(dir_->path());
        db_ = connectSystemDatabase();
        // The designer is an administrator's tool unless a test logs on someone else.
        CurrentUser::instance() = CurrentUser{QStringLiteral("admin"), UserRights::all(), true};
        messenger_ = RecordingMessenger();
        Messenger::install(&messenger_);
        // The record of asks and the prepared answers are reset before the form is made, since the
        // chooser lambdas write into these fields through this.
        fileAsks_.clear();
        nextFile_.clear();
        tableAsks_ = 0;
        nextTable_ = {};
        form_ = std::make_unique<report::TBuildReportForm>(db_.get());
        // A fixed clock, so any time stamp the designer takes is the same on every run.
        form_->setClock([] { return QDateTime(QDate(2024, 3, 9), QTime(14, 5, 7)); });
        form_->setFileChooser([this](bool save) {
            // Records true for a save dialog and false for an open dialog, then answers with
            // whatever the test set in nextFile_.
            fileAsks_.append(save);
            return nextFile_;
        });
        form_->setTableChooser([this] {
            ++tableAsks_;
            return nextTable_;
        });
        // Shown and exposed, so the ruler has its laid-out geometry and mouse events reach it.
        form_->show();
        QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
    }

    void endDesigner()
    {
        // The form goes first: it holds db_ by raw pointer, and its chooser lambdas capture this.
        form_.reset();
        Messenger::install(nullptr);
        CurrentUser::instance() = CurrentUser();
        db_.reset();
        dir_.reset();
    }

    report::TRulerPanel* ruler() const { return form_->ruler(); }
    report::TPropertyPanel* panel() const { return form_->propertyPanel(); }
    const report::ReportTemplate& templ() const { return form_->templ(); }

    // A click in a band's drawing, at a point of the band.
    void clickBand(int bandId, QPoint inBand)
    {
        // A press and release at the same point make a click with no drag.
        const QPoint at = ruler()->toPanel(bandId, inBand);
        QTest::mousePress(ruler(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(ruler(), Qt::LeftButton, {}, at);
    }
    void clickCaption(int bandId)
    {
        const QPoint at = ruler()->captionRect(bandId).center();
        QTest::mousePress(ruler(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(ruler(), Qt::LeftButton, {}, at);
    }
    // Picks the band, arms the tool and drops it at `at`; the new element's index.
    int drop(report::ElementKind kind, int bandId, QPoint at)
    {
        // Clicking the caption picks the band first, so the armed tool drops into that band.
        clickCaption(bandId);
        form_->armTool(kind);
        clickBand(bandId, at);
        // The dropped element becomes the selection, so its index is read back from
        // selectedElement.
        return form_->selectedElement();
    }
    void drag(int bandId, QPoint from, QPoint to)
    {
        QTest::mousePress(ruler(), Qt::LeftButton, {}, ruler()->toPanel(bandId, from));
        QTest::mouseMove(ruler(), ruler()->toPanel(bandId, to));
        QTest::mouseRelease(ruler(), Qt::LeftButton, {}, ruler()->toPanel(bandId, to));
    }
    // The name is appended as it is, with no separator added.
    QString dataPath(const QString& name) const { return Folders::dataFolder() + name; }

    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<Database> db_;
    RecordingMessenger messenger_;
    std::unique_ptr<report::TBuildReportForm> form_;
    QList<bool> fileAsks_;
    QString nextFile_;
    int tableAsks_ = 0;
    std::pair<QString, QString> nextTable_;
};

} // namespace kesto::test
