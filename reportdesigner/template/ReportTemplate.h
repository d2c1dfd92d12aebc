#pragma once

#include "reportdesigner/template/ElementKind.h"

#include <QDateTime>
#include <QList>
#include <QRect>
#include <QString>
#include <array>
#include <functional>

namespace kesto::report {

// All lengths are integer pixels at 96 dots per inch.
inline constexpr double PixelsPerMillimetre = 3.779527559055118;
inline constexpr double PixelsPerCentimetre = 37.7952755905511811;

struct TemplateFont {
    QString name = QStringLiteral("宋体");
    int size = 9;
    int color = 0; // Windows colour value 0x00BBGGRR
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool operator==(const TemplateFont&) const = default;
};

// Style: 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot, 5 none, 6 solid inside the box.
struct TemplatePen {
    int color = 0;
    int style = 0;
    int width = 1;
    bool operator==(const TemplatePen&) const = default;
};

// One element of one band. One record serves every kind; a kind uses only its own keys.
struct ReportElement {
    ElementKind kind = ElementKind::Text;
    QString name;
    int bandId = 0;
    int left = 15;
    int top = 15;
    int right = 100;
    int bottom = 60;

    // Text kinds (Text, PMemo, Label, SysData, Stat).
    TemplateFont font;
    int alignment = 0; // 0 left, 1 centre, 2 right
    QString text;      // display text; the printed text of a Label
    // Text, PMemo, Stat, Pic.
    QString tableName;
    QString fieldName;
    QString labelType = QStringLiteral("rsStandard");
    QString dataType; // SysData: dtPageNumber, dtDate, ...
    QString format;
    QString prefix;
    QString postfix;
    QString statType = QStringLiteral("stSUM");
    // Shapes.
    TemplatePen pen;
    bool vAlignment = false; // VLine: runs the full band height
    // Pic.
    QString source; // "文件" or "数据库"
    QString fileName;

    // Kept by the designer only; the file stores none of them.
    bool locked = false;
    bool spansWidth = false; // HLine: runs the full band width
    bool autoSize = false;
    int verticalAlignment = 0; // 0 top, 1 centre, 2 bottom

    QRect box() const { return QRect(QPoint(left, top), QPoint(right, bottom)); }
    void setEdges(int l, int t, int r, int b) { left = l; top = t; right = r; bottom = b; }
    bool textual() const { return kindInfo(kind).textual; }
    bool operator==(const ReportElement&) const = default;
};

enum class BandKind {
    PageHeader,
    Title,
    ColumnHeader,
    Detail,
    Summary,
    PageFooter,
    DetailTable,
    DetailHeader,
    DetailFooter,
    GroupHeader,
    GroupFooter,
};

inline constexpr int FixedBandCount = 6;
// Ids of each variable kind run from base + 1 to base + 9.
inline constexpr int MaxBandsOfKind = 9;

struct ReportBand {
    BandKind kind = BandKind::PageHeader;
    QString name; // "PageHeaderBand", "DetailTableBand1", ...
    int id = 0;
    int height = 0;
    int width = 0; // detail and variable bands; 0 = not stored
    bool leftFrame = false;
    bool rightFrame = false;
    bool topFrame = false;
    bool bottomFrame = false;
    QString fontName;
    int fontSize = 9;
    int fontColor = 0;
    TemplatePen pen;
    // Fixed bands: the flag of [Band]; variable bands: "HasNot".
    bool present = true;
    QString tableName;       // detail table, group header
    QString fieldName;       // group header: the grouping field
    int columns = 1;         // detail table
    int hInterval = 0;       // detail table
    bool hasHeader = false;  // detail table
    bool hasFooter = false;  // detail table
    int headerNo = 0;        // detail table
    int endNo = 0;           // detail table
    int tableNo = 0;         // detail header and footer: the owning table, from 0
    bool operator==(const ReportBand&) const = default;
};

struct PageSetup {
    int width = 794;
    int height = 1123;
    int leftMargin = 38;
    int rightMargin = 38;
    int topMargin = 38;
    int bottomMargin = 38;
    int columns = 1;
    int hInterval = 0;
    int backgroundColor = 0xFFFFFF;
    bool backgroundStored = false; // written back only when the file had it
    QString paper = QStringLiteral("A4"); // designer only
    int contentWidth() const { return width - leftMargin - rightMargin; }
    bool operator==(const PageSetup&) const = default;
};

// What the designer refuses when bands are added or removed.
enum class BandChange {
    Done,
    TooMany,         // a tenth band of one kind would take the next kind's ids
    HasHeader,       // a detail table with a header cannot go
    HasFooter,       // a detail table with a footer cannot go
    NotFound,
};

using Clock = std::function<QDateTime()>;

// A banded report layout: page, bands, elements. Both the designer and the renderer
// work on this one model; reading and writing live in TemplateFile.
struct ReportTemplate {
    QString sysName;
    QString tableName;
    PageSetup page;
    bool firstPageHeader = false;
    bool lastPageFooter = false;
    std::array<ReportBand, FixedBandCount> fixed; // by band id - 1
    QList<ReportBand> detailTables;
    QList<ReportBand> detailHeaders;
    QList<ReportBand> detailFooters;
    QList<ReportBand> groupHeaders;
    QList<ReportBand> groupFooters;
    // Elements of every band; the elements of one kind keep their list order here.
    QList<ReportElement> elements;
    // Files written elsewhere may set sections apart with a blank line or not; a file
    // is written back the way it was read.
    bool blankLineBetweenSections = true;

    ReportTemplate(); // a missing file: every band absent, no elements
    // The designer's starting layout: six fixed bands, all present.
    static ReportTemplate newDesign();
    bool operator==(const ReportTemplate&) const = default;

    ReportBand& fixedBand(BandKind kind) { return fixed[std::size_t(kind)]; }
    const ReportBand& fixedBand(BandKind kind) const { return fixed[std::size_t(kind)]; }
    // The band with this id, or nullptr.
    ReportBand* band(int id);
    const ReportBand* band(int id) const;
    // Width of the detail band: with two or more columns the content width is shared.
    int detailWidth() const;

    // Elements.
    QList<int> indexesOfKind(ElementKind kind) const; // into `elements`, in list order
    int countOfKind(ElementKind kind) const;
    QList<int> indexesInBand(int bandId) const;
    bool nameTaken(ElementKind kind, const QString& name) const;
    // stem + (position + 1); when taken, stem + the clock as "MMddhhmmss"; when that is
    // taken too, a counter is appended, so two elements never share a name.
    QString newElementName(ElementKind kind, const Clock& clock) const;
    // A new element of `kind` with its default box at (x, y), named as above; appended.
    ReportElement& addElement(ElementKind kind, int bandId, int x, int y, const Clock& clock);
    void removeElement(int index);
    // Every element renamed to its stem + its position in its kind's list.
    void renameElements();

    // Bands. Each returns what it did; a refusal leaves the template unchanged.
    BandChange addDetailTable();
    BandChange removeDetailTable(int index);
    BandChange addDetailHeader(int tableIndex);
    BandChange removeDetailHeader(int index);
    BandChange addDetailFooter(int tableIndex);
    BandChange removeDetailFooter(int index);
    BandChange addGroupHeader();
    BandChange addGroupFooter();
    // A fixed band on or off; off removes its elements and renames the rest.
    void setFixedBandPresent(BandKind kind, bool present);

    // Section names of the variable bands by kind and position.
    static QString variableBandName(BandKind kind, int number);

private:
    void removeElementsOfBand(int bandId);
    void moveElements(int fromId, int toId);
    void renumberDetailBands();
};

struct FixedBandInfo {
    const char* section;    // "PageHeaderBand"
    const char* heightKey;  // "PageHeaderH"
    const char* flagKey;    // "HasPageHeader"
    const char* caption;    // UTF-8, the strip caption
    const char* title;      // UTF-8, the band's name in the property panel
    int initialStripHeight; // designer's starting strip height
};
const FixedBandInfo& fixedBandInfo(BandKind kind);

// The strip caption of any band.
QString bandCaption(const ReportBand& band);
// Ids of variable bands: base + position (from 1).
int bandIdBase(BandKind kind);

// The file's word for a designer's line style 0..6 and back.
QString penStyleWord(int style);

} // namespace kesto::report
