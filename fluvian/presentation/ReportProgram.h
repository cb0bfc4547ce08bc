#pragma once
// The parts of a site file's stored instrument program that the report uses: the
// primary device and the totaliser settings. Kept apart from the program image's own
// header so that the report engine does not see both libraries' template constants.
#include <cstdint>
#include <string>
#include <vector>

struct ReportProgram {
  int32_t primaryDevice = -1;
  float args[6] = {};
  int32_t argUnits[6] = {};
  int32_t headUnits = 0;
  int32_t flowUnits = 0;
  int16_t tablePoints = 0;
  float table[200] = {};
  int32_t totalizerUnits = 4;
  int32_t totalizerMultiplier = 1000;
};

// Loads the program that the site file's Template block holds: 0, or the program
// image's error code.
int LoadReportProgram(const std::string& sitePath, ReportProgram& out);

// What the program image needs of the site file, read once.
struct SiteTemplateData {
  int openError = 16;
  int signatureError = 1;
  unsigned version = 0;
  uint64_t size = 0;
  int templateVersion = -1;
  bool templateRead = false;
  std::vector<uint8_t> bytes;  // the Template block with its size words
};
SiteTemplateData ReadSiteTemplateData(const std::string& sitePath);
