#pragma once
// What a window's code relies on in its layout: the layout's own class, and each child
// it looks up with the class it expects and the event code it must carry. Each window
// library's tests hold one row per window and check them against the assembled
// "ui.znc" (the layout parser needs no display), so a renamed child or a changed code
// fails the build's tests, not a user.
#include <span>
#include <string>
#include <vector>

#include "fluvian/shell/windows/WindowPattern.h"
#include "platform/kit/ZafLayout.h"

struct LayoutChild {
  const char* name;
  const char* className = nullptr;  // nullptr: any class
  int value = 0;                    // the event code it carries; 0: not checked
};

struct LayoutContract {
  const char* layout;
  const char* className;  // ZafWindow, ZafDialogWindow, ZafMDIWindow ...
  std::vector<LayoutChild> children;
  // The window's text rows: every child they name must be in the layout.
  std::span<const FormText> texts = {};
};

// The faults of the layout file against the contract, one line each; empty when the
// layout holds everything the window uses.
std::vector<std::string> CheckLayoutContract(const zaf::LayoutFile& file, const LayoutContract& contract);

// Reads and parses a layout file; false with the reason in error.
bool LoadLayoutFile(const platform::FilePath& path, zaf::LayoutFile& file, std::string& error);
