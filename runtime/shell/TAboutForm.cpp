#include "runtime/shell/TAboutForm.h"

#include "controls/TColorPanel.h"

#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

namespace kesto {

TAboutForm::TAboutForm(const QString& title, DbKind kind, Opener opener, QWidget* parent)
    : QDialog(parent)
    , opener_(std::move(opener))
{
    setObjectName(QStringLiteral("AboutForm"));
    setWindowTitle(QStringLiteral("关于..."));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(364, 213);

    auto* header = new TColorPanel(this);
    header->setObjectName(QStringLiteral("ColorPanel1"));
    header->setGeometry(0, 0, 364, 57);
    header->setStartColor(Qt::white);
    header->setEndColor(QColor(0xA6, 0xCA, 0xF0)); // sky blue
    header->setOrientation(TColorPanel::Orientation::Landscape);
    header->setBorderColor(Qt::black);

    title_ = new QLabel(title, header);
    title_->setObjectName(QStringLiteral("TitleLabel"));
    // insertSubstitutions is application-wide: wherever "幼圆" is missing, Qt tries the listed faces
    // in order.
    QFont::insertSubstitutions(QStringLiteral("幼圆"), {QStringLiteral("Noto Sans CJK SC"), QStringLiteral("AR PL UKai CN")});
    QFont titleFont(QStringLiteral("幼圆"));
    titleFont.setPixelSize(20);
    titleFont.setBold(true);
    title_->setFont(titleFont);
    title_->setAlignment(Qt::AlignCenter);
    // Keeps the header's gradient visible behind the title.
    title_->setAttribute(Qt::WA_TranslucentBackground);
    QPalette p = title_->palette();
    p.setColor(QPalette::WindowText, QColor(0, 0, 128)); // navy
    title_->setPalette(p);
    title_->setGeometry(2, 2, 360, 53);

    const QString texts[5] = {
        versionLine(kind),
        QStringLiteral("网址：") + webSite().host(),
        QStringLiteral("技术支持：") + supportMail().path(),
        QStringLiteral("星岚软件工作室 出品"),
        QStringLiteral("本软件受著作权法保护"),
    };
    for (int i = 0; i < 5; ++i) {
        lines_[i] = new QLabel(texts[i], this);
        lines_[i]->setGeometry(20, 68 + 20 * i, 330, 18);
    }
    for (QLabel* link : {lines_[1], lines_[2]}) {
        link->setCursor(Qt::PointingHandCursor);
        link->installEventFilter(this);
    }
    lines_[4]->setToolTip(QStringLiteral("未经许可，不得复制或传播本软件的全部或部分"));

    auto* rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    rule->setGeometry(0, 168, 364, 2);

    auto* close = new QPushButton(QStringLiteral("关闭"), this);
    close->setGeometry(255, 186, 75, 25);
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    // This uses the whole screen geometry. For example, on a 1920×1080 screen at the origin the
    // dialog moves to ((1920−364)/2, (1080−213)/2) = (778, 433).
    if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen()) {
        const QRect r = screen->geometry();
        move(r.left() + (r.width() - width()) / 2, r.top() + (r.height() - height()) / 2);
    }
}

QString TAboutForm::versionLine(DbKind kind)
{
    return kind == DbKind::SQLite ? QStringLiteral("产品版本：V6.43 单机") : QStringLiteral("产品版本：V6.43 SQL网络");
}

QUrl TAboutForm::webSite()
{
    return QUrl(QStringLiteral("https://www.kesto.example.org/"));
}

QUrl TAboutForm::supportMail()
{
    return QUrl(QStringLiteral("mailto:support@kesto.example.org"));
}

bool TAboutForm::eventFilter(QObject* watched, QEvent* event)
{
    // With an empty opener, clicks do nothing.
    if (event->type() == QEvent::MouseButtonRelease && opener_) {
        if (watched == lines_[1])
            opener_(webSite());
        else if (watched == lines_[2])
            opener_(supportMail());
    }
    // The event is always passed on, so the labels still receive it.
    return QDialog::eventFilter(watched, event);
}

} // namespace kesto
