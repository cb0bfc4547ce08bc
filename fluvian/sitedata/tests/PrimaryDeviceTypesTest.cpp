/*
 * Checks the rules for primary devices: which name and parameter units belong to a type, which
 * parameters are converted, and when two installations count as the same. The stored type number
 * goes through PrimaryDeviceOf, and for types 0 and 20 parameter 4 also selects the shape. Tables
 * of cases drive the tests, with unknown types, unknown shapes and NaN among them. The last test
 * also walks PrimaryDeviceVariants to tie the reversed flag to the line that describes it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "fluvian/shell/LanguageTable.h"
#include "fluvian/sitedata/PrimaryDeviceTypes.h"
#include "fluvian/sitedata/Units.h"

namespace {

// NaN compares unequal to everything, itself included, so checks on it need std::isnan.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Name, parameter units in the flow computation and the parameters converted to feet,
// by type and parameter 4.
TEST(PrimaryDeviceTypes, EveryDevice) {
  // Units left out of a row are zero. The unit and conversion columns are independent: type 6
  // takes inches and type 18 feet, yet neither row expects a conversion. Types 17 and 21 are
  // absent because they are table devices, tested separately.
  constexpr uint16_t F = UNIT_FT, I = UNIT_IN;
  struct Case {
    int type;
    float p4;
    int nameSlot;
    uint16_t units[6];
    const char* toFeet;  // '1' where the parameter is converted from metres to feet
  } cases[] = {
      {0, -1, 128, {F}, "100000"},
      {0, 0, 126, {F}, "100000"},
      {0, 1, 127, {F}, "100000"},
      {0, 1.9f, 127, {F}, "100000"},
      {0, 2, 129, {F, 0, 0, 0, F, F}, "100011"},
      {0, 3, 395, {}, "000000"},
      {0, -2, 395, {}, "000000"},
      {0, kNaN, 395, {}, "000000"},
      {0, 1e30f, 395, {}, "000000"},
      {1, 0, 120, {}, "000000"},
      {2, 0, 117, {F}, "100000"},
      {3, 0, 118, {F}, "100000"},
      {4, 0, 116, {F}, "100000"},
      {5, 1, 121, {0, I, F}, "001000"},
      {6, 0, 119, {I}, "000000"},
      {7, 0, 105, {F}, "100000"},
      {8, 0, 106, {F}, "100000"},
      {9, 0, 107, {F}, "100000"},
      {10, 0, 108, {I}, "000000"},
      {11, 0, 109, {I}, "000000"},
      {12, 0, 110, {I}, "000000"},
      {13, 0, 111, {}, "000000"},
      {14, 0, 298, {}, "000000"},
      {15, 0, 298, {}, "000000"},
      {16, 0, 114, {F}, "100000"},
      {18, 0, 115, {F, UNIT_CFS}, "000000"},
      {19, 0, 104, {}, "000000"},
      {20, -1, 124, {F, 0, 0, 0, 0, F}, "100001"},
      {20, 0, 122, {F}, "100000"},
      {20, 1, 123, {F, 0, 0, 0, 0, F}, "100001"},
      {20, 2, 125, {F, 0, 0, 0, F, F}, "100011"},
      {20, 5, 395, {}, "000000"},
      {20, kNaN, 395, {}, "000000"},
      {22, 0, 298, {}, "000000"},
      {-1, 0, 298, {}, "000000"},
      {100, 0, 298, {}, "000000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << " p4 " << c.p4);
    // With every other parameter at 1, a conversion from metres to feet gives about 3.28 and shows
    // up as a changed value.
    const float p[6] = {1, 1, 1, c.p4, 1, 1};
    const uint16_t metres[6] = {UNIT_M, UNIT_M, UNIT_M, UNIT_M, UNIT_M, UNIT_M};
    std::string name, lines[5];
    DescribePrimaryDevice(PrimaryDeviceOf(c.type), name, lines, 10, p, metres, UNIT_FT, UNIT_CFS, 1);
    EXPECT_EQ(name, LangText(c.nameSlot));
    uint16_t units[6];
    DeviceParameterUnits(PrimaryDeviceOf(c.type), p, units);
    float out[6];
    ConvertDeviceParameters(PrimaryDeviceOf(c.type), p, metres, out, UNIT_FT, UNIT_CFS, 1);
    for (int i = 0; i < 6; ++i) {
      EXPECT_EQ(units[i], c.units[i]) << "parameter " << i + 1;
      // The NaN test is needed because an untouched NaN also differs from itself and would count
      // as converted.
      const bool converted = out[i] != p[i] && !std::isnan(p[i]);
      EXPECT_EQ(converted, c.toFeet[i] == '1') << "parameter " << i + 1;
    }
  }
}

TEST(PrimaryDeviceTypes, TableDevicesTakeTheirFactorsFromTheTableUnits) {
  const float p[6] = {5, 5, 5, 5, 5, 5};
  const uint16_t u[6] = {};
  float out[6];
  ConvertDeviceParameters(PrimaryDevice::AreaVelocityTable, p, u, out, UNIT_CM, UNIT_M2, 1);
  // The parameter 5 is replaced by a factor, not scaled: 30.48 centimetres to a foot. The next
  // factor is square feet to a square metre, and the third parameter passes through.
  EXPECT_FLOAT_EQ(out[0], 30.48f);
  EXPECT_FLOAT_EQ(out[1], 10.76391f);
  EXPECT_EQ(out[2], 5);
  ConvertDeviceParameters(PrimaryDevice::HeadFlowTable, p, u, out, UNIT_M, UNIT_CFM, 1);
  EXPECT_FLOAT_EQ(out[0], 0.3048f);
  // 0.0166667 is 1/60 rounded, from cubic feet per minute to cubic feet per second.
  EXPECT_FLOAT_EQ(out[1], 0.0166667f);
}

TEST(PrimaryDeviceTypes, TableAndVelocityDevices) {
  std::string tables, velocity;
  // Starts below the first type and runs past 21, so numbers outside the known types are shown to
  // be neither. Type 21 belongs to both groups.
  for (int type = -1; type <= 23; ++type) {
    if (IsTableDeviceType(PrimaryDeviceOf(type))) tables += std::to_string(type) + " ";
    if (UsesVelocity(PrimaryDeviceOf(type))) velocity += std::to_string(type) + " ";
  }
  EXPECT_EQ(tables, "17 21 ");
  EXPECT_EQ(velocity, "20 21 ");
}

TEST(PrimaryDeviceTypes, ShapeOfParameterTruncatesAndRefusesWhatNamesNoShape) {
  // Truncation is toward zero, so -0.5 gives shape 0 where rounding down would give -1. Infinity,
  // NaN and -3e38 do not fit an int, and converting them is undefined in C++, so they must be
  // refused before the cast.
  const struct {
    float p4;
    int shape;
  } cases[] = {{-1, -1},
               {-1.9f, -1},
               {-0.5f, 0},
               {0, 0},
               {2.99f, 2},
               {3, kNoShape},
               {-2, kNoShape},
               {kNaN, kNoShape},
               {std::numeric_limits<float>::infinity(), kNoShape},
               {-3e38f, kNoShape}};
  for (const auto& c : cases) EXPECT_EQ(ShapeOfParameter(c.p4), c.shape) << c.p4;
}

// The parameters that tell one installation from another, and the stored flag that the
// flow equation reads the other way round.
TEST(PrimaryDeviceTypes, SameDeviceAndReversedFlag) {
  // Parameters not written in a row are zero. Just the distinguishing ones count: for type 0 the
  // slope does and the width does not, and two sizes of type 7 are the same device. NaN equals
  // nothing, so a device holding it does not even match itself.
  struct Case {
    const char* what;
    int typeA;
    float a[6];
    int typeB;
    float b[6];
    bool same;
  } cases[] = {
      {"Manning, another slope", 0, {1, 0.01f, 0.013f, 0}, 0, {1, 0.02f, 0.013f, 0}, false},
      {"Manning, another width only", 0, {1, 0.01f, 0.013f, 0}, 0, {2, 0.01f, 0.013f, 0}, true},
      {"V-notch weir, another angle", 1, {90}, 1, {60}, false},
      {"compound V-notch, another contraction", 5, {90, 6, 2, 0}, 5, {90, 6, 2, 1}, false},
      {"compound V-notch, another width only", 5, {90, 6, 2, 1}, 5, {90, 6, 3, 1}, true},
      {"trapezoidal flume, another angle", 13, {60, 1}, 13, {45, 1}, false},
      {"area-velocity, another shape", 20, {1, 0, 0, 0}, 20, {1, 0, 0, 1}, false},
      {"H flume, another size", 7, {1}, 7, {2}, true},
      {"another type", 7, {1}, 8, {1}, false},
      {"an unknown type", 30, {1}, 30, {2}, true},
      {"a parameter that is not a number", 1, {kNaN}, 1, {kNaN}, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SameDevice(PrimaryDeviceOf(c.typeA), c.a, PrimaryDeviceOf(c.typeB), c.b), c.same) << c.what;

  // Only the compound V-notch weir's contraction flag is reversed, whatever it holds.
  for (const PrimaryDeviceVariant& v : PrimaryDeviceVariants()) {
    float p[6] = {3, 3, 3, 0, 3, 3};
    ToEquationFlags(v.type, p);
    EXPECT_EQ(p[3], v.type == PrimaryDevice::CompoundVNotchWeir ? 1.0f : 0.0f) << StoredNumber(v.type);
    // A negative reversedFlag means the variant has none. Otherwise a contraction line must exist
    // for that same parameter, so that the text and the equation speak of one flag.
    if (v.reversedFlag >= 0) {
      bool described = false;
      for (const DeviceLineRow& line : v.lines)
        described = described || (line.kind == DeviceLine::Contraction && line.param == v.reversedFlag);
      EXPECT_TRUE(described) << StoredNumber(v.type);
    }
    // Any nonzero flag counts as set: 7 becomes 0, where computing 1 - 7 would give -6. Other
    // types keep their 7.
    p[3] = 7;
    ToEquationFlags(v.type, p);
    EXPECT_EQ(p[3], v.type == PrimaryDevice::CompoundVNotchWeir ? 0.0f : 7.0f) << StoredNumber(v.type);
  }
}

}  // namespace
