#include "runtime/shell/TMainForm.h"

#include "core/config/Folders.h"
#include "core/config/FormSettings.h"

#include <QScreen>
#include <QStatusBar>

namespace kesto {

TMainForm::TMainForm(Database& db, QWidget* parent)
    : QMainWindow(parent)
    , db_(db)
{
    setWindowTitle(defaultCaption());
    setCentralWidget(new QWidget(this));
    statusBar();
    placeOnScreen();

    const DataSettings settings = DataSettings::read(Folders::dataIni());
    setWindowTitle(settings.sysName);
}

// 799 x 572, centred with room for a task bar of 26 pixels below.
void TMainForm::placeOnScreen()
{
    constexpr int W = 799, H = 572;
    resize(W, H);
    if (const QScreen* screen = this->screen()) {
        const QRect s = screen->geometry();
        move(s.left() + (s.width() - W) / 2, s.top() + (s.height() - H - 26) / 2);
    }
}

} // namespace kesto
