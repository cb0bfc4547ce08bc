#pragma once
// The program's texts, fixed at build time, named by slot number. Every text is
// Windows-1252; slot 657 holds no text.
constexpr int kLanguageSlots = 792;
extern const char* const LanguageTable[kLanguageSlots];

// The text of a slot; "" for the empty slot or a slot outside the table.
inline const char* LangText(int slot) {
  if (slot < 0 || slot >= kLanguageSlots || !LanguageTable[slot]) return "";
  return LanguageTable[slot];
}

// First slots of the indexed lists (a list element is first slot + index).
enum LanguageList : int {
  LANG_MONTHS = 188,          // month 1..12; 0 gives two blanks
  LANG_WEEKDAYS = 202,        // 0 = Sunday
  LANG_WEEKDAYS_SHORT = 209,  // 0 = Sunday
  LANG_UNITS = 216,           // unit code 0..52; 0 gives two blanks
  LANG_READ_STATE = 269,      // 0 not read, 1 read
  LANG_DIAL_METHOD = 273,     // 0 pulse, 1 tone
  LANG_COM_PORTS = 648,       // port index 0..8, ends at the empty slot 657
  LANG_SITE_FILE_ERRORS = 735,
};

// Slots named by several parts of the program.
enum LanguageSlot : int {
  LANG_VERSION = 0,
  LANG_PRODUCT = 1,
  LANG_NOTICE = 201,
  LANG_NOTE = 393,
  LANG_ERROR = 394,
  LANG_VALUE_OUT_OF_RANGE = 396,
  LANG_ABNORMAL_END = 658,
  LANG_UNEXPECTED_ERROR = 669,
  LANG_REORG_REMINDER = 791,
};
