// The window driver reaches kit windows the way a user does: through Qt input, the
// kit's input filter and the event queue.
#include <gtest/gtest.h>

#include "platform/kit/ZafObjects.h"
#include "platform/testsupport/WindowDriver.h"

namespace {

// Keeps a record of what reaches the window, then passes each event on to ZafWindow unchanged, so
// the checks see what the driver delivered.
class DrivenWindow : public ZafWindow {
 public:
  DrivenWindow() : ZafWindow(0, 0, 300, 200) { SetStringID("DRIVE_WIN"); }
  ZafEventType Event(const ZafEventStruct& e) override {
    // The bound lets the values given to the buttons and the row (10040, 10041, 10050) through and
    // leaves out types below 10000.
    if (e.type >= 10000) codes.push_back(e.type);
    // Counts only the press, so one key stroke gives one entry even when a release follows.
    if (e.type == E_KEY && e.keyDown) keys.push_back(e.key);
    if (e.type == E_TIMER_TICK) ++ticks;
    return ZafWindow::Event(e);
  }
  std::vector<int> codes, keys;
  int ticks = 0;
};

ZafWindowObject* Item(const char* text) {
  auto* item = new ZafWindowObject(0, 0, 20, 1);
  item->SetText(text);
  return item;
}

// Builds one window with a child for each way of driving it: an enabled and a disabled button, a
// text field, a list and a combo box. The window goes to zafWindowManager at the end, and the
// fixture itself never deletes it.
class WindowDriverTest : public ::testing::Test {
 protected:
  WindowDriverTest() {
    window = new DrivenWindow();
    auto* go = new ZafButton(1, 1, 10, 1, "Go", BTN_PUSH, 10040);
    go->SetStringID("GO_BTN");
    window->Add(go);
    auto* off = new ZafButton(1, 3, 10, 1, "Off", BTN_PUSH, 10041);
    off->SetStringID("OFF_BTN");
    // Disabled so that a click on it has to be refused; its 10041 must never show up in codes.
    off->SetDisabled(true);
    window->Add(off);
    auto* field = new ZafString(1, 5, 20, "old");
    field->SetStringID("NAME_FIELD");
    window->Add(field);
    auto* list = new ZafVtList(1, 7, 20, 4);
    list->SetStringID("ROW_LIST");
    for (const char* text : {"one", "two", "three"}) list->Add(Item(text));
    // Only the middle row carries a value, so 10050 in codes proves that row 1 was chosen.
    list->Row(1)->SetValue(10050);
    window->Add(list);
    auto* combo = new ZafComboBox(1, 12, 20, 4);
    combo->SetStringID("PORT_COMBO");
    for (const char* text : {"COM 1", "COM 2", "COM 3"}) combo->AddItem(Item(text));
    window->Add(combo);
    zafWindowManager->Add(window);
  }

  // Member order matters: the kit is built before everything else here and destroyed last, and the
  // clock exists before the scope and the driver that refer to it.
  testsupport::OffscreenKit kit;
  platform::VirtualClock clock;
  platform::ScopedClock scoped{clock};
  testsupport::WindowDriver driver{&clock};
  DrivenWindow* window;
};

TEST_F(WindowDriverTest, ClicksTypesChoosesAndPressesKeysByName) {
  EXPECT_TRUE(driver.Click("DRIVE_WIN", "GO_BTN"));
  EXPECT_EQ(window->codes, std::vector<int>{10040});
  // Three refusals follow: a disabled button, an unknown child and an unknown window. The list of
  // codes must still hold just the first 10040 afterwards.
  EXPECT_FALSE(driver.Click("DRIVE_WIN", "OFF_BTN"));
  EXPECT_FALSE(driver.Click("DRIVE_WIN", "NO_SUCH_BTN"));
  EXPECT_FALSE(driver.Click("NO_SUCH_WIN", "GO_BTN"));
  EXPECT_EQ(window->codes, std::vector<int>{10040});

  EXPECT_TRUE(driver.Type("DRIVE_WIN", "NAME_FIELD", "Q6A 12"));
  EXPECT_EQ(driver.Child("DRIVE_WIN", "NAME_FIELD")->Text(), "Q6A 12");

  // Drops the earlier 10040, otherwise the check for an empty list after SelectRow would fail.
  window->codes.clear();
  // Selecting a row sends no code, while choosing the same row sends its value 10050.
  EXPECT_TRUE(driver.SelectRow("DRIVE_WIN", "ROW_LIST", 1));
  EXPECT_TRUE(window->codes.empty());
  EXPECT_TRUE(driver.ChooseRow("DRIVE_WIN", "ROW_LIST", 1));
  EXPECT_EQ(driver.Get<ZafVtList>("DRIVE_WIN", "ROW_LIST")->SelectedIndexes(), std::vector<int>{1});
  EXPECT_EQ(window->codes, std::vector<int>{10050});
  // The list has rows 0 to 2, so 3 is the first index past the end.
  EXPECT_FALSE(driver.ChooseRow("DRIVE_WIN", "ROW_LIST", 3));
  EXPECT_TRUE(driver.ChooseRow("DRIVE_WIN", "PORT_COMBO", 2));
  EXPECT_EQ(driver.Get<ZafComboBox>("DRIVE_WIN", "PORT_COMBO")->CurrentIndex(), 2);
  // A button has no rows to choose from, so the call is refused although the child exists.
  EXPECT_FALSE(driver.ChooseRow("DRIVE_WIN", "GO_BTN", 0));

  // Removes key presses left from the typing above, so that only F7 can be in the list.
  window->keys.clear();
  // With an empty child name the key is aimed at the window. F7 is six places after F1, hence
  // VK_F1 + 6.
  EXPECT_TRUE(driver.PressKey("DRIVE_WIN", "", Qt::Key_F7));
  EXPECT_EQ(window->keys, std::vector<int>{VK_F1 + 6});
}

TEST_F(WindowDriverTest, AdvanceRunsTheTimersOnTheVirtualClock) {
  ZafTimer timer(TIMER_ON, 100);
  zafEventManager->Add(&timer);
  // Hands the timer its window, whose Event then counts the ticks.
  timer.Event(ZafEvent(S_ADD_OBJECT, window));
  driver.Advance(1000);
  // 1000 on the virtual clock divided by the interval of 100 gives 10 ticks, with no real waiting.
  EXPECT_EQ(window->ticks, 10);
  // The timer lives on the stack, so it has to leave the manager before the test returns.
  zafEventManager->Subtract(&timer);
}

}  // namespace

namespace {

// The texts a user could not read whole: each kind of child once too narrow, once wide
// enough; a child over its group's title.
TEST(ClippedTexts, NameWhatDoesNotShowWhole) {
  testsupport::OffscreenKit kit;
  auto* window = new ZafWindow(0, 0, 80, 20);
  window->SetStringID("CLIP_WIN");
  const char* longText = "Enhet summaflode for hela matperioden";
  struct Child {
    ZafWindowObject* object;
    bool clipped;
  } children[] = {
      {new ZafPrompt(1, 1, 4, longText), true},    {new ZafPrompt(1, 2, 70, longText), false},
      {new ZafButton(1, 3, 4, 1, longText), true}, {new ZafButton(1, 5, 70, 1, longText), false},
      {new ZafString(1, 7, 4, longText), true},    {new ZafString(1, 8, 70, longText), false},
  };
  for (const Child& c : children) window->Add(c.object);
  auto* narrowList = new ZafComboBox(1, 9, 6, 4);
  narrowList->AddItem(Item(longText));
  window->Add(narrowList);
  auto* group = new ZafGroup(1, 11, 40, 4, "Flode");
  // Row 0 of the group puts the prompt on the title, which makes the one "over the title" line
  // counted below.
  group->Add(new ZafPrompt(1, 0, 20, "x"));
  window->Add(group);
  zafWindowManager->Add(window);
  window->Widget()->resize(900, 400);

  for (const Child& c : children)
    EXPECT_EQ(testsupport::ClippedText(c.object->Widget()).empty(), !c.clipped) << c.object->ClassName();
  EXPECT_FALSE(testsupport::ClippedText(narrowList->Widget()).empty());
  const std::vector<std::string> all = testsupport::ClippedTexts(window->Widget());
  int overTitle = 0;
  // The comparison adds 1 for a line that has the phrase and 0 for the others.
  for (const std::string& line : all) overTitle += line.find("over the title of Flode") != std::string::npos;
  EXPECT_EQ(overTitle, 1);
  EXPECT_EQ(all.size(), 4u);  // the caption, the button, the list and the group's title
}

}  // namespace
