/*
 * Writes a sample form template for the staff table into the program folder and assigns it in that
 * folder's settings. A helper turns a QRect into an element's left, top, right and bottom. The
 * card gets a centred title, a right-aligned label and an edit box for each of eight fields
 * stacked downward, a photo picture on the right, and a résumé memo filling the space below the
 * fields.
 */
#include "runtime/forms/DemoScreen.h"

#include "core/config/Folders.h"
#include "formdesigner/template/FormAssignment.h"
#include "formdesigner/template/FormTemplateFile.h"

namespace kesto {
namespace {

using form::ElementKind;
using form::FormElement;

FormElement element(ElementKind kind, const QString& name, QRect r)
{
    FormElement e;
    e.kind = kind;
    e.name = name;
    e.left = r.left();
    e.top = r.top();
    // right and bottom are left plus width and top plus height, one past QRect::right() and
    // QRect::bottom().
    e.right = r.left() + r.width();
    e.bottom = r.top() + r.height();
    return e;
}

} // namespace

void addDemoScreen(const QString& programFolder)
{
    const QString table = QStringLiteral("员工");
    form::FormTemplate t;
    t.tableName = table;
    t.width = 620;
    t.height = 430;
    t.color = WinColor{0xF5E8D8}; // a light blue-grey card

    FormElement title = element(ElementKind::Label, QStringLiteral("标题"), QRect(20, 14, 580, 30));
    title.text = QStringLiteral("员 工 档 案 卡");
    title.fontName = QStringLiteral("黑体");
    title.fontSize = 18;
    title.bold = true;
    title.alignment = 1;
    title.fontColor = WinColor{0x800000};
    t.list(ElementKind::Label).append(title);

    const char* const fields[] = {"工号", "姓名", "性别", "部门", "出生日期", "入职时间", "上班时间", "工资"};
    // Rows start at 62 and step 32 pixels, so after the eight fields top is 62 + 8 × 32 = 318.
    int top = 62;
    for (const char* f : fields) {
        const QString name = QString::fromUtf8(f);
        // The label sits 4 pixels lower than its 22-pixel box and ends at x 110, 5 pixels short of
        // the box at 115.
        FormElement l = element(ElementKind::Label, QStringLiteral("标签") + name, QRect(30, top + 4, 80, 18));
        l.text = name + QStringLiteral("：");
        l.alignment = 2;
        t.list(ElementKind::Label).append(l);
        FormElement e = element(ElementKind::Edit, QStringLiteral("编辑框") + name, QRect(115, top, 220, 22));
        e.fieldName = name;
        e.tableName = table;
        e.text = name;
        t.list(ElementKind::Edit).append(e);
        top += 32;
    }
    FormElement photoLabel = element(ElementKind::Label, QStringLiteral("标签照片"), QRect(380, 62, 200, 18));
    photoLabel.text = QStringLiteral("照片（双击放大）");
    photoLabel.alignment = 1;
    t.list(ElementKind::Label).append(photoLabel);
    FormElement photo = element(ElementKind::Image, QStringLiteral("图象照片"), QRect(400, 84, 160, 190));
    photo.fieldName = QStringLiteral("照片");
    photo.tableName = table;
    t.list(ElementKind::Image).append(photo);

    FormElement resumeLabel = element(ElementKind::Label, QStringLiteral("标签简历"), QRect(30, top + 4, 80, 18));
    resumeLabel.text = QStringLiteral("简历：");
    resumeLabel.alignment = 2;
    t.list(ElementKind::Label).append(resumeLabel);
    // The memo starts at the row after the fields, top 318, and ends at 400, so it is 82 pixels
    // high.
    FormElement resume = element(ElementKind::Memo, QStringLiteral("备注框简历"), QRect(115, top, 470, 400 - top));
    resume.fieldName = QStringLiteral("简历");
    resume.tableName = table;
    t.list(ElementKind::Memo).append(resume);

    form::writeFormTemplate(t, Folders::withSeparator(programFolder) + table + QStringLiteral(".frm"));
    // A new demo keeps its data in its own folder.
    ConfigFile ini(Folders::withSeparator(programFolder) + QString::fromLatin1(Folders::IniName));
    // The pair turns on the assignment for the single-table view and leaves the master-detail view
    // off.
    form::writeAssignment(ini, table, {true, false});
}

} // namespace kesto
