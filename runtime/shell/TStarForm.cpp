/*
 * Asks which subsystem to enter at start-up, with three radio buttons pre-checked from the Star
 * key of the form section in the given file. On OK the checked button becomes 1, 2 or 0 and is
 * written through a new ConfigFile on the same path. The dialog closes with accept only when that
 * write succeeds. option maps a stored number to its button, which is how the stored choice is
 * shown.
 */
#include "runtime/shell/TStarForm.h"

#include "controls/Messenger.h"
#include "core/Error.h"
#include "core/config/ConfigFile.h"
#include "core/config/FormSettings.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kesto {
namespace {

const QString StarKey = QStringLiteral("Star");

} // namespace

TStarForm::TStarForm(const ConfigFile& programIni, QWidget* parent)
    : QDialog(parent)
    , iniPath_(programIni.path())
    , ok_(new QPushButton(QStringLiteral("确定"), this))
{
    setWindowTitle(QStringLiteral("系统启动设置"));
    auto* group = new QGroupBox(QStringLiteral("启动选项"), this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    entry_ = new QRadioButton(QStringLiteral("启动时进入录入系统"), group);
    query_ = new QRadioButton(QStringLiteral("启动时进入查询系统"), group);
    none_ = new QRadioButton(QStringLiteral("启动不进入任何系统"), group);
    auto* g = new QVBoxLayout(group);
    for (QRadioButton* b : {entry_, query_, none_})
        g->addWidget(b);

    // The stored choice is shown checked; without one, nothing is.
    if (programIni.keyExists(FormSection, StarKey))
        if (QRadioButton* current = option(programIni.readInteger(FormSection, StarKey, 0)))
            current->setChecked(true);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    ok_->setObjectName(QStringLiteral("Button1"));
    ok_->setDefault(true);
    auto* v = new QVBoxLayout(this);
    v->addWidget(group);
    v->addLayout(buttons);
    // The size is fixed to the laid-out hint, so the dialog cannot be resized.
    setFixedSize(sizeHint());

    connect(ok_, &QPushButton::clicked, this, [this] {
        // Without any checked button the value is 0, the same as "neither".
        const int star = entry_->isChecked() ? 1 : query_->isChecked() ? 2 : 0;
        try {
            ConfigFile(iniPath_).writeInteger(FormSection, StarKey, star);
        } catch (const Error& e) {
            // After a failed write the dialog stays open, so the user may try again or close it.
            Messenger::current().error(e.message(), QStringLiteral("错误   "));
            return;
        }
        accept();
    });
}

QRadioButton* TStarForm::option(int star) const
{
    switch (star) {
    case 1:
        return entry_;
    case 2:
        return query_;
    case 0:
        return none_;
    }
    // Any other number, such as a stored 3, gets no button, so nothing is shown checked.
    return nullptr;
}

} // namespace kesto
