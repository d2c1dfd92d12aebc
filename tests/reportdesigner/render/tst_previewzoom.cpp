/*
 * Checks the zoom percent, mode and image size PreviewZoom gives a 794 by 1123 page after
 * fit-page, fit-width, fixed-zoom and refit calls. Each case runs on a fresh object, so a case
 * that chains calls tests how the later call treats the earlier one's mode.
 */
#include "reportdesigner/render/PreviewZoom.h"

#include <gtest/gtest.h>

using namespace kesto::report;

TEST(PreviewZoom, FitsAndFixedZoomsGiveTheirImage)
{
    const QSize a4(794, 1123);
    struct Case {
        const char* name;
        // Captureless lambdas convert to this plain function pointer.
        void (*apply)(PreviewZoom&);
        int zoom;
        ZoomMode mode;
        // The image sizes follow the zoom with halves rounded to even. For example, 150 percent
        // gives 794 × 1.5 = 1191 and 1123 × 1.5 = 1684.5, which rounds to 1684. At 25 percent,
        // 198.5 rounds to 198.
        QSize image;
    } cases[] = {
        {"fit page in 800 x 600 takes the smaller of 96 and 51",
         [](PreviewZoom& z) { z.fitPage(QSize(800, 600), QSize(794, 1123)); }, 51, ZoomMode::FitPage, QSize(405, 573)},
        {"fit width in 800 wide", [](PreviewZoom& z) { z.fitWidth(QSize(800, 600), QSize(794, 1123)); }, 91,
         ZoomMode::FitWidth, QSize(723, 1022)},
        {"fixed 150", [](PreviewZoom& z) { z.setFixed(150); }, 150, ZoomMode::Fixed, QSize(1191, 1684)},
        {"fixed 25: a half rounds to the even neighbour", [](PreviewZoom& z) { z.setFixed(25); }, 25, ZoomMode::Fixed,
         QSize(198, 281)},
        {"a zoom above 2000 is ignored", [](PreviewZoom& z) { z.setFixed(2001); }, 100, ZoomMode::Fixed, a4},
        {"a zoom below 2 is ignored", [](PreviewZoom& z) { z.setFixed(1); }, 100, ZoomMode::Fixed, a4},
        {"fit page then fixed leaves the fitting mode",
         [](PreviewZoom& z) { z.fitPage(QSize(800, 600), QSize(794, 1123)); z.setFixed(100); }, 100, ZoomMode::Fixed, a4},
        {"a resized view refits the width",
         [](PreviewZoom& z) { z.fitWidth(QSize(800, 600), QSize(794, 1123)); z.refit(QSize(400, 600), QSize(794, 1123)); },
         45, ZoomMode::FitWidth, QSize(357, 505)},
        {"a resized view keeps a fixed zoom",
         [](PreviewZoom& z) { z.setFixed(75); z.refit(QSize(400, 600), QSize(794, 1123)); }, 75, ZoomMode::Fixed,
         QSize(596, 842)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PreviewZoom z;
        c.apply(z);
        EXPECT_EQ(z.zoom, c.zoom);
        EXPECT_EQ(z.mode, c.mode);
        // The page size stays a4 in every case, so only the zoom changes the image.
        EXPECT_EQ(z.imageSize(a4), c.image);
    }
}
