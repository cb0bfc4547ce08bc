/*
 * Drives the real converter dialog through its widgets and checks both what it shows and what it
 * leaves in the settings store. Each test calls App() before it creates a widget and stores its
 * settings before it constructs the dialog. The widgets are found by object name, and button
 * clicks take effect before click() returns, so results are checked on the next line.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>

#include "pellix/ConverterDlg.h"
#include "pellix/tests/Fixtures.h"
#include "platform/system/Files.h"
#include "platform/system/Settings.h"
#include "platform/testsupport/TestSupport.h"

using namespace pellix;
using pellix::test::RecordingSink;
using platform::SettingsStore;

namespace {

// Qt allows one application object per process, and it must exist before any widget, so it is
// created on the first call and then shared. It keeps using argc and argv after construction,
// which is why they are static too.
QApplication& App() {
  static int argc = 1;
  static char name[] = "pellix_gui_test";
  static char* argv[] = {name, nullptr};
  static QApplication app(argc, argv);
  return app;
}

template <class T>
T* Child(QWidget& w, const char* name) {
  // The search needs both the type and the object name to match, so renaming a widget or changing
  // its class fails here, with the name printed.
  T* child = w.findChild<T*>(name);
  EXPECT_NE(child, nullptr) << name;
  return child;
}

}  // namespace

TEST(ConverterDialog, AddDumpAndExit) {
  App();
  testsupport::TestDirs dirs;
  const std::string site = test::CopyFixture("v4.123", dirs.Root());
  // Stored as off, yet the box is expected to show as checked below, because "All" overrides the
  // single blocks.
  ASSERT_TRUE(SettingsStore::WriteDword(kPellixKey, "Dump TimeSerial", 0));

  ConverterDlg dialog(false);
  RecordingSink sink;
  dialog.SetMessageSink(&sink);
  // Stands in for the file chooser, so the test does not wait for a user, and returns the same
  // path twice to show that duplicates stay listed.
  dialog.chooseFiles = [&](QWidget*, const QString&) {
    return QStringList{QString::fromStdString(site), QString::fromStdString(site)};
  };
  // isVisible is false for every child of a window that is not shown, so without this the check on
  // the FlowLink button would prove nothing.
  dialog.show();

  auto* csv = Child<QPushButton>(dialog, "dumpCsvButton");
  auto* flowLink = Child<QPushButton>(dialog, "dumpFlowLinkButton");
  auto* list = Child<QListWidget>(dialog, "siteFiles");
  EXPECT_FALSE(csv->isEnabled());
  EXPECT_FALSE(flowLink->isVisible());  // "FlowLink Dump Enabled" is not set
  // "All" is on by default: the block boxes are set and disabled.
  EXPECT_TRUE(Child<QCheckBox>(dialog, "allBox")->isChecked());
  EXPECT_FALSE(Child<QCheckBox>(dialog, "timeSerialBox")->isEnabled());
  EXPECT_TRUE(Child<QCheckBox>(dialog, "timeSerialBox")->isChecked());

  Child<QPushButton>(dialog, "addButton")->click();
  ASSERT_EQ(list->count(), 2);
  EXPECT_EQ(list->item(0)->text(), ".../v4.123");
  EXPECT_TRUE(csv->isEnabled());

  // Clearing "All" gives the boxes back with their states.
  Child<QCheckBox>(dialog, "allBox")->click();
  EXPECT_TRUE(Child<QCheckBox>(dialog, "timeSerialBox")->isEnabled());
  Child<QCheckBox>(dialog, "timeSerialBox")->setChecked(false);

  csv->click();
  // One message closes the whole run, although two entries were converted.
  EXPECT_EQ(sink.infos, std::vector<std::string>{"Processing Complete"});
  EXPECT_TRUE(sink.errors.empty());
  EXPECT_EQ(Child<QProgressBar>(dialog, "progress")->value(), 0);
  const std::string out = testsupport::ReadFile(site + ".csv");
  EXPECT_EQ(out.find("TimeSerialBlk:"), std::string::npos);
  EXPECT_NE(out.find("ChannelsBlk:"), std::string::npos);

  // Removal works on the selected rows, so only the second entry goes.
  list->item(1)->setSelected(true);
  Child<QPushButton>(dialog, "removeButton")->click();
  EXPECT_EQ(list->count(), 1);
  Child<QPushButton>(dialog, "clearButton")->click();
  EXPECT_EQ(list->count(), 0);
  EXPECT_FALSE(csv->isEnabled());

  Child<QPushButton>(dialog, "exitButton")->click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(SettingsStore::ReadDword(kPellixKey, "Dump ALL"), 0u);
  EXPECT_EQ(SettingsStore::ReadDword(kPellixKey, "Dump TimeSerial"), 0u);
  EXPECT_EQ(SettingsStore::ReadDword(kPellixKey, "Dump Channel Data"), 1u);
  EXPECT_EQ(SettingsStore::ReadString(kPellixKey, "Last Directory"), dirs.Root());
}

TEST(ConverterDialog, FlowLinkButtonAndClosingWithoutExit) {
  App();
  testsupport::TestDirs dirs;
  ASSERT_TRUE(SettingsStore::WriteDword(kPellixKey, "FlowLink Dump Enabled", 5));
  {
    ConverterDlg dialog(false);
    dialog.show();
    EXPECT_TRUE(Child<QPushButton>(dialog, "dumpFlowLinkButton")->isVisible());
    dialog.reject();  // Esc or the window's close button
  }
  // "All" is on by default, so a save on closing would have stored 1 here. The dialog is already
  // destroyed at this point, which covers its destructor as well.
  EXPECT_FALSE(SettingsStore::ReadDword(kPellixKey, "Dump ALL"));
}
