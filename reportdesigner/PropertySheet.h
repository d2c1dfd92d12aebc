#pragma once

#include "reportdesigner/template/ReportTemplate.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>

namespace kesto::report {

// What the property panel shows: the page (code 0), a fixed band (80 + band id), a
// variable band (41, 71, 91, 51, 61 with its position in its list) or an element (its
// kind code with its index in the template's element list).
struct Subject {
    int code = 0;
    int index = 0;
    bool operator==(const Subject&) const = default;
    static Subject page() { return {0, 0}; }
    static Subject ofBand(const ReportTemplate& t, int bandId);
    static Subject ofElement(const ReportTemplate& t, int elementIndex);
    bool isElement() const { return code >= 1 && code <= ElementKindCount; }
    bool isBand() const { return code > ElementKindCount; }
};

enum class RowEditor { Text, Pick, Font, Color, Picture, ReadOnly };

struct PropertyRow {
    QString name;
    QString value;
    RowEditor editor = RowEditor::Text;
    QStringList words; // the pick list
};

// What applying one row did, for the window to follow up.
struct ApplyResult {
    bool changed = false;       // redraw the band
    bool layoutChanged = false; // bands came or went: rebuild the strips
    QString refusal;            // shown with the caption "警告   "; the row goes back
    QString fieldTable;         // a detail table was chosen: show its fields
};

// The rows of each subject and what a changed row does to the template. No widgets:
// the panel shows rows and hands back the text typed or picked.
class PropertySheet {
public:
    using FieldSource = std::function<QStringList(const QString& table)>;

    explicit PropertySheet(ReportTemplate& t) : t_(t) {}
    void setFieldSource(FieldSource source) { fields_ = std::move(source); }
    // Which tables a band or an element may name (the user's permitted ones); without a
    // filter every name is taken.
    using TableFilter = std::function<bool(const QString& table)>;
    void setTableFilter(TableFilter filter) { tableAllowed_ = std::move(filter); }

    QList<PropertyRow> rows(const Subject& s) const;
    ApplyResult apply(const Subject& s, const QString& row, const QString& value);

    // Font and colours come from dialogs: the panel passes what was chosen.
    ApplyResult applyFont(const Subject& s, const TemplateFont& font);
    ApplyResult applyColor(const Subject& s, const QString& row, int winColor);

    static QString fontText(const QString& name, int size);
    static const QStringList& yesNo();

private:
    ReportBand* band(const Subject& s) const;
    ReportElement* element(const Subject& s) const;
    QList<PropertyRow> pageRows() const;
    QList<PropertyRow> bandRows(const Subject& s) const;
    QList<PropertyRow> elementRows(const Subject& s) const;
    ApplyResult applyPage(const QString& row, const QString& value);
    ApplyResult applyBand(const Subject& s, const QString& row, const QString& value);
    ApplyResult applyElement(const Subject& s, const QString& row, const QString& value);
    void alignTops(int bandId, ElementKind kind);

    ReportTemplate& t_;
    FieldSource fields_;
    TableFilter tableAllowed_;
    bool refusedTable(const QString& value) const;
    // Designer-only settings that the file does not keep.
    std::array<bool, 4> pageFrames_{};
    struct TopAlignment {
        bool on = false;
        int top = 0;
    };
    QHash<int, TopAlignment> topAlignment_; // by band id
};

} // namespace kesto::report
