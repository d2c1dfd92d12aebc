/*
 * Lays out the about box: the given title in a bold 16-point copy of the platform window font,
 * then the version line, then a centred close button that accepts the dialog.
 */
#include "devplatform/DevraAboutBox.h"

#include "devplatform/PlatformFont.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kesto {

DevraAboutBox::DevraAboutBox(const QString& title, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("关于..."));
    PlatformFont::apply(this);
    auto* heading = new QLabel(title, this);
    QFont big = PlatformFont::windowFont();
    big.setPointSize(16);
    big.setBold(true);
    heading->setFont(big);
    heading->setAlignment(Qt::AlignCenter);
    // KESTO_VERSION must expand to a string literal defined at build time, because QStringLiteral
    // wraps it.
    auto* version = new QLabel(QStringLiteral("版本 %1").arg(QStringLiteral(KESTO_VERSION)), this);
    version->setAlignment(Qt::AlignCenter);
    auto* close = new QPushButton(QStringLiteral("关闭"), this);
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(12);
    layout->addWidget(heading);
    layout->addWidget(version);
    layout->addLayout(buttons);
}

} // namespace kesto
