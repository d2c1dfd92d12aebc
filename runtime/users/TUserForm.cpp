/*
 * Runs the user-rights dialog as a browser over the rows read from UserStore, with current_
 * indexing rows_ and two modes. Browsing locks the boxes and shows the current row, with the
 * password always blank; add and modify unlock them and set editing_, and adding_ tells post
 * whether to insert or update. post checks the entry with checkUserEntry, writes it, synchronizes
 * the database-server grants and reloads on the written row, which ends editing. The ten right
 * ticks follow the chosen preset while editing and are kept closed under withDependencies on every
 * change. Closing is refused while no stored user is an administrator.
 */
#include "runtime/users/TUserForm.h"

#include "controls/Messenger.h"
#include "core/Error.h"
#include "core/auth/UserEntry.h"
#include "core/auth/UserStore.h"
#include "core/config/Folders.h"
#include "core/workspace/ServerGrants.h"
#include "runtime/users/TSysQxForm.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace kesto {
TUserForm::TUserForm(Database& db, QStringList systems, QWidget* parent)
    : QDialog(parent)
    , db_(db)
    , systems_(std::move(systems))
{
    setObjectName(QStringLiteral("UserForm"));
    setWindowTitle(QStringLiteral("用户权限管理"));
    build();
    // The first read of users runs under guarded like every other database command here; order 0
    // matches no row in the usual case, so the first user becomes current.
    guarded([this] { reload(0); });
}

void TUserForm::build()
{
    name_ = new QLineEdit(this);
    name_->setObjectName(QStringLiteral("UserName"));
    name_->setMaxLength(255);
    password_ = new QLineEdit(this);
    password_->setObjectName(QStringLiteral("UserPassword"));
    password_->setEchoMode(QLineEdit::Password);
    password_->setMaxLength(255);
    auto* boxes = new QFormLayout;
    boxes->addRow(QStringLiteral("用户名称："), name_);
    boxes->addRow(QStringLiteral("用户密码："), password_);

    auto* types = new QGroupBox(QStringLiteral("用户类型："), this);
    auto* tl = new QVBoxLayout(types);
    const QStringList captions = presetCaptions();
    for (int i = 0; i < captions.size(); ++i) {
        auto* b = new QRadioButton(captions[i], types);
        // One button stays chosen because setPreset checks only the button of the given index:
        // clicking the chosen button unticks it, then choosePreset ticks it again.
        b->setAutoExclusive(false); // a new user starts with none chosen
        tl->addWidget(b);
        presets_.append(b);
        // Button i stands for UserPreset(i), so presetCaptions must list the captions in the
        // enum's order.
        connect(b, &QRadioButton::clicked, this, [this, i] { choosePreset(UserPreset(i)); });
    }
    tl->addStretch();

    auto* rightsBox = new QGroupBox(QStringLiteral("功能权限"), this);
    auto* rl = new QVBoxLayout(rightsBox);
    rights_ = new QListWidget(rightsBox);
    rights_->setObjectName(QStringLiteral("RightsList"));
    // ticks and setTicks read and write items 0 to 9, so rightCaptions must give at least ten
    // captions.
    for (const QString& c : rightCaptions()) {
        auto* item = new QListWidgetItem(c, rights_);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    rl->addWidget(rights_);
    // A tick by the user fires itemChanged; setTicks blocks the list's signals, so rewriting the
    // ticks with their dependencies does not fire it again.
    connect(rights_, &QListWidget::itemChanged, this, [this](QListWidgetItem*) { setTicks(withDependencies(ticks())); });

    auto* groups = new QHBoxLayout;
    groups->addWidget(types);
    groups->addWidget(rightsBox, 1);

    // The record navigator: first, previous, next, last.
    auto* nav = new QHBoxLayout;
    nav->setSpacing(0);
    const QStyle::StandardPixmap icons[] = {QStyle::SP_MediaSkipBackward, QStyle::SP_MediaSeekBackward,
                                            QStyle::SP_MediaSeekForward, QStyle::SP_MediaSkipForward};
    const char* tips[] = {"第一个", "上一个", "下一个", "最后一个"};
    // The moves follow the order of the icons and tips, so button i calls moves[i].
    void (TUserForm::*moves[])() = {&TUserForm::moveFirst, &TUserForm::movePrior, &TUserForm::moveNext,
                                    &TUserForm::moveLast};
    for (int i = 0; i < 4; ++i) {
        auto* b = new QToolButton(this);
        b->setIcon(style()->standardIcon(icons[i]));
        b->setToolTip(QString::fromUtf8(tips[i]));
        nav->addWidget(b);
        navigator_.append(b);
        connect(b, &QToolButton::clicked, this, [this, m = moves[i]] { (this->*m)(); });
    }
    nav->addStretch();

    auto* buttons = new QGridLayout;
    const char* captionsOfButtons[] = {"查找", "添加", "修改", "删除", "写入", "系统权限", "关闭"};
    for (int i = 0; i < 7; ++i) {
        auto* b = new QPushButton(QString::fromUtf8(captionsOfButtons[i]), this);
        b->setAutoDefault(false);
        // Four buttons a row: 查找, 添加, 修改, 删除 on the first, 写入, 系统权限, 关闭 on the second.
        buttons->addWidget(b, i / 4, i % 4);
        buttons_.append(b);
    }
    // Buttons are found by caption, so a caption changed above must be changed here too, or button
    // returns nullptr.
    connect(button(QStringLiteral("查找")), &QPushButton::clicked, this, &TUserForm::find);
    connect(button(QStringLiteral("添加")), &QPushButton::clicked, this, &TUserForm::add);
    connect(button(QStringLiteral("修改")), &QPushButton::clicked, this, &TUserForm::modify);
    connect(button(QStringLiteral("删除")), &QPushButton::clicked, this, &TUserForm::remove);
    connect(button(QStringLiteral("写入")), &QPushButton::clicked, this, &TUserForm::post);
    connect(button(QStringLiteral("系统权限")), &QPushButton::clicked, this, &TUserForm::openSystemRights);
    connect(button(QStringLiteral("关闭")), &QPushButton::clicked, this, &TUserForm::reject);

    auto* v = new QVBoxLayout(this);
    v->addLayout(boxes);
    v->addLayout(groups, 1);
    v->addLayout(nav);
    v->addLayout(buttons);
    resize(420, 420);
}

QPushButton* TUserForm::button(const QString& caption) const
{
    for (QPushButton* b : buttons_)
        if (b->text() == caption)
            return b;
    return nullptr;
}

void TUserForm::guarded(const std::function<void()>& command)
{
    runShowingErrors(command);
}

// Reads the users again and makes the one of ordering key `order` current (the first
// when it is gone), browsing.
void TUserForm::reload(int order)
{
    // For example with orders 1, 4, 7, order 4 makes the second row current and order 9 the first;
    // an empty table leaves current_ at -1.
    rows_ = UserStore::users(db_);
    current_ = rows_.isEmpty() ? -1 : 0;
    for (int i = 0; i < rows_.size(); ++i)
        if (rows_[i].order == order)
            current_ = i;
    editing_ = adding_ = false;
    showCurrent();
}

void TUserForm::showCurrent()
{
    editing_ = adding_ = false;
    // The stored password is never put in the box, so an empty box on 修改 means keep the stored
    // one.
    password_->clear();
    if (current_ < 0 || current_ >= rows_.size()) {
        name_->clear();
        setTicks({});
        setPreset(std::nullopt);
    } else {
        name_->setText(rows_[current_].user);
        const RightTicks t = ticksOf(rows_[current_].rights);
        setTicks(t);
        // The preset is derived from the stored ticks each time, not stored with the user.
        setPreset(presetOf(t));
    }
    lock(true);
}

void TUserForm::lock(bool locked)
{
    name_->setReadOnly(locked);
    password_->setReadOnly(locked);
    for (QRadioButton* b : presets_)
        b->setEnabled(!locked);
    rights_->setEnabled(!locked);
    // Only 写入 is locked; the navigator and other buttons stay live while editing, and a move calls
    // showCurrent, which drops the edit.
    button(QStringLiteral("写入"))->setEnabled(!locked);
}

RightTicks TUserForm::ticks() const
{
    RightTicks t{};
    for (int i = 0; i < 10; ++i)
        t[size_t(i)] = rights_->item(i)->checkState() == Qt::Checked;
    return t;
}

void TUserForm::setTicks(const RightTicks& t)
{
    const QSignalBlocker block(rights_);
    for (int i = 0; i < 10; ++i)
        rights_->item(i)->setCheckState(t[size_t(i)] ? Qt::Checked : Qt::Unchecked);
}

std::optional<UserPreset> TUserForm::chosenPreset() const
{
    for (int i = 0; i < presets_.size(); ++i)
        if (presets_[i]->isChecked())
            return UserPreset(i);
    return std::nullopt;
}

void TUserForm::setPreset(std::optional<UserPreset> p)
{
    for (int i = 0; i < presets_.size(); ++i)
        presets_[i]->setChecked(p && int(*p) == i);
}

void TUserForm::choosePreset(UserPreset preset)
{
    setPreset(preset);
    // Outside editing the ticks return to the stored row's, so a preset changes no rights until 添加
    // or 修改.
    if (editing_)
        setTicks(presetTicks(preset));
    else if (current_ >= 0)
        setTicks(ticksOf(rows_[current_].rights));
}

void TUserForm::clickRight(int position)
{
    // The toggle fires itemChanged, so dependencies are applied just as for a real click.
    if (!editing_ || position < 0 || position >= 10)
        return;
    QListWidgetItem* item = rights_->item(position);
    item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

void TUserForm::moveFirst()
{
    if (!rows_.isEmpty())
        current_ = 0;
    showCurrent();
}

void TUserForm::movePrior()
{
    if (current_ > 0)
        --current_;
    showCurrent();
}

void TUserForm::moveNext()
{
    if (current_ + 1 < rows_.size())
        ++current_;
    showCurrent();
}

void TUserForm::moveLast()
{
    current_ = int(rows_.size()) - 1;
    showCurrent();
}

void TUserForm::find()
{
    const QString name = Messenger::current().input(QStringLiteral("查找用户"), QStringLiteral("请输入用户名"), {});
    // An empty or cancelled input does nothing; names must match exactly.
    if (name.isEmpty())
        return;
    for (int i = 0; i < rows_.size(); ++i) {
        if (rows_[i].user == name) {
            current_ = i;
            showCurrent();
            return;
        }
    }
    Messenger::current().warning(QStringLiteral("没有此用户！  "), WarningCaption);
}

void TUserForm::add()
{
    name_->clear();
    password_->clear();
    // current_ is kept, so 删除 during adding, or any move, returns to the row shown before.
    setTicks({});
    setPreset(std::nullopt);
    lock(false);
    editing_ = adding_ = true;
    name_->setFocus();
}

void TUserForm::modify()
{
    if (current_ < 0)
        return;
    // showCurrent first restores the stored values and clears the password, then the boxes are
    // unlocked.
    showCurrent();
    lock(false);
    editing_ = true;
}

void TUserForm::remove()
{
    if (adding_) { // a new user not yet written is dropped
        showCurrent();
        return;
    }
    // The first user can never go: whoever set the system up keeps a way in.
    if (current_ <= 0)
        return;
    if (Messenger::current().question(QStringLiteral("确实要删除吗?  "), WarningCaption, Messenger::Buttons::OkCancel)
        != Messenger::Answer::Ok)
        return;
    guarded([this] {
        // rows_ is still the list before deletion: with orders 1, 2, 3, deleting the second
        // reloads on order 3, and deleting the last, where value(3) is empty, reloads on order 2.
        const int at = current_;
        UserStore::deleteUser(db_, rows_[at].order);
        ServerGrants::synchronize(db_, Folders::dataIni());
        reload(rows_.value(at + 1, rows_.value(at - 1)).order);
    });
}

bool TUserForm::post()
{
    if (!editing_)
        return false;
    const UserEntry entry{name_->text(), password_->text(), adding_, chosenPreset().has_value(),
                          adding_ || current_ < 0 ? 0 : rows_[current_].order};
    bool written = false;
    guarded([&] {
        // A refusal returns before anything is written, so written stays false and the edit stays
        // open.
        if (const auto refusal = checkUserEntry(db_, entry)) {
            Messenger::current().warning(refusal->text, refusal->caption);
            return;
        }
        // A new user starts from default rights; an edited user's ticks are applied over their
        // stored rights.
        const UserRights rights = withTicks(adding_ ? UserRights{} : rows_[current_].rights, ticks());
        int order = entry.order;
        // addUser gives the new row's order, so reload makes the new user current.
        if (adding_)
            order = UserStore::addUser(db_, entry.name, entry.password, rights);
        else
            UserStore::updateUser(db_, order, entry.name, entry.password, rights);
        // A user's database role, where there is one, may do what the new rights allow.
        ServerGrants::synchronize(db_, Folders::dataIni());
        reload(order);
        written = true;
    });
    return written;
}

void TUserForm::openSystemRights()
{
    // The dialog gets the systems list passed to this form's constructor.
    TSysQxForm dialog(db_, systems_, this);
    dialog.exec();
}

void TUserForm::reject()
{
    bool administrator = true;
    try {
        // The check reads stored rows, so ticking the administrator right without 写入 does not let
        // the dialog close.
        administrator = UserStore::hasAdministrator(db_);
    } catch (const Error& e) {
        // The table cannot be read: nothing the dialog could still change.
        Messenger::current().error(e.message(), QStringLiteral("错误   "));
    }
    if (!administrator) {
        Messenger::current().warning(QStringLiteral("至少应设置一个是超级用户。  "), QStringLiteral("请设置一个管理员   "));
        return;
    }
    QDialog::reject();
}

} // namespace kesto
