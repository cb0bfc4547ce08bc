#include "fluvian/flow/WeirEquations.h"

#include <cmath>

#include "fluvian/flow/EquationMath.h"

using flowmath::NonNegative;
using flowmath::TruncateCode;

namespace {

constexpr float kWeirHeadCap = 3.0f;
constexpr float kMaxCrestLength = 80.0f;

bool AngleOk(float angle) { return angle >= 22.5f && angle <= 120.0f; }
bool CrestLengthOk(float length) { return length > 0.0f && length <= kMaxCrestLength; }

// Francis: flow over a rectangular crest of length L, shortened by 0.1 H at each end
// contraction.
double CrestFlow(double length, double head, bool contracted) {
  const double effective = contracted ? length - 0.2 * head : length;
  return effective * 3.33 * std::pow(head, 1.5);
}

}  // namespace

float VNotchCoefficient(float angleDegrees) {
  // The half angle goes to radians with the divisor the rating was made with.
  return static_cast<float>(2.498762 * std::tan((angleDegrees / 2.0) / 57.2958));
}

float CappedWeir::Flow(float level, float) const {
  if (!valid_) return 0.0f;
  const float head = level > kWeirHeadCap ? kWeirHeadCap : level;
  if (head <= 0.0f) return 0.0f;
  return NonNegative(Rating(head));
}

void VNotchWeir::Init(float p1, float, float, float, float, float) {
  valid_ = AngleOk(p1) ? 1 : 0;
  if (valid_) k_ = VNotchCoefficient(p1);
}

double VNotchWeir::Rating(double head) const { return k_ * std::pow(head, 2.5); }

void CrestWeir::Init(float p1, float, float, float, float, float) {
  valid_ = CrestLengthOk(p1) ? 1 : 0;
  if (valid_) length_ = p1;
}

double ContRectWeir::Rating(double head) const { return CrestFlow(length_, head, true); }

double NonContRectWeir::Rating(double head) const { return CrestFlow(length_, head, false); }

double CipollettiWeir::Rating(double head) const { return length_ * 3.367 * std::pow(head, 1.5); }

void CompoundVNotchWeir::Init(float p1, float p2, float p3, float p4, float, float) {
  valid_ = 1;
  if (!AngleOk(p1) || !CrestLengthOk(p3) || p2 <= 0.0f || p2 > 120.0f) valid_ = 0;
  if (!valid_) return;
  notchDepth_ = p2;
  k_ = VNotchCoefficient(p1);
  contracted_ = TruncateCode(p4) != 0 ? 1 : 0;
  length_ = p3;
}

float CompoundVNotchWeir::Flow(float level, float) const {
  if (!valid_) return 0.0f;
  const double notchTop = notchDepth_ / 12.0;  // ft
  // Like the other weirs, the head may stand at most 3 ft above the crest.
  double head = level > notchTop + 3.0 ? notchTop + 3.0 : double(level);
  if (head <= 0.0) return 0.0f;
  double crest = 0.0;
  if (12.0 * head > notchDepth_) {
    crest = CrestFlow(length_, head - notchTop, contracted_ != 0);
    if (crest < 0.0) crest = 0.0;
    head = notchTop;
  }
  double notch = k_ * std::pow(head, 2.5);
  if (notch < 0.0) notch = 0.0;
  return static_cast<float>(notch + crest);
}

// ---------------------------------------------------------------------------------
// Thelmar weir.

namespace {

constexpr int kThelmarSizeInches[kThelmarSizes] = {6, 8, 10, 12, 15};

// The published rating rows (cfs at the grid index k, head 5 + 2k mm) of the 6, 8,
// 10, 12 and 15 inch weirs.
struct ThelmarRow {
  int k;
  double q[kThelmarSizes];
};
constexpr ThelmarRow kThelmarRows[] = {
    {0, {8.82e-05, 8.82e-05, 8.82e-05, 8.82e-05, 8.82e-05}},
    {1, {0.000177931, 0.000177931, 0.000177931, 0.000177931, 0.000177931}},
    {2, {0.00040228, 0.00040228, 0.00040228, 0.00040228, 0.00040228}},
    {5, {0.00164625, 0.00164625, 0.00164625, 0.00164625, 0.00164625}},
    {10, {0.00570773, 0.00570773, 0.00570773, 0.00570773, 0.00570773}},
    {15, {0.0136249, 0.0174682, 0.0213208, 0.024307, 0.0266433}},
    {20, {0.0276428, 0.0358493, 0.0440341, 0.0501921, 0.0587328}},
    {30, {0.0631424, 0.0838289, 0.100601, 0.114681, 0.134176}},
    {32, {0.0714727, 0.0950153, 0.114015, 0.128838, 0.150747}},
    {45, {0.0714727, 0.17804, 0.215421, 0.252044, 0.297408}},
    {47, {0.0714727, 0.19215, 0.233461, 0.277805, 0.32891}},
    {60, {0.0714727, 0.19215, 0.353387, 0.439258, 0.525346}},
    {61, {0.0714727, 0.19215, 0.362918, 0.451095, 0.539503}},
    {70, {0.0714727, 0.19215, 0.362918, 0.559818, 0.669749}},
    {80, {0.0714727, 0.19215, 0.362918, 0.559818, 0.814353}},
    {90, {0.0714727, 0.19215, 0.362918, 0.559818, 0.959545}},
};

constexpr double kThelmarFirstHead = 0.016404199;      // ft, 5 mm
constexpr double kThelmarGridStep = 0.00656167979004;  // ft, 2 mm

double GridMillimetres(int k) { return 5.0 + 2.0 * k; }

// Grid rows between published rows follow a power law through their two published
// neighbours (a straight line in log flow against log head).
ThelmarRating BuildThelmarRatings() {
  ThelmarRating r{};
  for (int k = 0; k < kThelmarGridPoints; ++k) r.head[k] = std::round(GridMillimetres(k) / 304.8 * 1e9) / 1e9;
  constexpr int rows = sizeof kThelmarRows / sizeof kThelmarRows[0];
  for (int i = 0; i + 1 < rows; ++i) {
    const ThelmarRow& a = kThelmarRows[i];
    const ThelmarRow& b = kThelmarRows[i + 1];
    const double la = std::log(GridMillimetres(a.k)), lb = std::log(GridMillimetres(b.k));
    for (int s = 0; s < kThelmarSizes; ++s) {
      r.flow[s][a.k] = a.q[s];
      r.flow[s][b.k] = b.q[s];
      if (a.q[s] == b.q[s]) {
        for (int k = a.k + 1; k < b.k; ++k) r.flow[s][k] = a.q[s];
        continue;
      }
      const double qa = std::log(a.q[s]), qb = std::log(b.q[s]);
      for (int k = a.k + 1; k < b.k; ++k) {
        const double t = (std::log(GridMillimetres(k)) - la) / (lb - la);
        r.flow[s][k] = std::exp(qa + t * (qb - qa));
      }
    }
  }
  return r;
}

}  // namespace

const ThelmarRating& ThelmarRatings() {
  static const ThelmarRating ratings = BuildThelmarRatings();
  return ratings;
}

int ThelmarSizeIndex(int sizeInches) {
  for (int i = 0; i < kThelmarSizes; ++i)
    if (kThelmarSizeInches[i] == sizeInches) return i;
  return -1;
}

void ThelmarWeir::Init(float p1, float, float, float, float, float) {
  size_ = TruncateCode(p1);
  index_ = ThelmarSizeIndex(size_);
  valid_ = index_ >= 0 ? 1 : 0;
  if (!valid_) index_ = 0;
}

float ThelmarWeir::Flow(float level, float) const {
  if (!valid_) return 0.0f;
  const ThelmarRating& r = ThelmarRatings();
  const auto& q = r.flow[index_];
  const double h = level;
  // Below the first grid head the first value holds, also for no water at all; above
  // the last one the last value holds.
  if (h <= kThelmarFirstHead) return static_cast<float>(q[0]);
  const int k = static_cast<int>(std::fmin((h - kThelmarFirstHead) / kThelmarGridStep, 1e6));
  if (k >= kThelmarGridPoints - 1) return static_cast<float>(q[kThelmarGridPoints - 1]);
  const double h0 = r.head[k], h1 = r.head[k + 1];
  return static_cast<float>(q[k] + (q[k + 1] - q[k]) * (h - h0) / (h1 - h0));
}
