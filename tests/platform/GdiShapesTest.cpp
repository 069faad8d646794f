// The spans behind Ellipse and RoundRect, without a device context: which pixels a shape covers
// and which of them the pen outlines.
#include "win/GdiInternals_p.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using Rows = std::vector<std::pair<int, int>>;

struct SpanCase {
    std::string name;
    gdi::Spans spans;
    int top;
    Rows rows;
};

void ExpectSpans(const SpanCase& c) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.spans.top, c.top);
    EXPECT_EQ(c.spans.rows, c.rows);
}

using Pixels = std::set<std::pair<int, int>>;

Pixels PixelsOf(const std::vector<QRect>& rects) {
    Pixels pixels;
    for (const QRect& r : rects)
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) pixels.emplace(x, y);
    return pixels;
}

}  // namespace

TEST(GdiSpans, EllipseTakesThePixelsWhoseCentresLieInside) {
    const std::vector<SpanCase> cases = {
        {"OnePixel", gdi::ellipseSpans(QRect(3, 4, 1, 1)), 4, {{3, 4}}},
        {"TwoByTwo", gdi::ellipseSpans(QRect(0, 0, 2, 2)), 0, {{0, 2}, {0, 2}}},
        {"FiveByFive", gdi::ellipseSpans(QRect(10, 20, 5, 5)), 20, {{11, 14}, {10, 15}, {10, 15}, {10, 15}, {11, 14}}},
        {"EightByEight",
         gdi::ellipseSpans(QRect(0, 0, 8, 8)),
         0,
         {{2, 6}, {1, 7}, {0, 8}, {0, 8}, {0, 8}, {0, 8}, {1, 7}, {2, 6}}},
        {"FlatEightByTwo", gdi::ellipseSpans(QRect(0, 0, 8, 2)), 0, {{1, 7}, {1, 7}}},
        {"OneColumn", gdi::ellipseSpans(QRect(0, -4, 1, 4)), -4, {{0, 1}, {0, 1}, {0, 1}, {0, 1}}},
    };
    for (const SpanCase& c : cases) ExpectSpans(c);
}

TEST(GdiSpans, TheTipOfANarrowEllipseKeepsItsMiddlePixels) {
    // No pixel centre of the first row lies inside: the two middle pixels stand in for it, so the
    // outline does not open at the tip.
    const gdi::Spans spans = gdi::ellipseSpans(QRect(0, 0, 8, 130));
    ASSERT_EQ(spans.rows.size(), 130u);
    EXPECT_EQ(spans.rows.front(), std::make_pair(3, 5));
    EXPECT_EQ(spans.rows.back(), std::make_pair(3, 5));
    EXPECT_EQ(spans.rows[65], std::make_pair(0, 8));

    // Rows asked for alone are those rows of the whole, from the box's top.
    using Rows = std::vector<std::pair<int, int>>;
    const gdi::Spans part = gdi::ellipseSpans(QRect(0, 10, 8, 130), 60, 70);
    EXPECT_EQ(part.top, 70);
    EXPECT_EQ(part.rows, Rows(spans.rows.begin() + 60, spans.rows.begin() + 70));
    const Rows corners = gdi::roundRectSpans(QRect(0, 0, 20, 20), 10, 10).rows;
    EXPECT_EQ(gdi::roundRectSpans(QRect(0, 0, 20, 20), 10, 10, 0, 3).rows, Rows(corners.begin(), corners.begin() + 3));
}

TEST(GdiSpans, RoundRectangleCutsItsCornersAsQuarterEllipses) {
    const std::vector<SpanCase> cases = {
        {"SquareCorners", gdi::roundRectSpans(QRect(0, 0, 6, 4), 0, 0), 0, {{0, 6}, {0, 6}, {0, 6}, {0, 6}}},
        {"CornersOfFour",
         gdi::roundRectSpans(QRect(0, 0, 8, 6), 4, 4),
         0,
         {{1, 7}, {0, 8}, {0, 8}, {0, 8}, {0, 8}, {1, 7}}},
        {"OddCornerHeightGivesTheLowerCornerTheExtraRow",
         gdi::roundRectSpans(QRect(0, 0, 8, 5), 4, 3),
         0,
         {{1, 7}, {0, 8}, {0, 8}, {0, 8}, {1, 7}}},
        {"CornersLargerThanTheBoxMakeTheEllipse", gdi::roundRectSpans(QRect(2, 2, 4, 4), 10, 10), 2,
         gdi::ellipseSpans(QRect(2, 2, 4, 4)).rows},
    };
    for (const SpanCase& c : cases) ExpectSpans(c);
    EXPECT_EQ(gdi::ellipseSpans(QRect(2, 2, 4, 4)).rows, (Rows{{3, 5}, {2, 6}, {2, 6}, {3, 5}}));
}

// The pen's outline is a closed ring one pixel wide: it and the inside cover the shape exactly,
// no inside pixel touches the outside (the ring has no gap), and every outline pixel touches the
// outside (the ring is no thicker than it must be).
TEST(GdiSpans, OutlineIsAClosedRingOnePixelWide) {
    const std::vector<std::pair<std::string, gdi::Spans>> shapes = {
        {"OnePixel", gdi::ellipseSpans(QRect(0, 0, 1, 1))},
        {"ThreeByTwo", gdi::ellipseSpans(QRect(0, 0, 3, 2))},
        {"Circle5", gdi::ellipseSpans(QRect(0, 0, 5, 5))},
        {"Circle8", gdi::ellipseSpans(QRect(4, 4, 8, 8))},
        {"Circle31", gdi::ellipseSpans(QRect(0, 0, 31, 31))},
        {"FlatEllipse", gdi::ellipseSpans(QRect(0, 0, 40, 6))},
        {"TallEllipse", gdi::ellipseSpans(QRect(0, 0, 6, 40))},
        {"RoundRect", gdi::roundRectSpans(QRect(0, 0, 12, 10), 6, 6)},
        {"RoundRectWithWideCorners", gdi::roundRectSpans(QRect(0, 0, 40, 10), 30, 8)},
    };
    for (const auto& [name, spans] : shapes) {
        SCOPED_TRACE(name);
        std::vector<QRect> outline, inside;
        gdi::splitOutline(spans, outline, inside);
        const Pixels shape = PixelsOf(gdi::spanRects(spans));
        const Pixels ring = PixelsOf(outline);
        const Pixels inner = PixelsOf(inside);
        Pixels both = ring;
        both.insert(inner.begin(), inner.end());
        EXPECT_EQ(both, shape);
        EXPECT_EQ(ring.size() + inner.size(), shape.size()) << "outline and inside overlap";
        auto outside = [&](int x, int y) { return !shape.count({x, y}); };
        for (const auto& [x, y] : inner)
            EXPECT_FALSE(outside(x - 1, y) || outside(x + 1, y) || outside(x, y - 1) || outside(x, y + 1))
                << "inside pixel " << x << "," << y << " touches the outside";
        for (const auto& [x, y] : ring) {
            bool touches = false;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) touches = touches || outside(x + dx, y + dy);
            EXPECT_TRUE(touches) << "outline pixel " << x << "," << y << " lies within the shape";
        }
    }
}

TEST(GdiSpans, RingIsWhatTheOuterShapeHasBeyondTheInner) {
    const gdi::Spans outer = gdi::ellipseSpans(QRect(0, 0, 10, 10));
    const gdi::Spans inner = gdi::ellipseSpans(QRect(2, 2, 6, 6));
    const Pixels ring = PixelsOf(gdi::spanRing(outer, inner));
    Pixels expected = PixelsOf(gdi::spanRects(outer));
    for (const auto& pixel : PixelsOf(gdi::spanRects(inner))) expected.erase(pixel);
    EXPECT_EQ(ring, expected);
}
