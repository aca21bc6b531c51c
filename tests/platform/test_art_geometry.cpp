// SVG value syntax as editors write it: compact numbers, implicit commands, arc flags.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/art/SvgGeometry.hpp"

namespace {

using platform::display::PathCmd;
namespace art = platform::art;

TEST(ArtGeometry, PathDataInTheCompactFormsEditorsWrite) {
  // An end point is compared only when the list is not empty and does not finish with Close, so
  // the 0, 0 in such rows is filler.
  struct Case {
    const char* d;
    std::vector<PathCmd::Op> ops;
    double endX, endY;  // the last command's end point
  };
  using Op = PathCmd::Op;
  // "M-.5.5h.5v1" shows the compact form: a second dot starts a new number, so the path begins at
  // (-0.5, 0.5), moves right to x = 0 and down to y = 1.5. In the arc row, "0110" reads as flags 0
  // and 1, then x = 10.
  const Case cases[] = {
      {"M1,2 3,4 5,6", {Op::Move, Op::Line, Op::Line}, 5, 6},  // pairs after M are line-tos
      {"m1 1 2 2", {Op::Move, Op::Line}, 3, 3},                // ... relative after m
      {"M0,0L1e1-5", {Op::Move, Op::Line}, 10, -5},
      {"M-.5.5h.5v1", {Op::Move, Op::Line, Op::Line}, 0, 1.5},
      {"M0 0a5 5 0 0110 0", {Op::Move, Op::Cubic, Op::Cubic}, 10, 0},  // flags written together
      {"M0,0 Q5,5 10,0 T20,0", {Op::Move, Op::Quad, Op::Quad}, 20, 0},
      {"M0,0 C1,1 2,1 3,0 S5,-1 6,0z", {Op::Move, Op::Cubic, Op::Cubic, Op::Close}, 0, 0},
      {"M0,0 L10,10 X 5 5", {Op::Move, Op::Line}, 10, 10},  // unknown command: keep what was read
      {"10,10 L5,5", {}, 0, 0},                             // numbers before any command
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.d);
    std::vector<PathCmd> cmds;
    art::parsePathData(c.d, cmds);
    std::vector<Op> ops;
    for (const auto& cmd : cmds) ops.push_back(cmd.op);
    EXPECT_EQ(ops, c.ops);
    if (!cmds.empty() && cmds.back().op != Op::Close) {
      const auto& last = cmds.back();
      // Control points come before the end point in p: two for a cubic, so it ends at p[4], p[5];
      // one for a quad, so p[2], p[3]; none for a move or line.
      const int n = last.op == Op::Cubic ? 4 : last.op == Op::Quad ? 2 : 0;
      EXPECT_NEAR(last.p[n], c.endX, 1e-9);
      EXPECT_NEAR(last.p[n + 1], c.endY, 1e-9);
    }
  }
}

TEST(ArtGeometry, TransformsColoursAndDecomposition) {
  // The three parts are combined into one matrix, and decompose must recover each number from it.
  const auto m = art::parseTransform("translate(10,20) rotate(90) scale(2,3)");
  const auto p = art::decompose(m);
  EXPECT_NEAR(p.x, 10, 1e-9);
  EXPECT_NEAR(p.y, 20, 1e-9);
  EXPECT_NEAR(p.rotation, 90, 1e-9);
  EXPECT_NEAR(p.scaleX, 2, 1e-9);
  EXPECT_NEAR(p.scaleY, 3, 1e-9);
  // A mirrored axis shows as a negative vertical scale.
  EXPECT_NEAR(art::decompose(art::parseTransform("scale(1,-1)")).scaleY, -1, 1e-9);
  // An unknown function is skipped without losing the ones after it.
  EXPECT_EQ(art::parseTransform("bogus(1) translate(5)").tx, 5);

  struct ColourCase {
    const char* text;
    bool ok;
    std::uint32_t rgb;
    double alpha;
  };
  // In the short form each digit is doubled, so #fa0 becomes FFAA00; five digits fit neither form
  // and are rejected.
  const ColourCase colours[] = {
      {"#2B3A67", true, 0x2B3A67, 1},
      {"#fa0", true, 0xFFAA00, 1},
      {"rgb(255, 0, 10)", true, 0xFF000A, 1},
      {"rgba(0,0,0,0.5)", true, 0, 0.5},
      {"white", true, 0xFFFFFF, 1},
      {"#12345", false, 0, 0},
      {"#GGGGGG", false, 0, 0},
      {"chartreuse-ish", false, 0, 0},
  };
  for (const auto& c : colours) {
    SCOPED_TRACE(c.text);
    const auto col = art::parseColor(c.text);
    ASSERT_EQ(col.has_value(), c.ok);
    if (c.ok) {
      EXPECT_EQ(col->rgb, c.rgb);
      EXPECT_DOUBLE_EQ(col->alpha, c.alpha);
    }
  }
  // Starts as false so that the true below can only come from the call. A percentage is returned
  // as a fraction, while a unit such as px is dropped.
  bool pct = false;
  EXPECT_DOUBLE_EQ(art::parseNumber("50%", &pct).value(), 0.5);
  EXPECT_TRUE(pct);
  EXPECT_DOUBLE_EQ(art::parseNumber("12px").value(), 12);
  EXPECT_FALSE(art::parseNumber("px").has_value());
}

}  // namespace
