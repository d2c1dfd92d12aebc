/*
 * Converts between UserRights and a ten-tick array in dialog order, and maps tick patterns to and
 * from the fixed presets. slotOf ties each position to a field, so ticksOf and withTicks mirror
 * each other. presetOf compares a pattern with each preset. withDependencies clears rights whose
 * prerequisite is unticked.
 */
#include "core/auth/UserPresets.h"

namespace kesto {
namespace {

// The array order must equal RightPosition and rightCaptions; position must lie in 0 to 9.
bool* slotOf(UserRights& r, int position)
{
    bool* fields[] = {&r.input, &r.query, &r.load, &r.derive, &r.stat,
                     &r.print, &r.copy, &r.ret, &r.form, &r.type};
    return fields[position];
}

RightTicks ticksAt(std::initializer_list<int> positions)
{
    RightTicks t{};
    for (int p : positions)
        t[size_t(p)] = true;
    return t;
}

} // namespace

QStringList rightCaptions()
{
    return {QStringLiteral("录入"), QStringLiteral("查询"), QStringLiteral("导入"), QStringLiteral("导出"),
            QStringLiteral("统计"), QStringLiteral("打印"), QStringLiteral("备份"), QStringLiteral("恢复"),
            QStringLiteral("界面调整"), QStringLiteral("系统设置")};
}

RightTicks ticksOf(const UserRights& rights)
{
    // Copied because slotOf needs a non-const reference.
    UserRights r = rights;
    RightTicks t{};
    for (int i = 0; i < 10; ++i)
        t[size_t(i)] = *slotOf(r, i);
    return t;
}

UserRights withTicks(UserRights rights, const RightTicks& ticks)
{
    for (int i = 0; i < 10; ++i)
        *slotOf(rights, i) = ticks[size_t(i)];
    return rights;
}

QStringList presetCaptions()
{
    return {QStringLiteral("超级用户"), QStringLiteral("一级用户"), QStringLiteral("二级用户"),
            QStringLiteral("三级用户"), QStringLiteral("自定义用户")};
}

RightTicks presetTicks(UserPreset preset)
{
    switch (preset) {
    case UserPreset::Super:
        return ticksAt({RInput, RQuery, RLoad, RDerive, RStat, RPrint, RCopy, RReturn, RForm, RType});
    case UserPreset::First:
        return ticksAt({RInput, RQuery, RLoad, RDerive, RStat, RPrint, RCopy, RReturn, RForm});
    case UserPreset::Second:
        return ticksAt({RQuery, RDerive, RStat, RPrint, RForm});
    case UserPreset::Third:
        return ticksAt({RQuery, RForm});
    case UserPreset::Custom:
        break;
    }
    // Custom falls through to all false.
    return {};
}

UserPreset presetOf(const RightTicks& ticks)
{
    // Equality is exact: Third's pattern plus one extra tick gives Custom, and all-false ticks
    // reach the Custom fallback.
    for (UserPreset p : {UserPreset::Super, UserPreset::First, UserPreset::Second, UserPreset::Third})
        if (presetTicks(p) == ticks)
            return p;
    return UserPreset::Custom;
}

RightTicks withDependencies(RightTicks ticks)
{
    // For example, input off with load on clears load. Query off clears derive, stat and print.
    // Other ticks are untouched.
    if (!ticks[RInput])
        ticks[RLoad] = false;
    if (!ticks[RQuery])
        ticks[RDerive] = ticks[RStat] = ticks[RPrint] = false;
    return ticks;
}

} // namespace kesto
