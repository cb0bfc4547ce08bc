#pragma once
// The primary-device windows' own codes: a unit item of the weir crest dialog, the
// chooser's entries, the head/flow table windows' buttons and the summary and simulator
// buttons. What these windows post to each other is in WindowEvents.h.
#include "fluvian/shell/windows/EventCodes.h"

constexpr int EV_WEIR_UNITS_CHANGED = 10458;

// The chooser's entries send 10010 + entry.
constexpr int EV_DEVICE_FIRST = 10010;
constexpr int EV_DEVICE_LAST = 10035;

// The head/flow table window and its point editor.
constexpr int EV_TABLE_EDIT = 10000;
constexpr int EV_TABLE_OK = 10001;
constexpr int EV_POINT_NEXT = 10002;
constexpr int EV_POINT_PREVIOUS = 10003;
constexpr int EV_POINT_FINISH = 10004;
constexpr int EV_POINT_CANCEL = 10005;
constexpr int EV_TABLE_HEAD_UNIT = 10007;  // 10007..10010: in., cm, ft, m

// The summary window's change button and the flow simulator's buttons.
constexpr int EV_PD_EDIT = 10002;
constexpr int EV_SIM_CALCULATE = 10000;
constexpr int EV_SIM_RETURN = 10001;
constexpr int EV_SIM_CHANGE_DEVICE = 10002;
