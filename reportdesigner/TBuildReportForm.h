#pragma once

#include "reportdesigner/DesignGeometry.h"
#include "reportdesigner/PropertySheet.h"
#include "reportdesigner/template/ReportTemplate.h"

#include <QDialog>
#include <QHash>
#include <functional>
#include <memory>
#include <optional>

class QScrollArea;
class QMenuBar;
class QToolBar;
class QAction;

namespace kesto {
class Database;
}

namespace kesto::report {

class TRulerPanel;
class TPropertyPanel;

// "报表设计器": the page as a stack of band strips on rulers, the eleven drawing tools, the
// floating property panel and the file and band commands. The template itself lives in
// ReportTemplate; this window gathers the mouse and the menus and shows the result.
class TBuildReportForm : public QDialog {
    Q_OBJECT
public:
    // `db` is the designer's own connection (may be null: the window runs without data).
    explicit TBuildReportForm(Database* db, QWidget* parent = nullptr);
    ~TBuildReportForm() override;

    const ReportTemplate& templ() const { return t_; }
    ReportTemplate& templ() { return t_; }
    const QString& filePath() const { return path_; }
    int currentBand() const { return currentBand_; }
    int selectedElement() const { return selected_; }
    bool templateOpen() const { return templateOpen_; }
    // Band ids from the top strip down.
    QList<int> stripOrder() const;
    TRulerPanel* ruler() const { return ruler_; }
    TPropertyPanel* propertyPanel() const { return panel_; }
    PropertySheet& sheet() { return sheet_; }
    QAction* action(const QString& menuPath) const; // "文件/保存", "tool/字段框"

    // Seams for tests: the clock behind element names, the file and table dialogs.
    void setClock(Clock clock) { clock_ = std::move(clock); }
    using FileChooser = std::function<QString(bool save)>; // empty: cancelled
    void setFileChooser(FileChooser chooser) { chooseFile_ = std::move(chooser); }
    using TableChooser = std::function<std::pair<QString, QString>()>; // system, table
    void setTableChooser(TableChooser chooser) { chooseTable_ = std::move(chooser); }

    // File commands.
    void newReport();
    void openTemplate();
    bool openTemplateFile(const QString& path);
    void save();
    void saveAs();
    // Band commands.
    void addGroupHeader();
    void addGroupFooter();
    void addDetailTable();
    void showPageSettings();
    void showBandSettings(int bandId);
    // Tools and the clipboard.
    void armTool(ElementKind kind);
    void copySelected();
    void cutSelected();
    void armPaste();
    void deleteSelected();

    // The surface's mouse work.
    void pickBand(int bandId, bool byCaption);
    // The element of `bandId` under `p` and its handle, or -1.
    int elementAt(int bandId, QPoint p, Handle* handle) const;
    void selectElement(int index);
    void showBandProperties(int bandId);
    // Moves or resizes the selected element (unless locked); returns its box.
    QRect dragSelected(Handle h, QPoint delta, QPoint mouse);
    void releaseInBand(int bandId, QPoint p);
    void resizeBand(int bandId, int delta);

    // Property panel work.
    void showSubject(const Subject& s);
    const Subject& subject() const { return subject_; }
    void applyRow(const QString& row, const QString& value);
    void applyFont(const TemplateFont& font);
    void applyColor(const QString& row, int winColor);
    void bindField(const QString& field);
    QStringList fieldsOf(const QString& table);
    // Whether the logged-on user may read `table` (tables of their permitted systems).
    bool tableAllowed(const QString& table);
    QStringList masterFields() { return fieldsOf(t_.tableName); }

Q_SIGNALS:
    void subjectShown();

private:
    void buildMenus();
    void afterLayoutChange();
    void afterElementChange();
    void setCaptionText(const QString& tail);
    bool chooseMasterTable();
    bool writeTo(const QString& path);
    QString askFile(bool save);
    void place(ReportElement& e);

    Database* db_;
    ReportTemplate t_;
    PropertySheet sheet_;
    Subject subject_;
    QString path_;
    int currentBand_ = 0;
    int selected_ = -1;
    std::optional<ElementKind> tool_;
    bool pasteArmed_ = false;
    std::optional<ReportElement> clipboard_;
    bool templateOpen_ = false;
    Clock clock_;
    FileChooser chooseFile_;
    TableChooser chooseTable_;
    QHash<QString, QStringList> fieldCache_;

    QMenuBar* menuBar_ = nullptr;
    QToolBar* toolBar_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    TRulerPanel* ruler_ = nullptr;
    TPropertyPanel* panel_ = nullptr;
    QHash<QString, QAction*> actions_;
};

} // namespace kesto::report
