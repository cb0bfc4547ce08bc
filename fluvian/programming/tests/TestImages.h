#pragma once
// Images that the programming tests share.
#include <cstring>

#include "fluvian/programming/ProgramImage.h"

// Every element of every field holds a different value (texts a run of letters), so that
// a field packed at the wrong place or with the wrong width shows.
inline ProgramImage PatternImage() {
  ProgramImage image;
  int n = 1;
  for (const FieldDescriptor& f : ProgramFieldTable()) {
    for (int i = 0; i < f.count; ++i, ++n) {
      void* at = FieldAddress(image, f, i);
      switch (f.held) {
        case HeldType::I16: {
          int16_t v = int16_t(n * 3);
          std::memcpy(at, &v, 2);
          break;
        }
        case HeldType::U16: {
          uint16_t v = uint16_t(n * 5);
          std::memcpy(at, &v, 2);
          break;
        }
        case HeldType::I32: {
          int32_t v = n * 7 % 65536;
          std::memcpy(at, &v, 4);
          break;
        }
        case HeldType::U32: {
          uint32_t v = 0x89ABCDEFu + n;
          std::memcpy(at, &v, 4);
          break;
        }
        case HeldType::F32: {
          float v = n * 0.25f;
          std::memcpy(at, &v, 4);
          break;
        }
        case HeldType::U8: {
          uint8_t v = uint8_t(n);
          std::memcpy(at, &v, 1);
          break;
        }
        case HeldType::Char: {
          char v = f.type == WireType::Text && i == f.count - 1 ? '\0' : char('A' + n % 26);
          std::memcpy(at, &v, 1);
          break;
        }
      }
    }
  }
  return image;
}

// Every option switched on: all channels logged, three sensors each, pacing, modem with
// three pagers, purge, power saving, storm on rain and level, a head/flow table and all
// alarms in use.
inline ProgramImage EverythingOnImage() {
  ProgramImage p;
  p.SiteId = 4711;
  std::strcpy(p.SiteLocation, "B\344ck\345n vid bron");
  p.MemoryMode = 1;
  for (int i = 0; i < 12; ++i) {
    p.Enabled[i] = 1;
    p.LogInterval[i] = int16_t(i % 4 == 0 ? 15 : 5);
  }
  for (int i = 0; i < 4; ++i) {
    p.DataLogEnable2[i] = 1;
    p.DataLogInterval2[i] = int16_t(10 + i);
  }
  std::memcpy(p.LevelPriorities, "135", 4);
  std::memcpy(p.VelocityPriorities, "345", 4);
  p.TotalizerFlowUnits = 6;
  p.TotalizerFlowMultiplier = 100;
  p.PrimaryDev = 17;
  p.HFTablePoints = 5;
  for (int i = 0; i < 5; ++i) {
    p.HFTableHead[i] = 0.5f * (i + 1);
    p.HFTableFlow[i] = 12.25f * (i + 1) * (i + 1);
  }
  p.VelocityDir = 1;
  p.PaceEnabled = 1;
  p.SamplePaceTrigger = 2500;
  p.ModemBoardPower = 1;
  p.ModemMethod = 0;
  p.PagerOption = 1;
  p.NumPagers = 3;
  std::strcpy(p.PagerNumber2, "0701234567");
  p.AutoPurge = 1;
  p.ExtendedPowerModeEnable = 1;
  p.StormMode = 1;
  p.StormTrigger = 3;
  p.StormPeriod[0] = 2;
  p.StormPeriod[1] = 30;
  for (int i = 0; i < 30; ++i) {
    p.AlarmChnlType[i] = i % 23;
    p.AlarmTriggerType[i] = i % 3;
    p.AlarmActionType[i] = uint16_t(1u << (i % 6));
    p.AlarmTripVal[i] = 1.5f * i;
    p.AlarmDeadBand[i] = 0.25f * i;
  }
  return p;
}
