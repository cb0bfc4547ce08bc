#pragma once
// Codes that pass between the site data's own windows.
constexpr int EV_SITE_MAIN_CLOSED = 10908;  // site window closed after its graph
constexpr int EV_DIRS_CHANGED = 10915;      // the current data directory changed
constexpr int EV_SITE_DELETE = 40000;       // a browser row, by mode
constexpr int EV_SITE_OPEN = 40001;
constexpr int EV_SITE_OPEN_TEXT = 40002;
