#pragma once
// The site browser's row codes. What the site data's windows post to each other is in
// WindowEvents.h.
#include "fluvian/shell/WindowEvents.h"

constexpr int EV_SITE_DELETE = 40000;  // a browser row, by mode
constexpr int EV_SITE_OPEN = 40001;
constexpr int EV_SITE_OPEN_TEXT = 40002;
