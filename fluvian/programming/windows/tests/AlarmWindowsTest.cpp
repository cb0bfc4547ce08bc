// The alarm windows against a program read from the simulated instrument, opened from a
// host window through the item table as the program windows open them.
#include <QAbstractItemView>
#include <QApplication>
#include <QImage>
#include <QListView>
#include <QPixmap>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <string>
#include <vector>

#include "fluvian/programming/ProgramListing.h"
#include "fluvian/programming/windows/ChannelAlarmWindows.h"
#include "fluvian/programming/windows/SystemAlarmWindow.h"
#include "fluvian/programming/windows/tests/BenchProgramTest.h"
#include "fluvian/shell/LanguageTable.h"
#include "platform/system/TextCodec.h"

namespace {

class AlarmWindowsTest : public BenchProgramTest {
 public:
  // Opens the item window of the event from a host window, as the program windows do.
  template <class W>
  W* Open(int event, int modelCode, ProgramImage& image, const char* layout) {
    return dynamic_cast<W*>(OpenItem(event, modelCode, image, layout));
  }
};

bool HasHeading(SystemAlarmWindow& w, const std::string& text) {
  for (ZafWindowObject* child : w.Get<ZafWindow>("RP_FIXEDALM_BOX")->Children())
    if (child->Text() == text) return true;
  return false;
}

int BoxCount(const SystemAlarmWindow& w) {
  int n = 0;
  for (int r = 0; r < kSystemAlarmRows; ++r)
    for (int c = 0; c < kSystemAlarmColumns; ++c) n += w.Box(r, c) != nullptr;
  return n;
}

// Every model that offers the item: the boxes it shows, OK without a change keeps the
// packed program, Cancel after a change writes nothing, one box changed on OK changes
// the system alarms' bytes only.
TEST_F(AlarmWindowsTest, SystemAlarmsOkKeepsTheProgramAndOneBoxTouchesItsField) {
  constexpr const char* kLayout = "RP_FIXEDALM_WIN";
  struct Case {
    int model, boxes;
    bool headings;
  } cases[] = {{4, 8, false}, {5, 8, false}, {6, 8, false}, {7, 54, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE("model " + std::to_string(c.model));
    ProgramImage image = ReadProgram(c.model);
    const std::vector<uint8_t> before = Packed(image);

    auto* w = Open<SystemAlarmWindow>(10018, c.model, image, kLayout);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(BoxCount(*w), c.boxes);
    EXPECT_EQ(w->Box(8, 0), nullptr);
    EXPECT_EQ(HasHeading(*w, "R4"), c.headings);
    EXPECT_TRUE(w->GetObject("RP_FIXEDALM_HELP")->Disabled());
    AlarmCheckButton* box = w->Box(0, 0);
    ASSERT_NE(box, nullptr);
    EXPECT_STREQ(box->ClassName(), "ZafButton");
    EXPECT_TRUE(box->OwnerDraw());
    EXPECT_FALSE(box->Widget()->grab().isNull()) << "the box paints through its own drawing";
    box->SetSelected(!box->Selected());
    ASSERT_TRUE(driver_.Click(kLayout, "RP_FIXEDALM_CANCEL"));
    EXPECT_EQ(zafWindowManager->GetObject(kLayout), nullptr) << "Cancel closes the window";
    EXPECT_EQ(Packed(image), before);
    CloseHost();

    ASSERT_NE(Open<SystemAlarmWindow>(10018, c.model, image, kLayout), nullptr);
    ASSERT_TRUE(driver_.Click(kLayout, "RP_FIXEDALM_OK"));
    EXPECT_EQ(zafWindowManager->GetObject(kLayout), nullptr) << "OK closes the window";
    EXPECT_EQ(Packed(image), before);
    CloseHost();

    w = Open<SystemAlarmWindow>(10018, c.model, image, kLayout);
    ASSERT_NE(w, nullptr);
    box = w->Box(0, 0);
    const bool was = box->Selected();
    QTest::mouseClick(box->Widget(), Qt::LeftButton);
    driver_.Run();
    EXPECT_NE(box->Selected(), was) << "a click toggles the box";
    ASSERT_TRUE(driver_.Click(kLayout, "RP_FIXEDALM_OK"));
    EXPECT_TRUE(OnlyFieldChanged(before, Packed(image), "FixedAlarmVals"));
    EXPECT_EQ(reset_, 0);
    CloseHost();
  }
}

// The values as the window shows and writes them: a 1 is checked, anything else clear
// and written as 0 when left so; the cells without a box keep what the rules keep.
TEST_F(AlarmWindowsTest, SystemAlarmsShowAndKeepTheStoredValues) {
  constexpr const char* kLayout = "RP_FIXEDALM_WIN";
  for (int model : {4, 7}) {
    SCOPED_TRACE("model " + std::to_string(model));
    ProgramImage image = ReadProgram(model);
    for (auto& row : image.FixedAlarmVals)
      for (int32_t& v : row) v = 0;
    image.FixedAlarmVals[0][0] = 1;
    image.FixedAlarmVals[1][0] = 2;
    image.FixedAlarmVals[8][0] = 1;
    image.FixedAlarmVals[9][0] = 1;
    image.FixedAlarmVals[10][0] = 2;
    image.FixedAlarmVals[2][3] = 1;
    auto* w = Open<SystemAlarmWindow>(10018, model, image, kLayout);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->Box(0, 0)->Selected());
    EXPECT_FALSE(w->Box(1, 0)->Selected());
    ASSERT_TRUE(driver_.Click(kLayout, "RP_FIXEDALM_OK"));
    EXPECT_EQ(image.FixedAlarmVals[0][0], 1);
    EXPECT_EQ(image.FixedAlarmVals[1][0], 0);
    EXPECT_EQ(image.FixedAlarmVals[8][0], 1);
    EXPECT_EQ(image.FixedAlarmVals[9][0], 1);
    EXPECT_EQ(image.FixedAlarmVals[10][0], 0);
    EXPECT_EQ(image.FixedAlarmVals[2][3], 1) << "kept on Q3A, shown and kept on Q6A";
    CloseHost();
  }
}

// Each row's boxes stand on the line of the label that names the row, so a user checks
// the alarm that the label says.
TEST_F(AlarmWindowsTest, SystemAlarmBoxesStandBesideTheirRowLabels) {
  constexpr const char* kLayout = "RP_FIXEDALM_WIN";
  ProgramImage image = ReadProgram(7);
  auto* w = Open<SystemAlarmWindow>(10018, 7, image, kLayout);
  ASSERT_NE(w, nullptr);
  auto middle = [&](QWidget* child) { return child->mapTo(w->Widget(), QPoint(0, child->height() / 2)).y(); };
  for (int r = 0; r < kSystemAlarmRows; ++r) {
    AlarmCheckButton* box = w->Box(r, 1);
    ASSERT_NE(box, nullptr);
    const int label = middle(driver_.Child(kLayout, SystemAlarmRowLabel(r))->Widget());
    EXPECT_NEAR(middle(box->Widget()), label, 3) << "row " << r;
  }
  CloseHost();
}

TEST_F(AlarmWindowsTest, SystemAlarmsNameRowNineByModel) {
  constexpr const char* kLayout = "RP_FIXEDALM_WIN";
  for (int model : {5, 6}) {
    ProgramImage image = ReadProgram(model);
    auto* w = Open<SystemAlarmWindow>(10018, model, image, kLayout);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->GetObject("RP_FIXEDALM_LOW_BUB")->Text(), LangText(model == 6 ? 142 : 141));
    EXPECT_EQ(w->Text(), LangText(456));
    CloseHost();
  }
}

constexpr const char* kList = "RP_ALARM_WIN";
constexpr const char* kEditor = "CHALM_WIN";

// The list of alarms from a host, and the editor of alarm `index` opened from its row.
class ChannelAlarmsTest : public AlarmWindowsTest {
 public:
  ChannelAlarmWindow* Edit(int modelCode, ProgramImage& image, int index) {
    if (!Open<ChannelAlarmListWindow>(10012, modelCode, image, kList)) return nullptr;
    EXPECT_TRUE(driver_.ChooseRow(kList, "RP_ALARM_VT_LIST", index));
    return dynamic_cast<ChannelAlarmWindow*>(zafWindowManager->GetObject(kEditor));
  }
  std::string Line(const ProgramImage& image, int index) {
    return AlarmLineText(image, index + 1, image.AlarmChnlType[index], image.AlarmActionType[index],
                         image.AlarmTripVal[index], image.AlarmDeadBand[index], image.AlarmTriggerType[index]);
  }
  bool Enabled(const char* child) { return !driver_.Child(kEditor, child)->Disabled(); }
  // A model 7 program whose first alarm has the widest line: a set point and dead band of
  // many digits on a channel with a unit.
  ProgramImage WidestAlarm() {
    ProgramImage image = ReadProgram(7);
    image.AlarmChnlType[0] = 11;
    image.AlarmTriggerType[0] = 2;
    image.AlarmActionType[0] = 0x20;
    image.AlarmTripVal[0] = 123456.75f;
    image.AlarmDeadBand[0] = 12345.5f;
    return image;
  }
};

// Every model that offers the item: the rows of the editor's lists, OK without a change
// (in the editor, then in the list) keeps the packed program, Cancel writes nothing, and
// a new action touches the action bits only and rewrites that alarm's line.
TEST_F(ChannelAlarmsTest, OkKeepsTheProgramAndANewActionTouchesItsField) {
  struct Case {
    int model, actions, channels;
  } cases[] = {{4, 3, 12}, {5, 3, 16}, {6, 3, 11}, {7, 7, 38}};
  for (const Case& c : cases) {
    SCOPED_TRACE("model " + std::to_string(c.model));
    ProgramImage image = ReadProgram(c.model);
    const std::vector<uint8_t> before = Packed(image);

    ChannelAlarmWindow* editor = Edit(c.model, image, 0);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(driver_.Get<ZafComboBox>(kEditor, "CHALM_ENA")->Count(), c.actions);
    EXPECT_EQ(driver_.Get<ZafComboBox>(kEditor, "CHALM_CHAN")->Count(), c.channels);
    ASSERT_TRUE(driver_.Click(kEditor, "CHALM_OK"));
    EXPECT_EQ(zafWindowManager->GetObject(kEditor), nullptr);
    ASSERT_TRUE(driver_.Click(kList, "RP_ALARM_OK"));
    EXPECT_EQ(zafWindowManager->GetObject(kList), nullptr);
    EXPECT_EQ(Packed(image), before);
    CloseHost();

    ASSERT_NE(Edit(c.model, image, 2), nullptr);
    auto* list = driver_.Get<ZafComboBox>(kEditor, "CHALM_ENA");
    const int next = (list->CurrentIndex() + 1) % list->Count();
    ASSERT_TRUE(driver_.ChooseRow(kEditor, "CHALM_ENA", next));
    ASSERT_TRUE(driver_.Click(kEditor, "CHALM_CANCEL"));
    EXPECT_EQ(Packed(image), before);
    EXPECT_EQ(driver_.Child(kList, "RP_ALARM_A3")->Text(), Line(image, 2));
    CloseHost();

    ASSERT_NE(Edit(c.model, image, 2), nullptr);
    ASSERT_TRUE(driver_.ChooseRow(kEditor, "CHALM_ENA", next));
    ASSERT_TRUE(driver_.Click(kEditor, "CHALM_OK"));
    EXPECT_TRUE(OnlyFieldChanged(before, Packed(image), "AlarmActionType"));
    EXPECT_EQ(driver_.Child(kList, "RP_ALARM_A3")->Text(), Line(image, 2)) << "the line follows the change";
    EXPECT_EQ(reset_, 0);
    CloseHost();
  }
}

// A stored alarm as the editor shows it, and what its OK stores.
TEST_F(ChannelAlarmsTest, EditorShowsAndStoresTheAlarm) {
  struct Case {
    const char* name;
    int model;
    int kind, trigger;
    uint16_t action;
    int kindStored, triggerStored;
    uint16_t actionStored;
    bool settings, time;  // the channel list's and the time field's enabling
  } cases[] = {
      {"default alarm", 7, 3, 0, 0, 3, 0, 0, false, false},
      {"modem and sampler on a Q4A", 5, 3, 1, 0x21, 3, 1, 0x20, true, false},
      {"relay 1 on a Q3A", 4, 11, 0, 0x02, 11, 0, 0, false, false},
      {"rain stored with trigger 0", 7, 1, 0, 0x01, 1, 2, 0x01, true, true},
      {"flow with trigger 5", 5, 11, 5, 0x01, 11, 2, 0x01, true, true},
      {"rain on a Q5A", 6, 1, 0, 0x01, 3, 1, 0x01, true, true},
      {"relay 4 on a Q6A", 7, 16, 1, 0x10, 16, 1, 0x10, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramImage image = ReadProgram(c.model);
    image.AlarmChnlType[4] = c.kind;
    image.AlarmTriggerType[4] = c.trigger;
    image.AlarmActionType[4] = c.action;
    image.AlarmTripVal[4] = 1.5f;
    image.AlarmDeadBand[4] = 0.25f;
    ASSERT_NE(Edit(c.model, image, 4), nullptr);
    EXPECT_EQ(Enabled("CHALM_CHAN"), c.settings);
    EXPECT_EQ(Enabled("CHALM_SETPT"), c.settings);
    EXPECT_EQ(Enabled("RP_ALARM_RATE"), c.time);
    ASSERT_TRUE(driver_.Click(kEditor, "CHALM_OK"));
    EXPECT_EQ(image.AlarmChnlType[4], c.kindStored);
    EXPECT_EQ(image.AlarmTriggerType[4], c.triggerStored);
    EXPECT_EQ(image.AlarmActionType[4], c.actionStored);
    EXPECT_EQ(image.AlarmTripVal[4], 1.5f);
    EXPECT_EQ(driver_.Child(kList, "RP_ALARM_A5")->Text(), Line(image, 4));
    CloseHost();
  }
}

// The default program lists free alarms; choosing a rate row enables the time field and
// another row disables it; the time span and values typed are stored as typed, in the
// alarm opened.
TEST_F(ChannelAlarmsTest, RateRowsEnableTheTimeAndTypedValuesAreStored) {
  ProgramImage image = ReadProgram(7);
  for (int i = 0; i < kChannelAlarmCount; ++i) {
    image.AlarmChnlType[i] = 3;
    image.AlarmTriggerType[i] = 0;
    image.AlarmActionType[i] = 0;
  }
  ASSERT_NE(Edit(7, image, 6), nullptr);
  EXPECT_EQ(driver_.Child(kList, "RP_ALARM_A30")->Text(), Line(image, 29));
  EXPECT_NE(Line(image, 29).find(LangText(484)), std::string::npos);
  EXPECT_EQ(driver_.Get<ZafComboBox>(kEditor, "CHALM_ENA")->CurrentIndex(), 0);
  EXPECT_EQ(driver_.Get<ZafComboBox>(kEditor, "CHALM_CHAN")->CurrentIndex(), 1) << "level 1, low";
  ASSERT_TRUE(driver_.ChooseRow(kEditor, "CHALM_ENA", 1));
  EXPECT_TRUE(Enabled("CHALM_CHAN"));
  const std::vector<AlarmChannelRow> rows = AlarmChannelRows(7);
  auto rowOf = [&](int event) {
    for (size_t i = 0; i < rows.size(); ++i)
      if (rows[i].event == event) return int(i);
    return -1;
  };
  ASSERT_TRUE(driver_.ChooseRow(kEditor, "CHALM_CHAN", rowOf(10027)));
  EXPECT_FALSE(Enabled("RP_ALARM_RATE"));
  EXPECT_EQ(driver_.Child(kEditor, "CHALM_LBL_UM1")->Text(), LangText(LANG_UNITS + image.LogUnits[0]));
  ASSERT_TRUE(driver_.ChooseRow(kEditor, "CHALM_CHAN", rowOf(10031)));
  EXPECT_TRUE(Enabled("RP_ALARM_RATE"));
  ASSERT_TRUE(driver_.ChooseRow(kEditor, "CHALM_CHAN", rowOf(10024)));
  EXPECT_TRUE(Enabled("RP_ALARM_RATE"));
  EXPECT_EQ(driver_.Child(kEditor, "CHALM_LBL_UM2")->Text(), LangText(LANG_UNITS + image.FlowUnits));
  driver_.Get<ZafTime>(kEditor, "RP_ALARM_RATE")->SetTimeValue({1, 5, 0});
  ASSERT_TRUE(driver_.Type(kEditor, "CHALM_SETPT", "12.5"));
  ASSERT_TRUE(driver_.Type(kEditor, "CHALM_DB", "0.5"));
  ASSERT_TRUE(driver_.Click(kEditor, "CHALM_OK"));
  EXPECT_EQ(image.AlarmTime[6][0], 1);
  EXPECT_EQ(image.AlarmTime[6][1], 5);
  EXPECT_EQ(image.AlarmChnlType[6], 11);
  EXPECT_EQ(image.AlarmTriggerType[6], 2);
  EXPECT_EQ(image.AlarmActionType[6], 0x01);
  EXPECT_EQ(image.AlarmTripVal[6], 12.5f);
  EXPECT_EQ(image.AlarmDeadBand[6], 0.5f);
  EXPECT_EQ(driver_.Child(kList, "RP_ALARM_A7")->Text(), Line(image, 6));
  CloseHost();
}

// The list tells its view which line changed, so the new line shows at once on screen,
// not only after something else makes the list paint again.
TEST_F(ChannelAlarmsTest, TheChangedLineIsRedrawnWhenTheEditorCloses) {
  ProgramImage image = ReadProgram(7);
  ASSERT_NE(Edit(7, image, 3), nullptr);
  auto* view = qobject_cast<QAbstractItemView*>(driver_.Child(kList, "RP_ALARM_VT_LIST")->Widget());
  ASSERT_NE(view, nullptr);
  std::vector<int> announced;
  QObject::connect(view->model(), &QAbstractItemModel::dataChanged,
                   [&](const QModelIndex& first, const QModelIndex& last) {
                     for (int r = first.row(); r <= last.row(); ++r) announced.push_back(r);
                   });
  ASSERT_TRUE(driver_.ChooseRow(kEditor, "CHALM_ENA", 1));
  ASSERT_TRUE(driver_.Click(kEditor, "CHALM_OK"));
  EXPECT_EQ(view->model()->index(3, 0).data().toString().toStdString(), platform::Cp1252ToUtf8(Line(image, 3)));
  EXPECT_TRUE(std::find(announced.begin(), announced.end(), 3) != announced.end()) << "the view is told of line 4";
  CloseHost();
}

// The headings, the longest alarm line with its unit, and the editor's time span (hours
// and minutes) and its unit label are shown whole.
TEST_F(ChannelAlarmsTest, HeadingsLinesAndTimeSpanShowWhole) {
  ProgramImage image = WidestAlarm();
  image.AlarmTime[0][0] = 1;
  image.AlarmTime[0][1] = 5;
  ASSERT_NE(Edit(7, image, 0), nullptr);
  for (const char* heading : {"RP_ALARM_LBL_ACTION", "RP_ALARM_LBL_CHAN", "RP_ALARM_LBL_SETPT", "RP_ALARM_LBL_DB"})
    EXPECT_TRUE(ShowsWholeText(driver_.Child(kList, heading)));
  auto* view = qobject_cast<QAbstractItemView*>(driver_.Child(kList, "RP_ALARM_VT_LIST")->Widget());
  ASSERT_NE(view, nullptr);
  const QString line = view->model()->index(0, 0).data().toString();
  EXPECT_LE(view->fontMetrics().horizontalAdvance(line), view->viewport()->width()) << line.toStdString();
  EXPECT_EQ(driver_.Get<ZafTime>(kEditor, "RP_ALARM_RATE")->Text(), "01:05");
  EXPECT_TRUE(ShowsWholeText(driver_.Child(kEditor, "RP_ALARM_RATE")));
  EXPECT_TRUE(ShowsWholeText(driver_.Child(kEditor, "RP_ALARM_RATE_UNITS")));
  CloseHost();
}

// Each heading starts over its field of the fixed-pitch alarm lines: at its left the line
// is blank, under its first letter the field's text begins.
TEST_F(ChannelAlarmsTest, HeadingsStandOverTheirFields) {
  ProgramImage image = WidestAlarm();
  ASSERT_NE(Edit(7, image, 0), nullptr);
  auto* view = qobject_cast<QListView*>(driver_.Child(kList, "RP_ALARM_VT_LIST")->Widget());
  ASSERT_NE(view, nullptr);
  QApplication::processEvents();
  const QRect row = view->visualRect(view->model()->index(0, 0));
  const QImage lines = view->viewport()->grab().toImage();
  const int origin = view->viewport()->mapToGlobal(QPoint(0, 0)).x();
  const int background = qGray(lines.pixel(lines.width() - 1, row.center().y()));
  auto ink = [&](int from, int to) {  // screen columns
    for (int x = std::max(0, from - origin); x <= to - origin && x < lines.width(); ++x)
      for (int y = row.top(); y <= row.bottom(); ++y)
        if (std::abs(qGray(lines.pixel(x, y)) - background) > 96) return true;  // the row may be lit
    return false;
  };
  const int cell = view->fontMetrics().horizontalAdvance(' ');
  for (const char* heading : {"RP_ALARM_LBL_ACTION", "RP_ALARM_LBL_CHAN", "RP_ALARM_LBL_SETPT", "RP_ALARM_LBL_DB"}) {
    SCOPED_TRACE(heading);
    const int start = testsupport::FirstInkColumn(driver_.Child(kList, heading)->Widget());
    EXPECT_FALSE(ink(start - cell, start - 2));
    EXPECT_TRUE(ink(start - 1, start + cell / 2));
  }
  CloseHost();
}

// The change button opens the current row's alarm; list and editor close with the host.
TEST_F(ChannelAlarmsTest, ChangeButtonOpensTheCurrentAlarmAndBothCloseWithTheHost) {
  ProgramImage image = ReadProgram(5);
  auto* list = Open<ChannelAlarmListWindow>(10012, 5, image, kList);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->OpenedLast(), 1);
  EXPECT_TRUE(driver_.Child(kList, "RP_ALARM_HELP")->Disabled());
  ASSERT_TRUE(driver_.SelectRow(kList, "RP_ALARM_VT_LIST", 9));
  ASSERT_TRUE(driver_.Click(kList, "RP_ALARM_MOD"));
  EXPECT_NE(zafWindowManager->GetObject(kEditor), nullptr);
  EXPECT_EQ(list->OpenedLast(), 10);
  CloseHost();
  EXPECT_EQ(zafWindowManager->GetObject(kEditor), nullptr);
  EXPECT_EQ(zafWindowManager->GetObject(kList), nullptr);
}

}  // namespace
