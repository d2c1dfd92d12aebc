#pragma once

#include <QDialog>

namespace kesto {

// "关于...": the platform's title, its version and "关闭".
class DevraAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit DevraAboutBox(const QString& title, QWidget* parent = nullptr);
};

} // namespace kesto
