#pragma once
// What the shell and the other subsystems' windows use of the program windows. The
// entries are bound by BindProgrammingServices; one left empty shows "Funktion ej
// inlaggd" where a user reaches it.
#include <functional>

class ProgramImage;

struct ProgrammingServices {
  // The template model window "LOGGER_WIN"; no result.
  std::function<void()> openTemplateModelWindow;
  // The remote program window "ONQ4A_RP_WIN" on a copy of the image, for the logger type.
  std::function<void(const ProgramImage* image, int loggerType)> openRemoteProgramWindow;
};
