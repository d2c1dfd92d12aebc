#pragma once

#include "controls/Messenger.h"
#include "core/auth/UserRights.h"
#include "core/config/Folders.h"
#include "core/db/Database.h"
#include "core/setup/DemoSystem.h"
#include "support/DemoDay.h"
#include "core/setup/SystemSetup.h"
#include "support/DemoSystemOnBackend.h"
#include "runtime/editing/MainFormEditing.h"
#include "runtime/shell/MainMenus.h"
#include "runtime/shell/TMainForm.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <memory>

namespace kesto::test {

// A fresh demo system with an administrator logged on and every message recorded.
class DemoSession {
protected:
    void startDemo()
    {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
        // On the backend KESTO_TEST_BACKEND names: ctest runs these tests on each.
        db_ = makeDemoOnBackend(dir_->path(), &schema_);
        if (!db_)
            QSKIP("no PostgreSQL server configured (KESTO_TEST_PG_HOST)");
        messenger_ = RecordingMessenger();
        Messenger::install(&messenger_);
        logOnTestUser();
    }

    // Windows over the database go first.
    void endDemo()
    {
        Messenger::install(nullptr);
        CurrentUser::instance() = CurrentUser();
        dropDemoSchema(db_.get(), schema_);
        schema_.clear();
        db_.reset();
        dir_.reset();
    }

    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<Database> db_;
    QString schema_;
    RecordingMessenger messenger_;
};

// The main window with its page and editing commands on the demo, as the program sets it up.
class MainFormSession : protected DemoSession {
protected:
    void startSession()
    {
        startDemo();
        if (!db_)
            return; // skipped
        form_ = std::make_unique<TMainForm>(*db_);
        editing_ = new MainFormEditing(*form_);
        form_->startUp();
    }

    void endSession()
    {
        form_.reset();
        endDemo();
    }

    // Triggers the menu command `path` and names every modal dialog it opened (class name
    // without namespace), rejecting each so the command returns.
    QStringList dialogsOpenedBy(const QString& path)
    {
        QStringList opened;
        QTimer watcher;
        QObject::connect(&watcher, &QTimer::timeout, [&opened] {
            if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                opened << QString::fromLatin1(modal->metaObject()->className()).section(QLatin1String("::"), -1);
                modal->reject();
            }
        });
        watcher.start(10);
        QAction* action = form_->menus().action(path);
        if (!action)
            return {QStringLiteral("no such command")};
        action->trigger();
        return opened;
    }

    std::unique_ptr<TMainForm> form_;
    MainFormEditing* editing_ = nullptr;
};

} // namespace kesto::test
