/*
 * Builds the progress window around one bar, which stays a busy indicator (range 0 to 0) until
 * setMaximum gives it a range. step then moves the bar, retitles the window and runs pending
 * events other than user input.
 */
#include "runtime/reports/TProgressForm.h"

#include <QCoreApplication>
#include <QProgressBar>
#include <QVBoxLayout>

namespace kesto {

TProgressForm::TProgressForm(const QString& caption, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      bar_(new QProgressBar(this))
{
    setWindowTitle(caption);
    setFont(QFont(QString::fromUtf8("宋体"), 9));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(bar_);
    bar_->setRange(0, 0);
    resize(420, 60);
}

void TProgressForm::setMaximum(int maximum)
{
    // At least 1, so a maximum of 0 or less still gives a bar that fills, not the busy indicator.
    bar_->setRange(0, std::max(1, maximum));
    bar_->setValue(0);
}

void TProgressForm::step(int value, const QString& caption)
{
    bar_->setValue(std::min(value, bar_->maximum()));
    setWindowTitle(caption);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

int TProgressForm::value() const { return bar_->value(); }
int TProgressForm::maximum() const { return bar_->maximum(); }

} // namespace kesto
