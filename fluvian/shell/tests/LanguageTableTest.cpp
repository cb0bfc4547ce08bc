/*
 * Guards the language table in two ways: a hash over all slots catches any changed byte, and spot
 * checks show which texts sit at the slots that code refers to by name. Lookups go through
 * LangText, which gives an empty string outside the table, or straight to the array where a null
 * slot has a meaning. An intended text change therefore needs a new hash as well.
 */
#include <gtest/gtest.h>
#include <sodium.h>

#include <string>

#include "fluvian/shell/LanguageTable.h"

// The SHA-256 of every slot's bytes (each followed by 0x01, the empty slot as 0x00),
// computed from the text list when the table was generated.
TEST(LanguageTable, WholeTableIsByteExact) {
  crypto_hash_sha256_state st;
  crypto_hash_sha256_init(&st);
  for (int i = 0; i < kLanguageSlots; ++i) {
    const char* t = LanguageTable[i];
    if (!t) {
      unsigned char z = 0;
      crypto_hash_sha256_update(&st, &z, 1);
      continue;
    }
    // The length leaves out the closing zero. The 0x01 added after each text keeps the borders in
    // the hash, so moving a letter from one slot to the next changes the digest.
    crypto_hash_sha256_update(&st, reinterpret_cast<const unsigned char*>(t), std::char_traits<char>::length(t));
    unsigned char one = 1;
    crypto_hash_sha256_update(&st, &one, 1);
  }
  unsigned char digest[32];
  crypto_hash_sha256_final(&st, digest);
  // 32 bytes give 64 hex digits, plus the closing zero.
  char hex[65];
  sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
  EXPECT_STREQ(hex, "219d26a8ec1bb9d4c9b9e9bf05b281bda336cd516ec9c1aeb4c95725d2ae89bf");
}

TEST(LanguageTable, SlotsAndLists) {
  // The slot at LANG_MONTHS is blank, so months 1 to 12 index directly from it: + 1 is JAN and +
  // 12 is DEC. Weekdays have no such blank and begin with Sunday at + 0.
  struct Case {
    int slot;
    const char* text;
  } cases[] = {
      {0, "Version: 5.10.6"},
      {1, "Fluvian"},
      {LANG_MONTHS, "  "},
      {LANG_MONTHS + 1, "JAN"},
      {LANG_MONTHS + 12, "DEC"},
      {LANG_WEEKDAYS, "S\366ndag"},
      {LANG_WEEKDAYS_SHORT, "S\366n"},
      {LANG_UNITS, "  "},
      {LANG_UNITS + 52, "mm"},
      {LANG_READ_STATE, "ej inl\344st"},
      {LANG_DIAL_METHOD + 1, "ton"},
      {546, "\305&terg\345"},  // the hot-key marker stays in the table
      {638, "Denna operation resettar logger\r\noch all insamlad data\r\nForts\344tta ?"},
      {LANG_ABNORMAL_END,
       "Fluvian has terminated abnormally!\nPlease document the steps that caused the failure\nand contact technical "
       "support!\n"},
      {786, "Selected directory is not a valid site sub-directory (\"Site-...\")."},
      {LANG_REORG_REMINDER, "The Kestrum should be run before using Fluvian"},
  };
  for (const auto& c : cases) EXPECT_STREQ(LangText(c.slot), c.text) << "slot " << c.slot;
  EXPECT_STREQ(LangText(-1), "");
  EXPECT_STREQ(LangText(kLanguageSlots), "");
}

TEST(LanguageTable, ComPortListEndsAtTheEmptySlot) {
  std::vector<std::string> ports;
  // The null slot is the only thing that ends this loop; a text placed there would make the list
  // run on into whatever follows.
  for (int slot = LANG_COM_PORTS; LanguageTable[slot]; ++slot) ports.push_back(LanguageTable[slot]);
  ASSERT_EQ(ports.size(), 9u);
  EXPECT_EQ(ports.front(), "COM 1");
  EXPECT_EQ(ports.back(), "COM 9");
  EXPECT_EQ(LanguageTable[657], nullptr);
}
