/*
 * Rates flumes that come in fixed sizes. Init matches the size parameter against a constant table
 * and keeps that row's coefficients, and Flow limits the level to a maximum head and evaluates a
 * power law, a polynomial or a logarithmic formula. The two meet in valid_: a size without a row
 * leaves it 0, and Flow then gives 0 without looking at the level. Init must therefore come first,
 * and may be repeated for another size. The H, HL and HS flumes share one Init and Flow and differ
 * only in how a depth becomes a code and which table it is sought in.
 */
#include "fluvian/flow/FlumeEquations.h"

#include <cmath>
#include <iterator>

#include "fluvian/flow/EquationMath.h"

using flowmath::NonNegative;
using flowmath::TruncateCode;

namespace {

// ---------------------------------------------------------------------------------
// H, HL and HS flumes.

constexpr HTypeRating kHRatings[] = {
    {50, 0.0372, 2.6629, 0.1954},  {75, 0.0351, 2.6434, 0.2243},  {100, 0.0206, 2.5902, 0.2281},
    {150, 0.0238, 2.5473, 0.254},  {200, 0.0237, 2.4918, 0.2605}, {250, 0.0268, 2.4402, 0.26},
    {300, 0.0329, 2.3977, 0.2588}, {450, 0.0588, 2.3032, 0.2547},
};
constexpr HTypeRating kHLRatings[] = {
    {3, 0.3142, 2.3417, 0.2568},
    {4, 0.324, 2.3083, 0.2527},
};
// Codes are hundredths of a foot, so 40 is the 0.4-ft flume. HL codes above are whole feet, so the
// two tables cannot share a SizeCode.
constexpr HTypeRating kHSRatings[] = {
    {40, -0.4361, 2.5151, 0.1379},
    {60, -0.443, 2.4908, 0.1657},
    {80, -0.441, 2.4571, 0.1762},
    {100, -0.4382, 2.4193, 0.179},
};

// Litres per second to cfs. The ratings were published with this factor; it is not
// the exact 1 / 28.316846592.
constexpr double kCfsPerLitreSecond = 0.035315658897161484;

// The added half rounds to the nearest hundredth. A 0.4-ft depth converted from other units may
// arrive as 0.399999; plain truncation would give 39, which has no row, while this gives 40.
int HundredthsOfFoot(float depth) { return TruncateCode(depth * 100.0 + 0.5); }

// ---------------------------------------------------------------------------------
// Leopold-Lagco, Parshall and Palmer-Bowlus flumes, by size in inches.

struct PowerRating {
  // The row stands for Q = k * H^n in cfs, with H in feet and held to cap; the size is in whole
  // inches.
  int size;
  float cap;  // ft
  float k, n;
};

constexpr double kLeopoldExponent = 1.547;
// The n column is 0 because all these sizes share kLeopoldExponent, which Flow uses instead.
constexpr PowerRating kLeopoldRatings[] = {
    {4, 0.24f, 0.8448f, 0},  {6, 0.35f, 1.2434f, 0},   {8, 0.45f, 1.6355f, 0},  {10, 0.6f, 2.0231f, 0},
    {12, 0.7f, 2.407f, 0},   {15, 0.9f, 2.9774f, 0},   {18, 1.05f, 3.5423f, 0}, {20, 1.17f, 3.9165f, 0},
    {21, 1.25f, 4.1029f, 0}, {24, 1.4f, 4.6597f, 0},   {27, 1.6f, 5.2132f, 0},  {30, 1.75f, 5.7639f, 0},
    {36, 2.1f, 6.8576f, 0},  {42, 2.45f, 7.9428f, 0},  {48, 2.8f, 9.0207f, 0},  {54, 3.15f, 10.0922f, 0},
    {60, 3.5f, 11.1582f, 0}, {66, 3.85f, 12.2192f, 0}, {72, 4.2f, 13.2756f, 0},
};

// The standard free-flow ratings.
constexpr float kParshallCap = 3.0f;
constexpr PowerRating kParshallRatings[] = {
    {1, kParshallCap, 0.338f, 1.55f},   {2, kParshallCap, 0.676f, 1.55f},   {3, kParshallCap, 0.992f, 1.547f},
    {6, kParshallCap, 2.06f, 1.58f},    {9, kParshallCap, 3.07f, 1.53f},    {12, kParshallCap, 4.0f, 1.522f},
    {18, kParshallCap, 6.0f, 1.538f},   {24, kParshallCap, 8.0f, 1.55f},    {30, kParshallCap, 10.0f, 1.55869f},
    {36, kParshallCap, 12.0f, 1.566f},  {48, kParshallCap, 16.0f, 1.578f},  {60, kParshallCap, 20.0f, 1.587f},
    {72, kParshallCap, 24.0f, 1.595f},  {84, kParshallCap, 28.0f, 1.601f},  {96, kParshallCap, 32.0f, 1.607f},
    {108, kParshallCap, 36.0f, 1.611f}, {120, kParshallCap, 39.375f, 1.6f}, {144, kParshallCap, 46.75f, 1.6f},
};

// Taking the array by reference lets its length be deduced, so added rows are searched without
// further change. The result points into the constant table, or is null when no size matches, as
// with kNoSize.
template <size_t N>
const PowerRating* FindPowerRating(const PowerRating (&ratings)[N], int size) {
  for (const PowerRating& r : ratings)
    if (r.size == size) return &r;
  return nullptr;
}

struct PolynomialRating {
  int size;
  float cap;
  float a[9];  // a0..a8
};

// PalmerBowlusFlume keeps a pointer to a row's coefficients rather than a copy, so this table has
// to outlive every flume, as its static storage ensures.
constexpr PolynomialRating kPalmerBowlusRatings[] = {
    {4,
     0.26f,
     {-0.000491374f, 0.052219f, 1.815283f, -3.352818f, 7.682511f, 79.03882f, 113.3232f, -2711.151f, 5131.661f}},
    {6,
     0.39f,
     {-0.0002520122f, 0.0519322f, 2.872653f, -5.988129f, 5.207215f, 69.34568f, -89.34568f, -348.9224f, 572.806f}},
    {8,
     0.52f,
     {-0.002211174f, 0.1440556f, 2.644594f, -2.46803f, 1.537941f, 18.92084f, 4.94857f, -123.6107f, 119.9429f}},
    {10,
     0.65f,
     {-0.00268036f, 0.1570066f, 3.717063f, -7.279155f, 12.95768f, 10.04462f, -30.75747f, -3.988615f, 20.72355f}},
    {12,
     0.78f,
     {-0.001285249f, 0.1608138f, 4.07478f, -4.868885f, 5.194802f, 5.391436f, -2.349268f, -15.93211f, 11.68247f}},
    {15,
     0.98f,
     {-0.005446241f, 0.3218916f, 3.703519f, -1.43043f, 2.165814f, -10.40607f, 32.17126f, -36.00725f, 13.22541f}},
    {18,
     1.17f,
     {0.01086262f, 0.00518799f, 6.702144f, -7.621502f, 5.159058f, 3.082965f, -1.411573f, -3.676438f, 1.956618f}},
    {21,
     1.37f,
     {-0.02750477f, 0.6890562f, 4.144363f, -1.761823f, 1.672703f, -0.3427892f, 1.649212f, -2.110313f, 0.6556638f}},
    {24,
     1.57f,
     {-0.002225281f, 0.4208949f, 5.930978f, -3.470244f, 0.7466958f, 3.182714f, -2.110972f, 0.0577054f, 0.1406958f}},
    {27,
     1.76f,
     {0.00970514f, 0.3540855f, 6.791781f, -3.986792f, 1.071059f, 2.255546f, -1.353016f, -0.004609585f, 0.08395839f}},
    {30,
     1.96f,
     {-0.2001168f, 2.238534f, 2.207354f, 1.185735f, 0.3743699f, -0.3860485f, 0.2799548f, -0.1684886f, 0.03340552f}},
    {36,
     2.35f,
     {-0.08420527f, 1.359937f, 5.845147f, -1.647873f, 0.5097947f, 0.4139522f, -0.05697f, -0.1048316f, 0.02572921f}},
    {42,
     2.74f,
     {-0.0833335f, 1.431028f, 7.047561f, -2.475667f, 1.037684f, 0.1023034f, -0.04462296f, -0.03527891f, 0.008428532f}},
    {48,
     3.14f,
     {-0.05339534f, 1.441452f, 7.813287f, -2.012471f, 0.2658189f, 0.3845763f, -0.08749268f, -0.01975828f,
      0.004969995f}},
    {60,
     3.92f,
     {-0.6142428f, 4.00751f, 6.591763f, -1.186873f, 0.3188553f, 0.2159114f, -0.09870394f, 0.01231895f, -0.0003919186f}},
    {72,
     4.7f,
     {-0.3584814f, 3.418848f, 8.675141f, -1.269805f, 0.1564543f, 0.08557984f, -0.00486163f, -0.005203465f,
      0.0006267251f}},
};

// ---------------------------------------------------------------------------------
// Trapezoidal flumes.

constexpr float k45SmallCoefficients[5] = {0.003301733f, 0.09655418f, 1.426853f, 2.263376f, -0.3636866f};

struct TrapezoidModel {
  int code;  // angle + size index
  float cap;
  float k, n;  // 60-degree flumes: K H^n
};
// The code is the angle plus the size index, so 46 is the large 45-degree flume and 62 the extra
// large 60-degree one. The 45-degree rows supply only a cap; their k and n stay 0 because Flow has
// separate formulas for them.
constexpr TrapezoidModel kTrapezoidModels[] = {
    {45, 0.89f, 0, 0},         {46, 1.29f, 0, 0},           {60, 0.34f, 1.55f, 2.58f},
    {61, 0.56f, 1.55f, 2.58f}, {62, 1.0f, 1.548f, 2.6363f},
};

// Evaluates a[0] + a[1]h + ... from the highest power down, so the array needs degree + 1 entries.
// With {1, 2, 3}, degree 2 and h = 2, q goes 3, 8, 17.
float Horner(const float* a, int degree, float h) {
  float q = a[degree];
  for (int i = degree - 1; i >= 0; --i) q = h * q + a[i];
  return q;
}

}  // namespace

void HTypeFlume::Init(float p1, float, float, float, float, float) {
  cap_ = p1;
  // Cleared before the search, so a second Init with an unknown size cannot go on with the
  // coefficients of the first.
  valid_ = 0;
  const int code = SizeCode(p1);
  int count = 0;
  const HTypeRating* ratings = Ratings(count);
  for (int i = 0; i < count; ++i) {
    if (ratings[i].code != code) continue;
    a_ = ratings[i].a;
    b_ = ratings[i].b;
    c_ = ratings[i].c;
    valid_ = 1;
  }
}

// The 1-ft H flume at 1 ft of head shows the steps: x is log10(0.3048) = -0.516, e comes to
// -1.255, which is 0.0556 cubic metres or 55.6 litres per second, and so about 1.96 cfs.
float HTypeFlume::Flow(float level, float) const {
  if (!valid_) return 0.0f;
  const float head = level > cap_ ? cap_ : level;
  const double metres = head * 0.3048;
  // The logarithm needs a positive head. Written as a negated comparison, the test also turns a
  // level that is not a number into 0.
  if (!(metres > 0.0)) return 0.0f;
  const double x = std::log10(metres);
  const double e = a_ + b_ * x + c_ * std::pow(x, 2);
  return NonNegative(std::pow(10.0, e) * 1000.0 * kCfsPerLitreSecond);
}

int HFlume::SizeCode(float depth) const { return HundredthsOfFoot(depth); }
// The count returned here bounds the search in HTypeFlume::Init; taking it from the array keeps
// the two in step when rows are added.
const HTypeRating* HFlume::Ratings(int& count) const {
  count = int(std::size(kHRatings));
  return kHRatings;
}

// HL flumes are named by whole feet: 3 is the 3.5-ft flume.
int HLFlume::SizeCode(float depth) const { return TruncateCode(depth); }
const HTypeRating* HLFlume::Ratings(int& count) const {
  count = int(std::size(kHLRatings));
  return kHLRatings;
}

int HSFlume::SizeCode(float depth) const { return HundredthsOfFoot(depth); }
const HTypeRating* HSFlume::Ratings(int& count) const {
  count = int(std::size(kHSRatings));
  return kHSRatings;
}

// The size is in inches and truncated, so 12.9 finds the 12-inch row. After a miss the old cap_
// and k_ remain, but valid_ keeps Flow from using them.
void LeopoldLagcoFlume::Init(float p1, float, float, float, float, float) {
  const PowerRating* r = FindPowerRating(kLeopoldRatings, TruncateCode(p1));
  valid_ = r ? 1 : 0;
  if (!r) return;
  cap_ = r->cap;
  k_ = r->k;
}

float LeopoldLagcoFlume::Flow(float level, float) const {
  if (!valid_) return 0.0f;
  // A 12-inch flume at 1 ft of level is rated at its 0.7-ft cap: 2.407 * 0.7^1.547, about 1.39
  // cfs.
  const float head = level > cap_ ? cap_ : level;
  if (!(head > 0.0f)) return 0.0f;
  return NonNegative(k_ * std::pow(double(head), kLeopoldExponent));
}

// The throat width must arrive in inches, not feet: a 12-inch throat passed as 1 would match the
// 1-inch row and be rated with 0.338 instead of 4.0.
void ParshallFlume::Init(float p1, float, float, float, float, float) {
  const PowerRating* r = FindPowerRating(kParshallRatings, TruncateCode(p1));
  valid_ = r ? 1 : 0;
  if (!r) return;
  c_ = r->k;
  n_ = r->n;
}

float ParshallFlume::Flow(float level, float) const {
  if (!valid_) return 0.0f;
  // All Parshall rows carry this same cap, so the constant is used directly and Init stores only
  // the coefficient and exponent.
  const float head = level > kParshallCap ? kParshallCap : level;
  if (!(head > 0.0f)) return 0.0f;
  return NonNegative(c_ * std::pow(double(head), double(n_)));
}

void PalmerBowlusFlume::Init(float p1, float, float, float, float, float) {
  valid_ = 0;
  const int size = TruncateCode(p1);
  for (const PolynomialRating& r : kPalmerBowlusRatings) {
    if (r.size != size) continue;
    coefficients_ = r.a;
    cap_ = r.cap;
    valid_ = 1;
  }
}

float PalmerBowlusFlume::Flow(float level, float) const {
  if (!valid_) return 0.0f;
  const float head = level > cap_ ? cap_ : level;
  // The polynomial has a constant term, so an empty flume needs its own exit: for the 18-inch size
  // it would otherwise report 0.0109 cfs at zero head.
  if (!(head > 0.0f)) return 0.0f;
  // Just above zero the fit can dip below 0, as for the 4-inch size at 0.005 ft (about -0.0002);
  // NonNegative makes that no flow.
  return NonNegative(Horner(coefficients_, 8, head));
}

void TrapezoidalFlume::Init(float p1, float p2, float, float, float, float) {
  valid_ = 0;
  // The angle is compared exactly, so only 45 and 60 themselves are accepted.
  if (p1 != 60.0f && p1 != 45.0f) return;
  // The negated range test also refuses an index that is not a number. Index 2 exists for 60
  // degrees alone.
  if (!(p2 >= 0.0f && p2 <= 2.0f) || (p2 == 2.0f && p1 != 60.0f)) return;
  // A 45-degree flume between sizes would take its cap from one model and its formula
  // from the other; the dialogs store whole sizes only.
  if (p1 == 45.0f && p2 != std::trunc(p2)) return;
  // Adding a half rounds the sum to the nearest code: 60 with index 1 gives 61.5, truncated to 61.
  const int code = TruncateCode(p1 + p2 + 0.5);
  for (const TrapezoidModel& m : kTrapezoidModels) {
    if (m.code != code) continue;
    angle_ = TruncateCode(p1);
    sizeIndex_ = TruncateCode(p2);
    cap_ = m.cap;
    k_ = m.k;
    n_ = m.n;
    valid_ = 1;
  }
}

float TrapezoidalFlume::Flow(float level, float) const {
  if (!valid_) return 0.0f;
  const float head = level > cap_ ? cap_ : level;
  if (angle_ == 45) {
    // The 45-degree ratings give their base flow at zero head on purpose.
    if (sizeIndex_ == 0) return NonNegative(Horner(k45SmallCoefficients, 4, head));
    // The large 45-degree flume at 1 ft gives 3.23 + 0.63 + 0.05 = 3.91 cfs.
    return NonNegative(3.23 * std::pow(double(head), 2.5) + 0.63 * std::pow(double(head), 1.5) + 0.05);
  }
  // This test has to stay below the 45-degree branch; placed above it, it would take away the base
  // flow those ratings give at zero head.
  if (!(head > 0.0f)) return 0.0f;
  return NonNegative(k_ * std::pow(double(head), double(n_)));
}
