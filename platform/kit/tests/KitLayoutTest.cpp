/*
 * Checks the path from layout text to live windows: first the parser alone, then windows built
 * from its result. One sample text, kLayout, feeds both halves, so a change to it can break tests
 * in either. In the second half the text becomes a storage, a persistence object is set over that
 * storage and a callback table, and windows are then constructed by layout name. Failures on that
 * path are read back from the persistence object, not from the window.
 */
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>

#include "platform/kit/tests/KitTestSupport.h"

namespace {

// The raw literal is interrupted because escapes are not translated inside it: the two bytes
// \303\245 need an ordinary literal. The compiler joins the pieces into one text, so the title
// reads as UTF-8.
const char* kLayout = R"(# two windows and a bitmap
ZafDialogWindow ASK_DLG {
  text = "Fr)"
                      "\303\245"
                      R"(ga"
  size = 40 6
  modal
  ZafGroup FRAME {
    at = 1 1
    size = 38 3
    ZafText MSG_TEXT { at = 1 0
      size = 30 2
      viewonly }
  }
  ZafButton YES_BTN {
    text = "&Ja"
    value = -2999
    at = 2 4
    size = 10 1
    bitmap = DOT
    callback = onYes
  }
  ZafButton NO_BTN { text = "&Nej"
    value = -2998 }
}

ZafWindow SMALL_WIN {
  ZafString NAME { text = "a \"quoted\" name"
    length = 8 }
}

bitmap DOT
/* XPM */
static char * dot[] = {
"2 2 2 1",
"  c None",
". c #000000",
". ",
" ."};
end
)";

// The tests only compare its address, to see that the name in the layout was resolved through the
// callback table.
ZafEventType onYes(ZafWindowObject*, ZafEventStruct&, ZafEventType) { return 0; }

TEST(KitLayoutParseTest, ReadsObjectsAttributesChildrenAndBitmaps) {
  zaf::LayoutFile f;
  std::string error;
  ASSERT_TRUE(zaf::ParseLayout(kLayout, f, error)) << error;
  const zaf::LayoutNode* dlg = f.Object("ASK_DLG");
  ASSERT_TRUE(dlg);
  EXPECT_EQ(dlg->className, "ZafDialogWindow");
  EXPECT_EQ(dlg->Text("text"), "Fr\345ga");  // UTF-8 in the file, Windows-1252 inside
  // The last argument picks the second number of "size = 40 6", hence 6.
  EXPECT_EQ(dlg->Number("size", 0, 1), 6);
  EXPECT_TRUE(dlg->Flag("modal"));
  const zaf::LayoutNode* msg = dlg->Find("MSG_TEXT");  // nested inside the group
  ASSERT_TRUE(msg);
  EXPECT_TRUE(msg->Flag("viewonly"));
  EXPECT_EQ(dlg->Find("NO_BTN")->Number("value"), -2998);
  EXPECT_EQ(f.Object("SMALL_WIN")->Find("NAME")->Text("text"), "a \"quoted\" name");
  ASSERT_TRUE(f.Bitmap("DOT"));
  // The bitmap's lines are kept as written, quotes included.
  EXPECT_NE(f.Bitmap("DOT")->find("\"2 2 2 1\""), std::string::npos);
}

TEST(KitLayoutParseTest, FaultsNameTheirLine) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"ZafWindow A {\n  text = \"open\n}\n", "line 2: unterminated text"},
      {"ZafWindow A {\n  ZafButton B {\n", "line 3: missing '}' of \"B\""},
      {"ZafWindow A { }\nZafWindow A { }\n", "line 2: layout \"A\" is defined twice"},
      {"ZafWindow {\n}\n", "line 1: expected the object's name"},
      {"bitmap X\n\"1 1 1 1\"\n", "line 2: bitmap without \"end\""},
      {"ZafWindow A {\n  size = 1 ; 2\n}\n", "line 2: unexpected character ';'"},
  };
  for (const Case& c : cases) {
    zaf::LayoutFile f;
    std::string error;
    EXPECT_FALSE(zaf::ParseLayout(c.text, f, error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
}

// The braces balance, so depth is the only fault. The limit itself is not pinned down, only that
// 100 levels exceed it.
TEST(KitLayoutParseTest, DeepNestingIsRefused) {
  std::string text;
  for (int i = 0; i < 100; ++i) text += "ZafWindow W" + std::to_string(i) + " {\n";
  for (int i = 0; i < 100; ++i) text += "}\n";
  zaf::LayoutFile f;
  std::string error;
  EXPECT_FALSE(zaf::ParseLayout(text, f, error));
  EXPECT_NE(error.find("nested too deeply"), std::string::npos);
}

// Members are destroyed in reverse order of declaration: persistence goes before the storage it
// was given a bare pointer to, and the callback table goes last. Keep that order.
class KitPersistenceTest : public KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    storage = ZafStorage::FromText(kLayout);
    // A fatal failure here leaves SetUp at once, and the test body is then not run with a null
    // persistence.
    ASSERT_EQ(storage->Error(), 0) << storage->ErrorText();
    persistence = std::make_unique<ZafPersistence>(storage.get(), kZafKitData, kZafKitObjects, callbacks);
  }
  // The table is handed over without a count; the null pair marks its end.
  ZafUserCallback callbacks[2] = {{"onYes", onYes}, {nullptr, nullptr}};
  std::unique_ptr<ZafStorage> storage;
  std::unique_ptr<ZafPersistence> persistence;
};

TEST_F(KitPersistenceTest, BuildsAWindowWithAllItsChildrenAndFindsThemByName) {
  ZafDialogWindow dlg("ASK_DLG", *persistence);
  EXPECT_EQ(persistence->Error(), "");
  EXPECT_EQ(dlg.StringID(), "ASK_DLG");
  EXPECT_EQ(dlg.Title(), "Fr\345ga");
  EXPECT_EQ(dlg.Frame()->windowTitle(), QString::fromUtf8("Fråga"));
  auto* text = dlg.Get<ZafText>("MSG_TEXT");
  ASSERT_TRUE(text);
  // Lookup by name goes down through groups, while the parent stays the group and the root is the
  // dialog.
  EXPECT_TRUE(dynamic_cast<ZafGroup*>(text->Parent()));
  EXPECT_EQ(text->RootWindow(), &dlg);
  auto* yes = dlg.Get<ZafButton>("YES_BTN");
  ASSERT_TRUE(yes);
  EXPECT_EQ(yes->Value(), -2999);
  // "&Ja" is split up: the kit keeps "Ja" with hot key J at index 0, and the Qt button gets the
  // ampersand back.
  EXPECT_EQ(yes->Text(), "Ja");
  EXPECT_EQ(yes->HotKey(), 'J');
  EXPECT_EQ(yes->HotKeyIndex(), 0);
  EXPECT_EQ(yes->UserFunction(), &onYes);
  EXPECT_EQ(qobject_cast<QPushButton*>(yes->Widget())->text(), "&Ja");
  EXPECT_FALSE(qobject_cast<QPushButton*>(yes->Widget())->icon().isNull());
  EXPECT_EQ(dlg.GetObject("NOT_THERE"), nullptr);
}

// A fault does not stop construction. The object of unknown class is left out, but the button
// whose callback is unknown is still built.
TEST_F(KitPersistenceTest, MissingLayoutsClassesAndCallbacksAreReported) {
  ZafWindow missing("NO_SUCH_WIN", *persistence);
  EXPECT_EQ(persistence->Error(), "no layout named NO_SUCH_WIN");
  persistence->ClearError();

  auto odd = ZafStorage::FromText("ZafWindow W {\n  Gadget G { }\n  ZafButton B { callback = nope }\n}\n");
  ZafPersistence p(odd.get(), kZafKitData, kZafKitObjects, callbacks);
  ZafWindow w("W", p);
  EXPECT_NE(p.Error(), "");
  EXPECT_TRUE(w.GetObject("B"));
  EXPECT_FALSE(w.GetObject("G"));
  EXPECT_EQ(ZafStorage(platform::FilePath("/nonexistent/ui.znc")).Error(), 1);
}

TEST_F(KitPersistenceTest, FieldsKeepTheirLimits) {
  ZafWindow w("SMALL_WIN", *persistence);
  auto* name = w.Get<ZafString>("NAME");
  ASSERT_TRUE(name);
  // The limit of 8 counts the quotes and the space: a, space, quote, q, u, o, t, e.
  EXPECT_EQ(name->Text(), "a \"quote");  // cut at its length
  name->SetText("\344ndrad");
  // Text crosses two encodings: the kit's single byte \344 is one Unicode character in Qt's field,
  // and reading it back gives the same byte.
  EXPECT_EQ(qobject_cast<QLineEdit*>(name->Widget())->text(), QString::fromUtf8("ändrad"));
  EXPECT_EQ(name->Text(), "\344ndrad");
}

}  // namespace
