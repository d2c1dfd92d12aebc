#include "controls/TColorPanel.h"

#include <QImage>
#include <QtTest>

using kesto::GradientBand;
using kesto::TColorPanel;

namespace {

const QColor White(255, 255, 255);
const QColor SkyBlue(166, 202, 240);

} // namespace

class TestColorPanel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void defaults();
    void bandsCoverTheExtent_data();
    void bandsCoverTheExtent();
    void bandColours();
    void borderRect_data();
    void borderRect();
    void renderedLandscapeWithThinBorder();
    void renderedPortraitWithWideBorder();
};

void TestColorPanel::defaults()
{
    TColorPanel p;
    QCOMPARE(p.startColor(), White);
    QCOMPARE(p.endColor(), SkyBlue);
    QCOMPARE(p.orientation(), TColorPanel::Orientation::Landscape);
    QCOMPARE(p.borderWidth(), 0);
    QVERIFY(!p.is3D());
    QCOMPARE(p.frameStyle(), int(QFrame::NoFrame));
    p.set3D(true);
    QVERIFY(p.frameStyle() != int(QFrame::NoFrame));
}

void TestColorPanel::bandsCoverTheExtent_data()
{
    QTest::addColumn<int>("extent");
    QTest::newRow("empty") << 0;
    QTest::newRow("narrower than the bands") << 100;
    QTest::newRow("one pixel a band") << 256;
    QTest::newRow("logon header") << 306;
    QTest::newRow("wide") << 1000;
}

// Whatever the extent, 256 bands touch each other and end exactly at the far edge.
void TestColorPanel::bandsCoverTheExtent()
{
    QFETCH(int, extent);
    const QList<GradientBand> bands = kesto::gradientBands(extent, White, SkyBlue);
    QCOMPARE(bands.size(), 256);
    QCOMPARE(bands.first().from, 0);
    QCOMPARE(bands.last().to, extent);
    for (int i = 1; i < bands.size(); ++i) {
        QCOMPARE(bands[i].from, bands[i - 1].to);
        QVERIFY(bands[i].to >= bands[i].from);
    }
}

void TestColorPanel::bandColours()
{
    const QList<GradientBand> bands = kesto::gradientBands(256, White, SkyBlue);
    QCOMPARE(bands[0].color, White);
    // The last band is one step short of the end colour, which rounds to it here.
    QCOMPARE(bands[255].color, SkyBlue);
    // Half way: 255 - 44.5, 255 - 26.5, 255 - 7.5; ties go to the even value.
    QCOMPARE(bands[128].color, QColor(210, 228, 248));
    QCOMPARE(bands[64].color, QColor(233, 242, 251));
    // Band edges on a 306-pixel header: position 1.1953125 per band, rounded.
    const QList<GradientBand> header = kesto::gradientBands(306, White, SkyBlue);
    QCOMPARE(header[1].from, 1);
    QCOMPARE(header[1].to, 2);
    QCOMPARE(header[5].from, 6);
    QCOMPARE(header[5].to, 7);
    // A falling and a rising channel at once.
    const QList<GradientBand> mixed = kesto::gradientBands(256, QColor(0, 255, 10), QColor(255, 0, 10));
    QCOMPARE(mixed[100].color, QColor(100, 155, 10));
}

void TestColorPanel::borderRect_data()
{
    QTest::addColumn<int>("w");
    QTest::addColumn<QRect>("expected");
    // From (h, h) to (width - w + 1 + h, height - w + 1 + h) exclusive, h = w / 2.
    QTest::newRow("1") << 1 << QRect(QPoint(0, 0), QPoint(99, 49));
    QTest::newRow("2") << 2 << QRect(QPoint(1, 1), QPoint(99, 49));
    QTest::newRow("3") << 3 << QRect(QPoint(1, 1), QPoint(98, 48));
}

void TestColorPanel::borderRect()
{
    QFETCH(int, w);
    QFETCH(QRect, expected);
    QCOMPARE(kesto::gradientBorderRect(QSize(100, 50), w), expected);
}

void TestColorPanel::renderedLandscapeWithThinBorder()
{
    TColorPanel p;
    p.resize(306, 57);
    p.setBorderColor(Qt::black);
    p.setBorderWidth(1);
    const QImage img = p.grab().toImage();
    const QColor black(Qt::black);
    QCOMPARE(img.pixelColor(0, 0), black);
    QCOMPARE(img.pixelColor(305, 56), black);
    QCOMPARE(img.pixelColor(305, 20), black);
    QCOMPARE(img.pixelColor(150, 56), black);
    QCOMPARE(img.pixelColor(1, 20), White);
    const QList<GradientBand> bands = kesto::gradientBands(306, White, SkyBlue);
    QCOMPARE(img.pixelColor(bands[128].from, 20), bands[128].color);
    QCOMPARE(bands[255].from, 305); // the last band lies under the border here
    QCOMPARE(img.pixelColor(304, 20), bands[254].color);
    // Colour bands run across the width: one column has one colour.
    QCOMPARE(img.pixelColor(200, 5), img.pixelColor(200, 50));
}

void TestColorPanel::renderedPortraitWithWideBorder()
{
    TColorPanel p;
    p.resize(60, 256);
    p.setOrientation(TColorPanel::Orientation::Portrait);
    p.setStartColor(QColor(0, 0, 0));
    p.setEndColor(QColor(255, 255, 255));
    p.setBorderColor(Qt::red);
    p.setBorderWidth(3);
    const QImage img = p.grab().toImage();
    const QColor red(Qt::red);
    for (int x : {0, 1, 2, 57, 58, 59})
        QCOMPARE(img.pixelColor(x, 100), red);
    QVERIFY(img.pixelColor(3, 100) != red);
    QVERIFY(img.pixelColor(56, 100) != red);
    QCOMPARE(img.pixelColor(30, 0), red);
    QCOMPARE(img.pixelColor(30, 255), red);
    // Bands run down the height.
    QCOMPARE(img.pixelColor(30, 100), QColor(100, 100, 100));
    QCOMPARE(img.pixelColor(10, 100), img.pixelColor(40, 100));
}

QTEST_MAIN(TestColorPanel)
#include "tst_colorpanel.moc"
