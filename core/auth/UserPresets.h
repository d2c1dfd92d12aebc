#pragma once

#include "core/auth/UserRights.h"

#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace kesto {

// The ten function rights as the user dialog lists them: "录入", "查询", "导入", "导出",
// "统计", "打印", "备份", "恢复", "界面调整", "系统设置" (the order of the columns FInput ..
// FType in the users table).
using RightTicks = std::array<bool, 10>;
enum RightPosition { RInput, RQuery, RLoad, RDerive, RStat, RPrint, RCopy, RReturn, RForm, RType };

QStringList rightCaptions();
RightTicks ticksOf(const UserRights& rights);
// The ten ticks into `rights`; its `sys` flag is kept.
UserRights withTicks(UserRights rights, const RightTicks& ticks);

// The user types of the dialog, in its order.
enum class UserPreset { Super, First, Second, Third, Custom };
QStringList presetCaptions();
// The rights a preset ticks; "自定义用户" ticks none.
RightTicks presetTicks(UserPreset preset);
// The preset whose rights equal the ticks exactly, else "自定义用户".
UserPreset presetOf(const RightTicks& ticks);

// The rights list keeps its dependencies: import needs entry; export, statistics and
// printing need query.
RightTicks withDependencies(RightTicks ticks);

} // namespace kesto
