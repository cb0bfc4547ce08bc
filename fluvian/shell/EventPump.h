#pragma once
// The busy phase's pump and abort flag, for code that runs long exchanges on the GUI
// thread without a window of its own (the instrument link waits between port polls).
// The windowed shell installs the real pump; without it PumpEvents does nothing.

// 1 after Esc was pressed during a busy phase; cleared when a busy window opens or ends.
extern unsigned char AbortRequested;

using PumpEventsHook = void (*)();
void SetPumpEventsHook(PumpEventsHook hook);
// Handles the waiting events without blocking (input is dropped, Esc sets AbortRequested).
void PumpEvents();
