// The kit's fields: buttons, prompts, string and number fields, dates and times, text
// boxes and combo boxes.
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTimeEdit>
#include <QWheelEvent>
#include <cstdio>

#include "platform/kit/ZafKit.h"
#include "platform/kit/ZafObjectSupport.h"
#include "platform/kit/ZafObjects.h"
#include "platform/kit/ZafTimeFormat.h"
#include "platform/system/TextCodec.h"

using platform::FromCp1252;
using platform::ToCp1252;
using namespace zaf::support;

namespace {
// A flat button is a row that can be chosen: its caption starts at its left edge (so the
// padding of a fixed-pitch caption lines rows up) on the background of a list's rows, and
// it is highlighted while it has the focus or the pointer.
class KitRowButton : public QPushButton {
 public:
  KitRowButton() {
    setFlat(true);
    // Makes Qt repaint the button when the pointer enters or leaves it; without this the highlight
    // would lag behind the pointer.
    setAttribute(Qt::WA_Hover);
  }

 protected:
  // Draws the whole button without calling the base class, so no style adds a frame or centres the
  // caption.
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const QPalette& pal = palette();
    // A disabled row is not highlighted, not even under the pointer.
    const bool lit = isEnabled() && (hasFocus() || underMouse() || isDown());
    p.fillRect(rect(), lit ? pal.highlight() : pal.base());
    const int margin = style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, this) / 2;
    style()->drawItemText(&p, rect().adjusted(margin, 0, -margin, 0),
                          Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, pal, isEnabled(), text(),
                          lit ? QPalette::HighlightedText : QPalette::Text);
  }
};

// Of a group of radio buttons only the chosen one is a Tab stop (as Qt makes it once one of
// them has had the focus): the focus enters the group on the choice, and the arrows, which
// move the choice only from the chosen button, then choose.
void TabStopOnChoice(QAbstractButton* chosen) {
  QButtonGroup* group = chosen->group();
  // Does nothing for a button that is not chosen or has no group yet. One checked before it is
  // attached passes here without effect, and Attach calls this again once the group exists.
  if (!group || !chosen->isChecked()) return;
  for (QAbstractButton* b : group->buttons()) {
    // Only the Tab bit changes, so the other buttons can still take the focus by a click.
    const int policy = b == chosen ? b->focusPolicy() | Qt::TabFocus : b->focusPolicy() & ~Qt::TabFocus;
    b->setFocusPolicy(Qt::FocusPolicy(policy));
  }
}
}  // namespace

ZafButton::ZafButton(int left, int top, int width, int height, const std::string& text, ZafButtonType type, int value)
    : ZafWindowObject(left, top, width, height), type_(type) {
  text_ = text;
  value_ = value;
  QAbstractButton* b;
  if (type == BTN_CHECK)
    b = new QCheckBox;
  else if (type == BTN_RADIO)
    b = new QRadioButton;
  else {
    auto* pb = type == BTN_FLAT ? new KitRowButton : new QPushButton;
    // In a dialog Qt would otherwise turn a push button that gets the focus into the default one,
    // and Enter would press it. Here only SetDefault decides.
    pb->setAutoDefault(false);
    b = pb;
  }
  // clicked comes from the user's click and not from setChecked, so a program that sets the state
  // does not set off the user function or post the value.
  QObject::connect(b, &QAbstractButton::clicked, [this] { Activate(); });
  // toggled, unlike clicked, also comes when the program changes the state, so the Tab stop
  // follows the choice either way.
  if (type == BTN_RADIO)
    QObject::connect(b, &QAbstractButton::toggled, [b](bool on) {
      if (on) TabStopOnChoice(b);
    });
  // ApplyText works on the object's widget, so the widget must be handed over first.
  SetWidget(b);
  ApplyText();
}

void ZafButton::ApplyText() {
  if (auto* b = qobject_cast<QAbstractButton*>(Widget())) {
    b->setText(DisplayText());
  }
}

void ZafButton::SetBitmap(const ZafBitmapData* bitmap) {
  auto* b = qobject_cast<QAbstractButton*>(Widget());
  if (!b) return;
  // Having no bitmap, or an empty one, takes away the icon shown before.
  if (!bitmap || bitmap->IsNull()) {
    b->setIcon(QIcon());
    return;
  }
  QPixmap pm = QPixmap::fromImage(bitmap->Image());
  b->setIcon(QIcon(pm));
  // Qt draws icons at the style's icon size, which would shrink a larger picture, so the size is
  // set to the bitmap's own.
  b->setIconSize(pm.size());
}

void ZafButton::SetDefault(bool on) {
  // The flag is kept for any type of button, but only push buttons have a default state in Qt; for
  // check and radio buttons nothing else happens.
  default_ = on;
  if (auto* pb = qobject_cast<QPushButton*>(Widget())) pb->setDefault(on);
}

bool ZafButton::Choosable() const {
  if (Disabled()) return false;
  // The parents are asked as well, because a button can be visible in itself while the window or
  // page that holds it is hidden.
  for (const ZafWindowObject* o = this; o; o = o->Parent())
    if (!o->Visible()) return false;
  return true;
}

void ZafButton::SetSelected(bool on) {
  ZafWindowObject::SetSelected(on);
  // setChecked also moves the choice within a radio group, since Qt unchecks the button chosen
  // before.
  if (auto* b = qobject_cast<QAbstractButton*>(Widget()); b && b->isCheckable()) b->setChecked(on);
}

void ZafButton::Attach(ZafWindowObject* parent) {
  ZafWindowObject::Attach(parent);
  // Radio buttons of one parent exclude each other, and only each other: the system's
  // own exclusion also reaches the buttons of groups nested in that parent.
  auto* b = qobject_cast<QAbstractButton*>(Widget());
  // Read after the base class has attached the object, since the group hangs on the widget that
  // now holds the button.
  QWidget* container = b ? b->parentWidget() : nullptr;
  if (type_ != BTN_RADIO || !container) return;
  // The first radio button creates the group and the later ones find it. Looking at direct
  // children only keeps a nested box's group from being taken for this one. The container owns the
  // group and deletes it.
  auto* radios = container->findChild<QButtonGroup*>(QString(), Qt::FindDirectChildrenOnly);
  if (!radios) radios = new QButtonGroup(container);
  if (b->group() != radios) {
    // A button that moves to another parent leaves its old group first, so it no longer takes part
    // in the choice there.
    if (b->group()) b->group()->removeButton(b);
    radios->addButton(b);
  }
  // Done after each radio button that joins, since a newcomer arrives with its own Tab stop and
  // would be a second one beside the choice.
  if (QAbstractButton* chosen = radios->checkedButton()) TabStopOnChoice(chosen);
}

void ZafButton::Activate() {
  if (Disabled()) return;
  // Qt has already changed the widget when this runs, so the kit's own flag is copied from it. The
  // base class's SetSelected is called because the widget needs no change.
  if (auto* b = qobject_cast<QAbstractButton*>(Widget()); b && b->isCheckable())
    ZafWindowObject::SetSelected(b->isChecked());
  // Radio buttons of one parent exclude each other.
  if (type_ == BTN_RADIO && Selected())
    if (auto* parent = dynamic_cast<ZafWindow*>(Parent()))
      for (ZafWindowObject* sibling : parent->Children())
        if (auto* r = dynamic_cast<ZafButton*>(sibling); r && r != this && r->type_ == BTN_RADIO)
          r->ZafWindowObject::SetSelected(false);
  // The flags of this button and its siblings are settled first, so the user function sees the new
  // choice. When B is clicked while A was chosen, B is on and A is off by now. The value is posted
  // last.
  CallUserFunction(N_SELECT);
  PostValue();
}

namespace {
// Paints an owner-drawn button through its Draw.
class OwnerPaint : public QObject {
 public:
  // Being a child of the button's widget, the filter is deleted together with it.
  OwnerPaint(ZafButton& button, QObject* parent) : QObject(parent), button_(button) {}
  bool eventFilter(QObject* obj, QEvent* ev) override {
    if (ev->type() != QEvent::Paint || !zafDisplay) return false;
    QPainter p(static_cast<QWidget*>(obj));
    // A paint can arrive while another drawing has its painter bound. That one is remembered and
    // bound again afterwards, or the outer drawing would go on without a painter.
    QPainter* saved = zafDisplay->Painter();
    zafDisplay->BindPainter(&p);
    button_.Draw(ZafEvent(S_REDISPLAY), S_REDISPLAY);
    zafDisplay->UnbindPainter();
    if (saved) zafDisplay->BindPainter(saved);
    // The answer true stops the event here; the button would otherwise paint its normal face over
    // the drawing.
    return true;
  }

 private:
  ZafButton& button_;
};
}  // namespace

void ZafButton::SetOwnerDraw(bool on) {
  QWidget* w = Widget();
  // Asking for the present state changes nothing, which keeps a second filter from being
  // installed.
  if (!w || on == OwnerDraw()) return;
  if (on) {
    ownerDraw_ = new OwnerPaint(*this, w);
    w->installEventFilter(ownerDraw_);
  } else {
    // Deleting a QObject also removes it as an event filter, so the button paints itself again
    // from the next update on.
    delete ownerDraw_;
    ownerDraw_ = nullptr;
  }
  w->update();
}

ZafEventType ZafButton::Draw(const ZafEventStruct&, ZafEventType ccode) { return ccode; }

// The edges are inclusive, as the drawing calls take them: a button of 80 by 24 gives 0, 0, 79,
// 23. Without a widget, right and bottom are -1, an empty area.
void ZafButton::DrawRegion(int& left, int& top, int& right, int& bottom) const {
  QRect r = Widget() ? Widget()->rect() : QRect();
  left = r.left();
  top = r.top();
  right = r.right();
  bottom = r.bottom();
}

bool ZafButton::Down() const {
  auto* b = qobject_cast<QAbstractButton*>(Widget());
  return b && b->isDown();
}

void ZafButton::Load(const zaf::LayoutNode& node, ZafPersistence& persistence) {
  ZafWindowObject::Load(node, persistence);
  // The layout can only switch these on; a flag that is absent leaves what was set before.
  if (node.Flag("default")) SetDefault(true);
  if (node.Flag("cancel")) SetCancel(true);
  if (node.Has("bitmap")) SetBitmap(persistence.Bitmap(node.Text("bitmap")));
  ApplyText();
}

// --------------------------------------------------------------------------------------
ZafPrompt::ZafPrompt(int left, int top, int width, const std::string& text) : ZafWindowObject(left, top, width, 1) {
  text_ = text;
  auto* label = new QLabel;
  label->setTextFormat(Qt::PlainText);  // texts are shown as they are, never as markup
  SetWidget(label);
  ApplyText();
}

void ZafPrompt::ApplyText() {
  if (auto* l = qobject_cast<QLabel*>(Widget())) l->setText(FromCp1252(text_));
}

// The length limit goes on the widget before the text, so a starting text that is too long is cut
// to it. A limit of 0 or less leaves Qt's own limit in force.
ZafString::ZafString(int left, int top, int width, const std::string& text, int maxLength)
    : ZafWindowObject(left, top, width, 1), maxLength_(maxLength) {
  text_ = text;
  auto* e = new QLineEdit;
  if (maxLength > 0) e->setMaxLength(maxLength);
  SetWidget(e);
  ApplyText();
}

void ZafString::ApplyText() {
  if (auto* e = qobject_cast<QLineEdit*>(Widget())) e->setText(FromCp1252(text_));
}

std::string ZafString::Text() const {
  // What the user types is kept only in the widget, so that is read; text_ holds the text last set
  // by the program.
  if (auto* e = qobject_cast<QLineEdit*>(Widget())) return ToCp1252(e->text());
  return text_;
}

void ZafString::SetMaxLength(int n) {
  maxLength_ = n;
  // 32767 is the limit a QLineEdit starts with, so 0 or less takes a limit away again.
  if (auto* e = qobject_cast<QLineEdit*>(Widget())) e->setMaxLength(n > 0 ? n : 32767);
}

void ZafString::SetPassword(bool on) {
  if (auto* e = qobject_cast<QLineEdit*>(Widget())) e->setEchoMode(on ? QLineEdit::Password : QLineEdit::Normal);
}

void ZafString::SetViewOnly(bool on) {
  if (auto* e = qobject_cast<QLineEdit*>(Widget())) {
    e->setReadOnly(on);
    // A text to read is passed over by the keyboard focus.
    e->setFocusPolicy(on ? Qt::NoFocus : Qt::StrongFocus);
  }
}

void ZafString::Load(const zaf::LayoutNode& node, ZafPersistence& persistence) {
  ZafWindowObject::Load(node, persistence);
  if (node.Has("length")) SetMaxLength(int(node.Number("length")));
  if (node.Flag("password")) SetPassword(true);
  if (node.Flag("viewonly")) SetViewOnly(true);
}

ZafInteger::ZafInteger(int left, int top, int width, long value) : ZafString(left, top, width, "") {
  SetIntValue(value);
}

// No number is stored: the text is read again on each call, with blanks around it dropped, and the
// answer tells whether it is a number.
bool ZafInteger::IntValue(long& out) const {
  std::string t = Text();
  return zaf::ParseLayoutNumber(QString::fromStdString(t).trimmed().toStdString(), out);
}

void ZafInteger::SetIntValue(long v) { SetText(std::to_string(v)); }

void ZafInteger::SetRange(long minimum, long maximum) {
  // The validator checks typing only; a value set by the program goes in even when it lies outside
  // the range. The edit field owns the validator.
  if (auto* e = qobject_cast<QLineEdit*>(Widget())) e->setValidator(new QIntValidator(int(minimum), int(maximum), e));
}

void ZafInteger::Load(const zaf::LayoutNode& node, ZafPersistence& persistence) {
  ZafString::Load(node, persistence);
  if (node.Has("range")) SetRange(node.Number("range", 0, 0), node.Number("range", 0, 1));
}

ZafReal::ZafReal(int left, int top, int width, double value, int precision)
    : ZafString(left, top, width, ""), precision_(precision) {
  SetRealValue(value);
}

bool ZafReal::RealValue(double& out) const {
  QString t = FromCp1252(Text()).trimmed();
  bool ok = false;
  // QString reads numbers in the C locale, so the decimal sign is a point and "3,5" is refused. On
  // failure out keeps the value it had.
  double v = t.toDouble(&ok);
  if (ok) out = v;
  return ok;
}

// Rounds to the set precision: 3.14159 with precision 2 is shown as 3.14, and RealValue then reads
// 3.14 back.
void ZafReal::SetRealValue(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", precision_, v);
  SetText(buf);
}

void ZafReal::Load(const zaf::LayoutNode& node, ZafPersistence& persistence) {
  std::string text = node.Text("text");
  ZafString::Load(node, persistence);
  if (node.Has("precision")) precision_ = int(node.Number("precision", precision_));
  // Comes after the precision, so that the zero is shown with the right number of places:
  // precision 3 gives 0.000. A text given in the layout stays as it is written.
  if (text.empty()) SetRealValue(0);
}

// --------------------------------------------------------------------------------------
ZafDate::ZafDate(int left, int top, int width, ZafDateValue value) : ZafWindowObject(left, top, width, 1) {
  auto* e = new QDateEdit;
  e->setDisplayFormat("yyyy-MM-dd");
  e->setCalendarPopup(true);
  SetWidget(e);
  SetDateValue(value);
}

// Without a widget the date is an invalid QDate, which gives 0 for year, month and day.
ZafDateValue ZafDate::DateValue() const {
  auto* e = qobject_cast<QDateEdit*>(Widget());
  QDate d = e ? e->date() : QDate();
  return {d.year(), d.month(), d.day()};
}

void ZafDate::SetDateValue(ZafDateValue v) {
  // A day that does not exist, such as 30 February, is not taken, and the field keeps its date.
  if (auto* e = qobject_cast<QDateEdit*>(Widget())) e->setDate(QDate(v.year, v.month, v.day));
}

void ZafDate::SetFormat(const std::string& format) {
  format_ = format;
  if (auto* e = qobject_cast<QDateEdit*>(Widget())) {
    e->setLocale(QLocale::c());  // the kit's own month and weekday words
    // The field shows the format in Qt's notation, while Text formats with format_ itself. Both
    // are set here so that what is read matches what is shown.
    e->setDisplayFormat(QString::fromStdString(format.empty() ? "yyyy-MM-dd" : ZafQtDisplayFormat(format)));
  }
}

std::string ZafDate::Text() const {
  auto* e = qobject_cast<QDateEdit*>(Widget());
  if (!e) return text_;
  QDate d = e->date();
  if (!format_.empty()) return ZafFormatTime(format_, {d.year(), d.month(), d.day(), 0, 0, 0});
  return d.toString("yyyy-MM-dd").toStdString();
}

void ZafDate::SetText(const std::string& text) {
  text_ = text;
  // Read as yyyy-MM-dd whatever display format is set. Other text is kept in text_, but the date
  // in the field does not change.
  QDate d = QDate::fromString(QString::fromStdString(text), "yyyy-MM-dd");
  if (auto* e = qobject_cast<QDateEdit*>(Widget()); e && d.isValid()) e->setDate(d);
}

ZafTime::ZafTime(int left, int top, int width, ZafTimeValue value) : ZafWindowObject(left, top, width, 1) {
  auto* e = new QTimeEdit;
  e->setDisplayFormat("HH:mm:ss");
  SetWidget(e);
  SetTimeValue(value);
}

ZafTimeValue ZafTime::TimeValue() const {
  auto* e = qobject_cast<QTimeEdit*>(Widget());
  // Without a widget the time is an invalid QTime, whose parts are -1 and not 0, so it cannot be
  // mistaken for midnight.
  QTime t = e ? e->time() : QTime();
  return {t.hour(), t.minute(), t.second()};
}

void ZafTime::SetTimeValue(ZafTimeValue v) {
  if (auto* e = qobject_cast<QTimeEdit*>(Widget())) e->setTime(QTime(v.hour, v.minute, v.second));
}

void ZafTime::SetFormat(const std::string& format) {
  format_ = format;
  if (auto* e = qobject_cast<QTimeEdit*>(Widget()))
    e->setDisplayFormat(QString::fromStdString(format.empty() ? "HH:mm:ss" : ZafQtDisplayFormat(format)));
}

std::string ZafTime::Text() const {
  auto* e = qobject_cast<QTimeEdit*>(Widget());
  if (!e) return text_;
  QTime t = e->time();
  // The formatter takes a whole date and time; the first day of 1970 only fills the places that a
  // time does not have.
  if (!format_.empty()) return ZafFormatTime(format_, {1970, 1, 1, t.hour(), t.minute(), t.second()});
  return t.toString("HH:mm:ss").toStdString();
}

void ZafTime::SetText(const std::string& text) {
  text_ = text;
  QString s = QString::fromStdString(text);
  QTime t = QTime::fromString(s, "HH:mm:ss");
  // Seconds may be left out: "14:30" fails the first form and is read here as 14:30:00. Text that
  // fits neither form leaves the field alone.
  if (!t.isValid()) t = QTime::fromString(s, "HH:mm");
  if (auto* e = qobject_cast<QTimeEdit*>(Widget()); e && t.isValid()) e->setTime(t);
}

// --------------------------------------------------------------------------------------
ZafText::ZafText(int left, int top, int width, int height, const std::string& text)
    : ZafWindowObject(left, top, width, height) {
  text_ = text;
  auto* e = new QPlainTextEdit;
  SetWidget(e);
  ApplyText();
}

void ZafText::ApplyText() {
  if (auto* e = qobject_cast<QPlainTextEdit*>(Widget())) e->setPlainText(FromCp1252(text_));
}

std::string ZafText::Text() const {
  if (auto* e = qobject_cast<QPlainTextEdit*>(Widget())) return ToCp1252(e->toPlainText());
  return text_;
}

// Each property is set in both directions, so switching off gives back an ordinary field with its
// frame, focus and background.
void ZafText::SetViewOnly(bool on) {
  if (auto* e = qobject_cast<QPlainTextEdit*>(Widget())) {
    e->setReadOnly(on);
    e->setFocusPolicy(on ? Qt::NoFocus : Qt::StrongFocus);
    e->setFrameShape(on ? QFrame::NoFrame : QFrame::StyledPanel);
    // A text to read has no scroll bar across: a word wider than the field (a path) goes
    // on over lines, as the message window shows it.
    e->setWordWrapMode(on ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::WordWrap);
    // A text to read sits on the window's background.
    e->viewport()->setAutoFillBackground(!on);
  }
}

void ZafText::Load(const zaf::LayoutNode& node, ZafPersistence& persistence) {
  ZafWindowObject::Load(node, persistence);
  if (node.Flag("viewonly")) SetViewOnly(true);
}

// --------------------------------------------------------------------------------------
namespace {
// The wheel turns a drop-down list's choice only while it has the focus; otherwise the
// wheel goes on to what holds it (a scrolled window scrolls).
class KitComboBox : public QComboBox {
 public:
  // A QComboBox normally takes the focus from the wheel as well. It would then have the focus
  // before wheelEvent asks for it, and the test there would not hold anything back.
  KitComboBox() { setFocusPolicy(Qt::StrongFocus); }

 protected:
  void wheelEvent(QWheelEvent* e) override {
    if (hasFocus())
      QComboBox::wheelEvent(e);
    else
      e->ignore();
  }
};
}  // namespace

ZafComboBox::ZafComboBox(int left, int top, int width, int height) : ZafWindowObject(left, top, width, height) {
  auto* c = new KitComboBox;
  // activated comes only from a choice of the user, also when the same row is chosen again.
  // SetCurrentIndex therefore runs no user function.
  QObject::connect(c, qOverload<int>(&QComboBox::activated), [this](int i) { Choose(i); });
  SetWidget(c);
}

ZafComboBox::~ZafComboBox() { Clear(); }

// The list takes over the item and deletes it in Clear. items_ and the widget's rows are filled
// together, so the same index means the same item in both.
void ZafComboBox::AddItem(ZafWindowObject* item) {
  if (!item) return;
  items_.push_back(item);
  Adopt(item, this);
  if (auto* c = qobject_cast<QComboBox*>(Widget())) c->addItem(FromCp1252(item->Text()));
}

void ZafComboBox::Clear() {
  // The rows go before the items, so the widget does not show a row whose item is already deleted.
  if (auto* c = qobject_cast<QComboBox*>(Widget())) c->clear();
  for (ZafWindowObject* i : items_) delete i;
  items_.clear();
}

ZafWindowObject* ZafComboBox::Item(int index) const {
  // The test for negative numbers matters because CurrentIndex answers -1 when nothing is chosen.
  return index >= 0 && index < int(items_.size()) ? items_[size_t(index)] : nullptr;
}

int ZafComboBox::CurrentIndex() const {
  auto* c = qobject_cast<QComboBox*>(Widget());
  return c ? c->currentIndex() : -1;
}

void ZafComboBox::SetCurrentIndex(int index) {
  if (auto* c = qobject_cast<QComboBox*>(Widget())) c->setCurrentIndex(index);
}

std::string ZafComboBox::Text() const {
  ZafWindowObject* cur = Current();
  return cur ? cur->Text() : "";
}

ZafWindowObject* ZafComboBox::GetObject(std::string_view name) { return FindByName(this, name, items_); }

// An index without an item is ignored. The item's own function runs before the list's, and the
// item's value is posted last, after both have seen the new choice.
void ZafComboBox::Choose(int index) {
  ZafWindowObject* item = Item(index);
  if (!item) return;
  userChose_ = true;
  // The widget has already moved when the user chose; only a call with another index has to move
  // it.
  if (CurrentIndex() != index) SetCurrentIndex(index);
  item->CallUserFunction(N_SELECT);
  CallUserFunction(N_SELECT);
  PostValueOf(item);
}

void ZafComboBox::Load(const zaf::LayoutNode& node, ZafPersistence& persistence) {
  ZafWindowObject::Load(node, persistence);
  LoadLayoutItems(node, persistence, [this](ZafWindowObject* obj) { AddItem(obj); });
  // The items must be in before a row can be chosen. Starting on the first one means that a loaded
  // list has a current item from the beginning; an empty list stays without one.
  if (Count() > 0) SetCurrentIndex(0);
}
