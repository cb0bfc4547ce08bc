// phones.dat: what any text reads to, what a written book reads back as, and the default
// file on first use.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "fluvian/link/PhoneBook.h"
#include "fluvian/shell/KeptFiles.h"
#include "fluvian/shell/LanguageTable.h"
#include "fluvian/shell/ProgramDir.h"
#include "fluvian/sitedata/tests/RecordingUi.h"
#include "platform/testsupport/TestSupport.h"

namespace {

TEST(PhoneBook, ReadsAnyText) {
  struct Case {
    const char* text;
    bool ok;
    std::vector<PhoneEntry> entries;
  } cases[] = {
      {"2|\r\n1|555-1234|North creek|\r\n2|555-9|South|\r\n", true, {{"555-1234", "North creek"}, {"555-9", "South"}}},
      {"2|\n1|555\n", true, {{"555", ""}, {"", ""}}},            // missing field and line read empty
      {"1|\r\n7|5|d|extra|\r\n2|x|y|\r\n", true, {{"5", "d"}}},  // entry number unused; count rules
      {"0|\r\n", true, {}},
      {"", false, {}},
      {"abc|\r\n1|5|d|\r\n", false, {}},
      {"99999999999999|\r\n", true, std::vector<PhoneEntry>(kPhoneBookMax)},  // capped, no overflow
  };
  for (const Case& c : cases) {
    std::vector<PhoneEntry> entries{{"stale", "stale"}};
    EXPECT_EQ(ParsePhoneBook(c.text, entries), c.ok) << c.text;
    ASSERT_EQ(entries.size(), c.entries.size()) << c.text;
    for (size_t i = 0; i < entries.size(); ++i) {
      EXPECT_EQ(entries[i].number, c.entries[i].number) << c.text;
      EXPECT_EQ(entries[i].description, c.entries[i].description) << c.text;
    }
  }
  // Fields are cut to what the windows hold: 39 and 99 characters.
  std::vector<PhoneEntry> entries;
  ASSERT_TRUE(ParsePhoneBook("1|\r\n1|" + std::string(60, '5') + "|" + std::string(600, 'a') + "|\r\n", entries));
  EXPECT_EQ(entries[0].number.size(), 39u);
  EXPECT_EQ(entries[0].description.size(), 99u);
}

TEST(PhoneBook, WrittenBookReadsBackAndFirstUseWritesTheDefault) {
  testsupport::TestDirs dirs;
  SetProgramDir(platform::FilePath(dirs.Home()));
  std::vector<PhoneEntry> entries;
  ASSERT_TRUE(ReadPhoneBook(entries));
  ASSERT_EQ(entries.size(), 10u);
  EXPECT_EQ(entries[9].number, "555-5555");
  EXPECT_EQ(entries[9].description, "Ingen information");
  EXPECT_EQ(testsupport::ReadFile(PhoneBookPath().Utf8()).substr(0, 25), "10|\r\n1|555-5555|Ingen inf");

  entries[0] = {"555-0101", ""};
  entries[1] = {"555-0202",
                "Norra b\xE4"
                "cken \xE5"};  // window text: "Norra bäcken å"
  ASSERT_TRUE(WritePhoneBook(entries));
  std::vector<PhoneEntry> back;
  ASSERT_TRUE(ReadPhoneBook(back));
  EXPECT_EQ(back[0].number, "555-0101");
  EXPECT_EQ(back[0].description, "");
  EXPECT_EQ(back[1].description,
            "Norra b\xE4"
            "cken \xE5");
  EXPECT_FALSE(IsPhoneBookField("a|b"));
  EXPECT_FALSE(IsPhoneBookField("a\nb"));
  EXPECT_TRUE(IsPhoneBookField("Norra bäcken"));
}

// A first phone book that cannot be written names its file as the window shows it, however
// long the path.
TEST(PhoneBook, ABookThatCannotBeWrittenIsNamed) {
  testsupport::TestDirs dirs;
  RecordingUi ui;
  const std::string missing = dirs.Path("saknas \xC3\xA5/") + std::string(700, 'x');
  ::setenv("FLUVIAN_HOME", missing.c_str(), 1);  // restored by TestDirs
  SetProgramDir(platform::FilePath(missing + "/fluvian"));
  std::vector<PhoneEntry> entries;
  EXPECT_FALSE(ReadPhoneBook(entries));
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, std::string(LangText(287)) + "\n     " + testsupport::Shown(missing + "/phones.dat"));
}

}  // namespace

namespace {

// A phone book that is there but cannot be read: the defaults serve the run, the user is
// told once, and the file is replaced only by a change the user agrees to.
TEST(PhoneBook, AnUnreadableBookIsKeptAndReplacedOnlyWithConsent) {
  for (const testsupport::UnreadableKind& c : testsupport::UnreadableKinds()) {
    SCOPED_TRACE(c.name);
    testsupport::TestDirs dirs;
    SetProgramDir(platform::FilePath(dirs.Home()));
    ForgetKeptFiles();
    RecordingUi ui;
    c.make(PhoneBookPath().Utf8());
    struct stat before {};
    ASSERT_EQ(::lstat(PhoneBookPath().c_str(), &before), 0);
    std::vector<PhoneEntry> entries;
    ASSERT_TRUE(ReadPhoneBook(entries));
    EXPECT_EQ(entries.size(), 10u);
    ASSERT_TRUE(ReadPhoneBook(entries));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].text.find(testsupport::Shown(PhoneBookPath().Utf8())), std::string::npos)
        << ui.messages[0].text;
    EXPECT_NE(ui.messages[0].text.find(c.reason), std::string::npos) << ui.messages[0].text;
    EXPECT_FALSE(PhoneBookMayBeWritten(entries));  // nothing changed: nothing to ask
    EXPECT_TRUE(ui.questions.empty());
    entries[0].number = "555-0101";
    EXPECT_FALSE(PhoneBookMayBeWritten(entries));  // no
    ASSERT_EQ(ui.questions.size(), 1u);
    struct stat after {};
    ASSERT_EQ(::lstat(PhoneBookPath().c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode, before.st_mode);
    ui.answers = {ANSWER_YES};
    EXPECT_TRUE(PhoneBookMayBeWritten(entries));
  }
  ForgetKeptFiles();
}

}  // namespace
