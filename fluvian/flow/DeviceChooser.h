#pragma once
// The entries of the primary-device chooser ("RP_PRIMARY_DEV_WIN"), one row each: the
// button and its event, the defaults written before the dialog opens, the
// dialog with the arguments it is built with, and the device the dialog makes. The
// chooser window walks these rows; it holds no per-device code of its own.
#include <span>

#include "fluvian/flow/PrimaryDeviceRef.h"
#include "fluvian/sitedata/PrimaryDeviceTypes.h"

// One constructor argument of a device dialog.
// Pn points to parameter n, Un to its unit code; Reference is the chooser's whole
// reference and Kind the entry's kind number, by value.
enum class DeviceArg : unsigned char { Type, P1, P2, P3, P4, P5, P6, U1, U2, U3, U4, U5, U6, Reference, Kind };

// An entry that writes no defaults.
constexpr PrimaryDevice kNoDefaults = PrimaryDeviceOf(-1);

struct DeviceChooserEntry {
  int event;
  const char* child;           // the button in the layout
  PrimaryDevice defaultsType;  // defaults written unless the device already has this type; kNoDefaults
  int defaultsShape;
  const char* dialogClass;  // null: no dialog, the entry sets its type itself
  const char* dialogLayout;
  int kind;                         // tells a shared dialog which device it edits; -1: none
  std::span<const DeviceArg> args;  // the dialog's constructor arguments, in order
  PrimaryDevice resultType;         // the type the device has after the dialog's OK
  int resultShape;                  // the shape written into parameter 4 (kAnyShape: none)
};

// The 26 entries, in list order (entry i sends event 10010 + i).
std::span<const DeviceChooserEntry> DeviceChooserEntries();
// The entry that sends an event; null for any other event.
const DeviceChooserEntry* FindDeviceChooserEntry(int event);

// The language slot of an entry's caption: the name of the device it makes.
int DeviceChooserCaptionSlot(const DeviceChooserEntry& entry);

// What picking an entry does before a dialog opens: the entry without a dialog writes its
// type; any other entry writes its defaults when the device's type differs from the
// defaults' type. True when the entry's dialog is to open.
bool PrepareDeviceChoice(const DeviceChooserEntry& entry, const PrimaryDeviceRef& ref);

// The pointer that a pointer argument hands over; null for Reference and Kind.
void* DeviceArgPointer(const PrimaryDeviceRef& ref, DeviceArg arg);
