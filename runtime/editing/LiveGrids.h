#pragma once

#include <QObject>
#include <QSet>
#include <QStringList>
#include <QTimer>
#include <memory>

namespace kesto {

class ChangeWatch;
class GridCellEditing;
class LevelGrid;
class RecordEditor;
class RelationView;
class TMainForm;

// Other users' changes shown in the open view: the main grid and the related levels
// follow the rows that other connections commit, without a user action. A grid not in
// edit reads its rows again in place (no reset, so no flicker and the scroll position
// stays), its current record kept by key; when another user deleted the current record
// its neighbour becomes current and the window says so. A grid whose record is being
// typed is not read: the typing stays, the window says that the data changed, and the
// rows are read once the edit ends. Changes heard in a burst are read once; nothing is
// read while a transaction of ours is open or a modal window is up.
//
// Made by MainFormEditing; it watches the tables of each view the window opens and, on
// the server kind, adds the tables' change notices where they are missing and the user
// may add them.
class LiveGrids : public QObject {
    Q_OBJECT
public:
    LiveGrids(TMainForm& form, RecordEditor& editor, RelationView& relations, GridCellEditing* cells);
    ~LiveGrids() override;

    ChangeWatch* watch() const { return watch_.get(); }
    // The notices.
    static QString changedWhileTyping(const QString& table);
    // `orChanged`: the table's keys move when a row is updated, so the record may as
    // well have been changed.
    static QString currentGone(const QString& table, bool orChanged);
    // How long a burst of changes is gathered before the grids read them.
    static constexpr int SettleMs = 100;

private:
    void watchOpenTables();
    void heard(const QString& table);
    void readChanges();
    // Each returns false when the grid was being typed into (read later).
    bool readMain();
    bool readLevel(LevelGrid* grid, const QVariant& key, const QString& condition);
    bool typingMain() const;
    void editEnded();

    TMainForm& form_;
    RecordEditor& editor_;
    RelationView& relations_;
    GridCellEditing* cells_;
    std::unique_ptr<ChangeWatch> watch_;
    QSet<QString> changed_;   // tables heard of and not read yet
    bool anyChanged_ = false; // a change the backend could not place
    QSet<QString> deferred_;  // tables whose grid was typed into when they changed
    QSet<QString> ensured_;   // tables whose change notices were checked
    QTimer settle_;
    bool reading_ = false;
};

} // namespace kesto
