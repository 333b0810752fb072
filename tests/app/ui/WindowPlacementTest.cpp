// The main window on small and scaled screens: never larger than the available area, the frame
// (title bar first) always on it, a minimum size that keeps the form usable where there is room.
#include "app/ui/WindowPlacement.h"
#include "tests/support/ui/MainWindowHarness.h"
#include "ui_Main.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

namespace {

constexpr QSize Design(902, 738);

struct Screen {
    const char* name;
    QSize pixels;
    double scale;
    int panel;           // height of a desktop panel at the bottom, in device pixels
    QPoint origin{0, 0}; // a second monitor lies beside the first
};

// The available area in logical pixels, as Qt reports it for the screen.
QRect available(const Screen& s)
{
    return QRect(s.origin, QSize(static_cast<int>(s.pixels.width() / s.scale),
                                 static_cast<int>((s.pixels.height() - s.panel) / s.scale)));
}

const Screen Screens[] = {
    {"1366x768 at 1", {1366, 768}, 1.0, 0},
    {"1366x768 at 1 with panel", {1366, 768}, 1.0, 40},
    {"1366x768 at 1.25", {1366, 768}, 1.25, 0},
    {"1366x768 at 1.5", {1366, 768}, 1.5, 0},
    {"1280x1024 at 1", {1280, 1024}, 1.0, 0},
    {"1280x1024 at 1.25", {1280, 1024}, 1.25, 0},
    {"1280x1024 at 1.5", {1280, 1024}, 1.5, 0},
    {"1920x1080 at 1", {1920, 1080}, 1.0, 48},
    {"second monitor 1280x1024 at 1.5", {1280, 1024}, 1.5, 0, {1920, 0}},
    {"tiny 640x480", {640, 480}, 1.0, 0},
};

TEST(WindowPlacement, OpensInsideTheAvailableAreaWithItsTitleBarOnIt)
{
    const QMargins frames[] = {AssumedWindowFrame, QMargins(1, 24, 1, 1), QMargins()};
    for (const Screen& s : Screens) {
        for (const QMargins& frame : frames) {
            SCOPED_TRACE(s.name);
            const QRect area = available(s);
            const QRect client = placeWindow(Design, area, frame);
            const QRect outer = client.marginsAdded(frame);
            EXPECT_TRUE(area.contains(outer)) << "frame " << outer.x() << "," << outer.y() << " "
                                              << outer.width() << "x" << outer.height();
            const bool fits = Design.width() + frame.left() + frame.right() <= area.width() &&
                              Design.height() + frame.top() + frame.bottom() <= area.height();
            if (fits) {
                EXPECT_EQ(client.size(), Design) << "a screen with room shows the form at its size";
                // Centred to within the rounding of one halving.
                EXPECT_LE(std::abs((outer.left() - area.left()) - (area.right() - outer.right())), 1);
                EXPECT_LE(std::abs((outer.top() - area.top()) - (area.bottom() - outer.bottom())), 1);
            } else {
                EXPECT_TRUE(client.width() == area.width() - frame.left() - frame.right() ||
                            client.height() == area.height() - frame.top() - frame.bottom())
                    << "shrunk to the screen along the side that is short";
            }
        }
    }
}

TEST(WindowPlacement, ScaleOneAndAHalfOnSxgaNoLongerOpensOffScreen)
{
    // The case seen: 1352 x 1106 device pixels at (-36, -41) on a 1280 x 1024 screen.
    const QRect area = available({"1280x1024 at 1.5", {1280, 1024}, 1.5, 0});
    const QRect client = placeWindow(Design, area, AssumedWindowFrame);
    EXPECT_GE(client.top() - AssumedWindowFrame.top(), 0);
    EXPECT_GE(client.left() - AssumedWindowFrame.left(), 0);
    EXPECT_LE(client.bottom() + AssumedWindowFrame.bottom(), area.bottom());
}

TEST(WindowPlacement, MinimumSizeKeepsTheFormUsableWhereTheScreenAllows)
{
    for (const Screen& s : Screens) {
        SCOPED_TRACE(s.name);
        const QRect area = available(s);
        const QSize minimum = minimumClientSize(area, AssumedWindowFrame);
        const QSize room = area.size() - QSize(AssumedWindowFrame.left() + AssumedWindowFrame.right(),
                                               AssumedWindowFrame.top() + AssumedWindowFrame.bottom());
        EXPECT_EQ(minimum.width(), std::min(MinimumUsableClientSize.width(), room.width()));
        EXPECT_EQ(minimum.height(), std::min(MinimumUsableClientSize.height(), room.height()));
        // The window opens at least at its minimum size.
        const QRect client = placeWindow(Design, area, AssumedWindowFrame);
        EXPECT_GE(client.width(), minimum.width());
        EXPECT_GE(client.height(), minimum.height());
    }
    // Far below the design size the chart and the columns would be cut; the window refuses that.
    EXPECT_GT(MinimumUsableClientSize.width(), 400);
    EXPECT_GT(MinimumUsableClientSize.height(), 300);
}

TEST(WindowPlacement, MovedTitleBarComesBackOnScreen)
{
    const QRect area(0, 0, 853, 682);
    const struct {
        const char* what;
        QRect client;
        QPoint expectedOuterTopLeft;
    } cases[] = {
        {"above the top", QRect(100, -30, 600, 400), {92, 0}},
        {"left of the screen", QRect(-300, 100, 600, 400), {0, 60}},
        {"past the bottom right", QRect(700, 600, 600, 400), {853 - 616, 682 - 448}},
        {"larger than the screen", QRect(-36, -41, 900, 700), {0, 0}},
        {"already inside", QRect(50, 50, 600, 400), {42, 10}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QRect moved = keepTitleBarOnScreen(c.client, area, AssumedWindowFrame);
        EXPECT_EQ(moved.size(), c.client.size());
        EXPECT_EQ(moved.marginsAdded(AssumedWindowFrame).topLeft(), c.expectedOuterTopLeft);
    }
}

}  // namespace

namespace {

TEST(WindowPlacement, BelowTheUsableSizeTheContentScrollsInsteadOfBeingCut)
{
    MainWindowHarness h;
    THauptDialog& w = h.show();
    Ui::THauptDialog& ui = h.ui();
    EXPECT_EQ(w.minimumSize(), MinimumUsableClientSize) << "the test screen has room for the whole form";
    const QRect pages = ui.PageControl->geometry();

    // As on a small screen, where the minimum is the screen's size.
    w.setMinimumSize(QSize(400, 300));
    w.resize(640, 400);
    QApplication::processEvents();  // the scroll bars follow on the next layout pass
    auto* area = w.findChild<QScrollArea*>(QStringLiteral("ClientArea"));
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->widget()->size(), MinimumUsableClientSize - QSize(0, ui.StatusBar->height()));
    EXPECT_EQ(ui.PageControl->size(), pages.size() - QSize(0, 738 - MinimumUsableClientSize.height()))
        << "the pages keep the usable size";
    EXPECT_EQ(ui.StatusBar->geometry(), QRect(0, 400 - ui.StatusBar->height(), 640, ui.StatusBar->height()))
        << "the status bar stays at the window's bottom";
    EXPECT_TRUE(area->horizontalScrollBar()->isVisibleTo(&w));
    EXPECT_TRUE(area->verticalScrollBar()->isVisibleTo(&w));

    // Back at the form's size nothing scrolls.
    w.resize(902, 738);
    QApplication::processEvents();
    EXPECT_EQ(ui.PageControl->geometry(), pages);
    EXPECT_FALSE(area->horizontalScrollBar()->isVisibleTo(&w));
    EXPECT_FALSE(area->verticalScrollBar()->isVisibleTo(&w));
}

}  // namespace
