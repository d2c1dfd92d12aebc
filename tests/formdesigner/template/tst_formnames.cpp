/*
 * Tests the naming rules for form elements and the storing of a table's form assignment in a
 * config file. elementNameProblem refuses names that could not be stored. newElementName picks a
 * name that is unique within one kind's list, falling back to a time stamp when the numbered name
 * is taken. writeAssignment and assignedForm keep the single form under the table's name and the
 * detail form under that name plus "m", in section "Form".
 */
#include "core/config/ConfigFile.h"
#include "formdesigner/template/FormAssignment.h"
#include "formdesigner/template/FormNames.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kesto;
using namespace kesto::form;

namespace {

QString u(const char* text)
{
    return QString::fromUtf8(text);
}

// Only the kind and name are set, which is all the name clash checks look at.
FormElement named(ElementKind kind, const QString& name)
{
    FormElement e;
    e.kind = kind;
    e.name = name;
    return e;
}

} // namespace

TEST(FormNames, NamesThatCannotBeStoredAreRefused)
{
    const struct {
        const char* name;
        bool ok;
    } cases[] = {{"编辑框1", true}, {"a.b>c", true}, {"", false},     {"  ", false},   {"a]b", false},
                 {"a=b", false},    {"a\nb", false}, {"a\rb", false}, {";a", false},   {"[a", false},
                 {" a", false}};
    // The empty name, a name of spaces, a "]", an "=", a line break, or a leading ";", "[" or
    // space is refused, while "." and ">" pass.
    for (const auto& c : cases)
        EXPECT_EQ(elementNameProblem(u(c.name)).isEmpty(), c.ok) << c.name;
}

TEST(FormNames, NewNamesAreUniqueWithinTheirKind)
{
    FormTemplate t;
    const QDateTime now(QDate(2026, 3, 4), QTime(5, 6, 7));
    // With an empty list, the name is the kind's word followed by the count passed in.
    EXPECT_EQ(newElementName(t, ElementKind::Edit, 1, now), u("编辑框1"));
    // The label has the same name as the edit box, but clashes are only checked within one kind's
    // list.
    t.list(ElementKind::Label).append(named(ElementKind::Label, u("编辑框1"))); // another kind: no clash
    EXPECT_EQ(newElementName(t, ElementKind::Edit, 1, now), u("编辑框1"));

    // Pasting twice into a list that holds the name: the time stamp, then the next second.
    t.list(ElementKind::Edit).append(named(ElementKind::Edit, u("编辑框2")));
    // Count 2 would give a name already in the list, so the name falls back to now's month, day,
    // hour, minute and second, two digits each.
    const QString first = newElementName(t, ElementKind::Edit, 2, now);
    EXPECT_EQ(first, u("编辑框0304050607"));
    t.list(ElementKind::Edit).append(named(ElementKind::Edit, first));
    t.list(ElementKind::Edit).append(named(ElementKind::Edit, u("编辑框3")));
    t.list(ElementKind::Edit).append(named(ElementKind::Edit, u("编辑框4")));
    // The stamp is taken, so the next second is used. Names 3 and 4 are taken as well and the
    // result is still a stamp, so a taken count does not lead to trying higher counts.
    EXPECT_EQ(newElementName(t, ElementKind::Edit, 2, now), u("编辑框0304050608"));
    // Letter case does not make a name new: the sections would still be one.
    t.list(ElementKind::Image).append(named(ElementKind::Image, u("图象1")));
    EXPECT_NE(newElementName(t, ElementKind::Image, 1, now), u("图象1"));
    EXPECT_EQ(placeNameWord(ElementKind::Memo), u("备注框"));
}

TEST(FormAssignment, TheFourModeCases)
{
    const struct {
        bool single, detail;
        const char *t, *tm, *formName;
    } cases[] = {
        {true, false, "员工", "", "员工"},
        {false, true, "", "员工m", "员工m"},
        {true, true, "员工", "员工", "员工"},
        {false, false, "", "", ""},
    };
    // All cases write to the same file, so each write must also clear any key that the case before
    // it set.
    QTemporaryDir dir;
    ConfigFile ini(dir.filePath(u("sys.ini")));
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.single << c.detail);
        // The returned form name is the table's name whenever single is set, the detail name when
        // only detail is set, and empty otherwise.
        EXPECT_EQ(writeAssignment(ini, u("员工"), {c.single, c.detail}), u(c.formName));
        EXPECT_EQ(ini.readString(u("Form"), u("员工")), u(c.t));
        EXPECT_EQ(ini.readString(u("Form"), u("员工m")), u(c.tm));
        // The bool chooses the detail key; a key that is absent reads as empty.
        EXPECT_EQ(assignedForm(ini, u("员工"), false), u(c.t));
        EXPECT_EQ(assignedForm(ini, u("员工"), true), u(c.tm));
    }
}
