/*
 * Lets the user pick one of five queries this time. The radio buttons are created in a fixed
 * order, and their 1-based position is the way. OK stores the position of the checked button and
 * cancel stores 0; both then close the dialog, and way() reads the stored value afterwards. option
 * gives the button for a way.
 */
#include "runtime/shell/TWayForm.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kesto {

TWayForm::TWayForm(QWidget* parent)
    : QDialog(parent)
    , ok_(new QPushButton(QStringLiteral("确定"), this))
    , cancel_(new QPushButton(QStringLiteral("取消"), this))
{
    setWindowTitle(QStringLiteral("选择查询方式"));
    auto* group = new QGroupBox(QStringLiteral("查询方式"), this);
    auto* g = new QVBoxLayout(group);
    for (const char* text : {"单项查询", "范围查询", "一般查询", "高级查询", "全部记录"}) {
        auto* b = new QRadioButton(QString::fromUtf8(text), group);
        g->addWidget(b);
        options_.append(b);
    }
    // The first button starts checked, so OK gives at least way 1 unless the buttons are changed
    // in code.
    options_.first()->setChecked(true);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    ok_->setDefault(true);

    auto* v = new QVBoxLayout(this);
    v->addWidget(group);
    v->addLayout(buttons);
    setFixedSize(sizeHint());

    connect(ok_, &QPushButton::clicked, this, [this] {
        way_ = 0;
        // With no button checked the loop leaves 0. Otherwise way_ is the 1-based position of the
        // checked button.
        for (int i = 0; i < options_.size(); ++i)
            if (options_[i]->isChecked())
                way_ = i + 1;
        accept();
    });
    connect(cancel_, &QPushButton::clicked, this, [this] {
        way_ = 0;
        reject();
    });
}

QRadioButton* TWayForm::option(int way) const
{
    // QList::value gives nullptr outside the list, for example option(0) or option(6).
    return options_.value(way - 1);
}

} // namespace kesto
