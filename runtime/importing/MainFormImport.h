#pragma once

#include "core/workspace/Commands.h"

#include <QObject>

namespace kesto {

class TMainForm;

// The "导入" commands of the main window: each writes a record being edited, opens its
// dialog over the open table and shows the new rows afterwards.
class MainFormImport : public QObject {
    Q_OBJECT
public:
    explicit MainFormImport(TMainForm& form);

private:
    void command(Cmd command);
    TMainForm& form_;
};

} // namespace kesto
