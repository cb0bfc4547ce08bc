#pragma once
// Which setting items the program windows offer for each model, and what each item event
// opens: the item window (class and layout), chosen by model, and the fields of the
// host's image that the item window receives, in constructor order. The windows build
// themselves from the resolved arguments; this table is the only place that says which
// window edits which fields.
#include <cstdint>
#include <span>
#include <vector>

#include "fluvian/flow/PrimaryDeviceRef.h"
#include "fluvian/programming/ProgramImage.h"
#include "fluvian/shell/InstrumentModels.h"

// The events of the program windows' setting and real-time entries; the level
// adjustment of sensor n (0..2) sends ITEM_LEVEL_ADJUST + n.
enum ItemEvent : int {
  ITEM_SET_CLOCK = 10006,
  ITEM_TOGGLE_SAMPLER = 10007,
  ITEM_VELOCITY_SENSOR = 10008,
  ITEM_RAIN_START = 10009,
  ITEM_SITE = 10010,
  ITEM_CHANNEL_ALARMS = 10012,
  ITEM_COMMUNICATION = 10013,
  ITEM_DATA_LOGGING = 10014,
  ITEM_LEVEL_SENSOR = 10015,
  ITEM_PRIMARY_DEVICE = 10016,
  ITEM_SAMPLER_OUTPUT = 10017,
  ITEM_SYSTEM_ALARMS = 10018,
  ITEM_LEVEL_ADJUST = 10020,
};

// One entry of the setting list: its language text, the event it sends, the models that offer it.
struct SettingItem {
  int textSlot;
  int event;
  ModelSet models;
};
std::span<const SettingItem> SettingItemTable();
// The setting items of a model in list order (none for the sampler, model 0).
std::vector<SettingItem> SettingItemsForModel(int modelCode);

enum class ItemArgKind : uint8_t {
  Field,          // a pointer to element `index` of the field
  Value,          // the field element's value at the moment the window is built
  ModelCode,      // the host's model code
  ResetFlag,      // the host's reset-needed flag
  Constant,       // the number `constant`
  ModelIn,        // 1 when the host's model is in `models`, else 0
  PrimaryDevice,  // the primary-device pointers of the host's image
  DeviceMask,     // the host's primary-device availability set, reset for its model
};

struct ItemArg {
  ItemArgKind kind;
  const char* field = nullptr;
  int index = 0;
  int constant = 0;
  ModelSet models = 0;
};

struct ItemEditor {
  int event;
  ModelSet models;
  bool remoteOnly;  // offered by the remote window only (it acts on the instrument)
  const char* windowClass;
  const char* layout;
  std::span<const ItemArg> args;
};

struct ItemArgument {
  ItemArgKind kind = ItemArgKind::Constant;
  void* field = nullptr;                        // Field
  const FieldDescriptor* descriptor = nullptr;  // Field and Value
  int32_t value = 0;                            // Value, ModelCode, Constant, ModelIn
  int16_t* resetNeeded = nullptr;               // ResetFlag
  PrimaryDeviceRef device;                      // PrimaryDevice
};

std::span<const ItemEditor> ItemEditorTable();
// The item window for an event and model, or nullptr when the event opens nothing there.
// The offline editor passes remoteHost false.
const ItemEditor* FindItemEditor(int event, int modelCode, bool remoteHost);
// Whether a host's item event opens an item window for some model.
bool IsItemEvent(int event, bool remoteHost);
// The constructor arguments of an item window, in order, over the host's image.
std::vector<ItemArgument> ResolveItemArguments(const ItemEditor& editor, ProgramImage& image, int modelCode,
                                               int16_t* resetNeeded);
// The primary device of a program image, for the chooser and the device windows.
PrimaryDeviceRef PrimaryDeviceRefOf(ProgramImage& image);
