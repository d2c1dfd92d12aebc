/*
 * Builds one row of three labelled, digit-only boxes for a column count and a first and last row
 * number; the widgets and layout start without a parent and are owned once the row joins a
 * widget's layout.
 */
#pragma once

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace kesto {

// "字段（列）总数", "开始导入行序数", "结束导入行序数" in one row; the boxes take digits only.
struct CountBoxes {
    QLineEdit* count = new QLineEdit;
    QLineEdit* start = new QLineEdit;
    QLineEdit* end = new QLineEdit;
    QHBoxLayout* row = new QHBoxLayout;

    explicit CountBoxes(QObject* owner)
    {
        // One validator, owned by owner, serves all three boxes, and \d* also accepts empty text.
        const auto digits = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), owner);
        for (auto [label, box] : {std::pair{"字段（列）总数", count}, std::pair{"开始导入行序数", start},
                                  std::pair{"结束导入行序数", end}}) {
            box->setValidator(digits);
            row->addWidget(new QLabel(QString::fromUtf8(label)));
            row->addWidget(box);
        }
    }
};

} // namespace kesto
