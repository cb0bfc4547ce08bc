// Objects that hold others: groups, notebooks, the status and tool bars, scrolled
// windows, menus; and the images: bitmaps, icons and the title.
#include <QGroupBox>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>

#include "platform/kit/ZafKit.h"
#include "platform/kit/ZafObjectSupport.h"
#include "platform/kit/ZafObjects.h"
#include "platform/system/TextCodec.h"

using platform::FromCp1252;
using namespace zaf::support;

// --------------------------------------------------------------------------------------
ZafGroup::ZafGroup(int left, int top, int width, int height, const std::string& text) : ZafWindow(0, 0, 0, 0) {
  // The base window is built with an empty region first; the real region is set after
  // ReplaceFrame, so that it applies with the group box in place. text_ must be filled before
  // ApplyText, which puts the caption on the box.
  auto* box = new QGroupBox;
  ReplaceFrame(box, box);
  SetCellRegion(left, top, width, height);
  text_ = text;
  ApplyText();
}

void ZafGroup::ApplyText() {
  if (auto* b = qobject_cast<QGroupBox*>(Widget())) b->setTitle(DisplayText());
}

// A group is a ZafWindow by class but attaches as a plain object: the qualified name passes over
// any Attach that ZafWindow has.
void ZafGroup::Attach(ZafWindowObject* parent) { ZafWindowObject::Attach(parent); }

ZafNotebook::ZafNotebook(int left, int top, int width, int height) : ZafWindowObject(left, top, width, height) {
  SetWidget(new QTabWidget);
}

ZafNotebook::~ZafNotebook() {
  // The notebook owns its pages. They are deleted in this body, before the base destructor runs,
  // so the notebook's base part is still whole while they go.
  for (ZafWindow* p : pages_) delete p;
}

// Takes ownership of the page, which must not be null. The page goes to the end of both pages_ and
// the tabs, which keeps a tab's index equal to its index in pages_; CurrentPage and Page rely on
// that.
void ZafNotebook::AddPage(ZafWindow* page) {
  pages_.push_back(page);
  Adopt(page, this);
  if (auto* tabs = qobject_cast<QTabWidget*>(Widget())) {
    // Qt::Widget is the plain child type, so the page shows inside its tab and not as a window of
    // its own. The tab's caption is read from the page here, so its text should be set beforehand.
    page->Widget()->setWindowFlags(Qt::Widget);
    tabs->addTab(page->Widget(), FromCp1252(page->Text()));
  }
}

ZafWindow* ZafNotebook::Page(int index) const {
  // With three pages, 0 to 2 answer a page while 3 and -1 answer nullptr. The -1 that CurrentPage
  // gives for no tab can therefore be passed straight in.
  return index >= 0 && index < int(pages_.size()) ? pages_[size_t(index)] : nullptr;
}

int ZafNotebook::CurrentPage() const {
  auto* tabs = qobject_cast<QTabWidget*>(Widget());
  return tabs ? tabs->currentIndex() : -1;
}

void ZafNotebook::SetCurrentPage(int index) {
  if (auto* tabs = qobject_cast<QTabWidget*>(Widget())) tabs->setCurrentIndex(index);
}

ZafWindowObject* ZafNotebook::GetObject(std::string_view name) { return FindByName(this, name, pages_); }

void ZafNotebook::Load(const zaf::LayoutNode& node, ZafPersistence& persistence) {
  ZafWindowObject::Load(node, persistence);
  // Loaded pages go through AddPage and so get the same ownership, parent and tab as pages added
  // by code.
  LoadChildrenOf<ZafWindow>(node, persistence, [this](ZafWindow* page) { AddPage(page); });
}

// --------------------------------------------------------------------------------------
ZafStatusBar::ZafStatusBar(int left, int top, int width, int height) : ZafWindow(0, 0, 0, 0) {
  auto* bar = new QStatusBar;
  bar->setSizeGripEnabled(false);
  ReplaceFrame(bar, bar);
  ZafWindowObject::SetCellRegion(left, top, width, height);
}

// Null answers nullptr, and a child already held is answered unchanged, so it is neither listed
// nor placed twice.
ZafWindowObject* ZafStatusBar::Add(ZafWindowObject* child) {
  if (!child) return nullptr;
  if (HasChild(child)) return child;
  children_.push_back(child);
  Adopt(child, this);
  if (auto* bar = qobject_cast<QStatusBar*>(Widget()); bar && child->Widget()) {
    // The width in cells serves as the stretch factor: children 10 and 30 cells wide share spare
    // room 1 to 3. A width of 0 becomes 1, so that the child still gets a share.
    int stretch = child->Width() > 0 ? child->Width() : 1;
    bar->addWidget(child->Widget(), stretch);
    child->Widget()->show();
  }
  return child;
}

void ZafStatusBar::Attach(ZafWindowObject* parent) {
  Adopt(this, parent);
  auto* window = dynamic_cast<ZafWindow*>(parent);
  // A frame's main window lays the bar out itself, so the cell region matters just for the other
  // branch, where the bar is attached like an ordinary object.
  if (window && window->Frame())
    window->Frame()->setStatusBar(qobject_cast<QStatusBar*>(Widget()));
  else
    ZafWindowObject::Attach(parent);
}

void ZafStatusBar::Detach() {
  Adopt(this, nullptr);
  if (Widget()) Widget()->hide();
}

ZafToolBar::ZafToolBar(int left, int top, int width, int height) : ZafWindow(0, 0, 0, 0) {
  auto* bar = new QToolBar;
  bar->setMovable(false);
  ReplaceFrame(bar, bar);
  ZafWindowObject::SetCellRegion(left, top, width, height);
}

ZafWindowObject* ZafToolBar::Add(ZafWindowObject* child) {
  if (!child) return nullptr;
  if (HasChild(child)) return child;
  children_.push_back(child);
  Adopt(child, this);
  if (auto* bar = qobject_cast<QToolBar*>(Widget()); bar && child->Widget()) {
    // Cells become pixels here: 12 cells of 8 pixels give a minimum of 96. A child without a width
    // keeps the minimum it has.
    if (child->Width() > 0) child->Widget()->setMinimumWidth(child->Width() * CellW());
    bar->addWidget(child->Widget());
    child->Widget()->show();
  }
  return child;
}

void ZafToolBar::Attach(ZafWindowObject* parent) {
  Adopt(this, parent);
  auto* window = dynamic_cast<ZafWindow*>(parent);
  if (window && window->Frame()) {
    window->Frame()->addToolBar(qobject_cast<QToolBar*>(Widget()));
    // Detach hides the bar explicitly, and Qt keeps such a widget hidden until show() is called,
    // so a bar attached again needs this.
    Widget()->show();
  } else {
    ZafWindowObject::Attach(parent);
  }
}

void ZafToolBar::Detach() {
  // The parent has to be read before Adopt clears it, or the frame holding the bar could no longer
  // be found.
  auto* window = dynamic_cast<ZafWindow*>(Parent());
  Adopt(this, nullptr);
  if (window && window->Frame()) window->Frame()->removeToolBar(qobject_cast<QToolBar*>(Widget()));
  if (Widget()) {
    Widget()->hide();
    // removeToolBar takes the bar out of the layout but leaves it a child of the main window.
    // Clearing the parent keeps the bar from being destroyed along with that frame.
    Widget()->setParent(nullptr);
  }
}

ZafScrolledWindow::ZafScrolledWindow(int left, int top, int width, int height) : ZafWindow(0, 0, 0, 0) {
  auto* area = new QScrollArea;
  auto* inner = new QWidget;
  area->setWidget(inner);
  // The inner widget follows the size of the visible area but does not shrink below its minimum
  // size; beyond that the area scrolls. SetScrollRange works through this minimum.
  area->setWidgetResizable(true);
  KeepFocusInView(area);
  ReplaceFrame(area, inner);
  ZafWindowObject::SetCellRegion(left, top, width, height);
}

void ZafScrolledWindow::Attach(ZafWindowObject* parent) { ZafWindowObject::Attach(parent); }

void ZafScrolledWindow::SetScrollRange(int lines) {
  lines_ = lines;
  // The height is raised but not lowered: with cells 24 pixels high, 20 lines ask for 480 pixels,
  // and a later call with 10 lines (240) leaves 480 in force.
  if (QWidget* inner = Client()) inner->setMinimumHeight(std::max(inner->minimumHeight(), lines * CellH()));
}

// --------------------------------------------------------------------------------------
ZafPopUpItem::ZafPopUpItem(const std::string& text, int value, bool checkable)
    : ZafWindowObject(0, 0, 0, 0), action_(new QAction) {
  text_ = text;
  value_ = value;
  action_->setCheckable(checkable);
  // The lambda holds this without a receiver object, so the connection lasts as long as action_.
  // The destructor ends it by deleting the action.
  QObject::connect(action_, &QAction::triggered, [this] { Activate(); });
  ApplyText();
}

ZafPopUpItem::~ZafPopUpItem() {
  delete menu_;
  delete action_;
}

void ZafPopUpItem::ApplyText() { action_->setText(DisplayText()); }

void ZafPopUpItem::SetSelected(bool on) {
  ZafWindowObject::SetSelected(on);
  // An action that is not checkable shows no mark, so selecting makes it checkable first; it stays
  // so after deselecting. setChecked does not emit triggered, so a selection made by code does not
  // run Activate.
  if (on) action_->setCheckable(true);
  action_->setChecked(on);
}

void ZafPopUpItem::SetDisabled(bool on) {
  ZafWindowObject::SetDisabled(on);
  action_->setEnabled(!on);
}

// Takes ownership of the new menu and deletes the previous one, so pointers to the old menu or its
// items end here. Null just removes the menu.
void ZafPopUpItem::SetMenu(ZafPopUpMenu* menu) {
  delete menu_;
  menu_ = menu;
  if (menu) {
    Adopt(menu, this);
    action_->setMenu(menu->QtMenu());
  }
}

ZafWindowObject* ZafPopUpItem::GetObject(std::string_view name) {
  if (ZafWindowObject* o = ZafWindowObject::GetObject(name)) return o;
  return menu_ ? menu_->GetObject(name) : nullptr;
}

void ZafPopUpItem::Activate() {
  if (Disabled()) return;
  // Qt has already flipped the check mark when triggered arrives, so the state is copied from the
  // action to the object. This comes before the user function, which then sees the new selection.
  if (action_->isCheckable()) ZafWindowObject::SetSelected(action_->isChecked());
  CallUserFunction(N_SELECT);
  PostValue();
}

void ZafPopUpItem::Load(const zaf::LayoutNode& node, ZafPersistence& persistence) {
  ZafWindowObject::Load(node, persistence);
  if (node.Flag("check")) action_->setCheckable(true);
  if (node.Flag("separator")) {
    separator_ = true;
    action_->setSeparator(true);
  }
  LoadChildrenOf<ZafPopUpMenu>(node, persistence, [this](ZafPopUpMenu* m) { SetMenu(m); });
  // Puts the text on the action again, in case loading changed it since the constructor.
  ApplyText();
}

ZafPopUpMenu::ZafPopUpMenu() : ZafWindowObject(0, 0, 0, 0), menu_(new QMenu) {}

ZafPopUpMenu::~ZafPopUpMenu() {
  // The items go first: each deletes its own action, which leaves the QMenu while that still
  // exists. addAction gives the QMenu no ownership of the actions.
  for (ZafPopUpItem* i : items_) delete i;
  delete menu_;
}

void ZafPopUpMenu::Add(ZafPopUpItem* item) {
  items_.push_back(item);
  Adopt(item, this);
  menu_->addAction(item->Action());
}

ZafWindowObject* ZafPopUpMenu::GetObject(std::string_view name) { return FindByName(this, name, items_); }

void ZafPopUpMenu::Load(const zaf::LayoutNode& node, ZafPersistence& persistence) {
  ZafWindowObject::Load(node, persistence);
  LoadChildrenOf<ZafPopUpItem>(node, persistence, [this](ZafPopUpItem* i) { Add(i); });
}

ZafPullDownMenu::ZafPullDownMenu() : ZafWindowObject(0, 0, 0, 0) { SetWidget(new QMenuBar); }

ZafPullDownMenu::~ZafPullDownMenu() {
  for (ZafPullDownItem* i : items_) delete i;
}

void ZafPullDownMenu::Add(ZafPullDownItem* item) {
  items_.push_back(item);
  Adopt(item, this);
  if (auto* bar = qobject_cast<QMenuBar*>(Widget())) bar->addAction(item->Action());
}

ZafWindowObject* ZafPullDownMenu::GetObject(std::string_view name) { return FindByName(this, name, items_); }

void ZafPullDownMenu::Attach(ZafWindowObject* parent) {
  Adopt(this, parent);
  auto* window = dynamic_cast<ZafWindow*>(parent);
  // Under a parent without a frame just the parent link is set; the bar is not placed.
  if (window && window->Frame()) window->Frame()->setMenuBar(qobject_cast<QMenuBar*>(Widget()));
}

void ZafPullDownMenu::Load(const zaf::LayoutNode& node, ZafPersistence& persistence) {
  ZafWindowObject::Load(node, persistence);
  LoadChildrenOf<ZafPullDownItem>(node, persistence, [this](ZafPullDownItem* i) { Add(i); });
}

// --------------------------------------------------------------------------------------
ZafBitmap::ZafBitmap(int left, int top, int width, int height, const ZafBitmapData* data)
    : ZafWindowObject(left, top, width, height) {
  SetWidget(new QLabel);
  SetBitmap(data);
}

void ZafBitmap::SetBitmap(const ZafBitmapData* data) {
  // Null or empty data clears the picture. The label keeps its own pixmap, so it does not depend
  // on the data afterwards.
  if (auto* l = qobject_cast<QLabel*>(Widget()))
    l->setPixmap(data && !data->IsNull() ? QPixmap::fromImage(data->Image()) : QPixmap());
}

void ZafBitmap::Load(const zaf::LayoutNode& node, ZafPersistence& persistence) {
  ZafWindowObject::Load(node, persistence);
  if (node.Has("bitmap")) SetBitmap(persistence.Bitmap(node.Text("bitmap")));
}

ZafIcon::ZafIcon(int left, int top, ZafIconKind kind) : ZafWindowObject(left, top, 4, 2), kind_(kind) {
  // The fixed 4 by 2 cells make 32 by 48 pixels at the display's initial cell size of 8 by 24,
  // enough for the 32 by 32 picture Apply sets.
  SetWidget(new QLabel);
  Apply();
}

void ZafIcon::Apply() {
  auto* l = qobject_cast<QLabel*>(Widget());
  if (!l) return;
  QStyle::StandardPixmap sp = QStyle::SP_MessageBoxInformation;
  if (kind_ == ZAF_ICON_EXCLAMATION)
    sp = QStyle::SP_MessageBoxWarning;
  else if (kind_ == ZAF_ICON_ERROR)
    sp = QStyle::SP_MessageBoxCritical;
  else if (kind_ == ZAF_ICON_QUESTION)
    sp = QStyle::SP_MessageBoxQuestion;
  if (kind_ == ZAF_ICON_NONE)
    l->clear();
  else
    l->setPixmap(l->style()->standardIcon(sp).pixmap(32, 32));
}

void ZafIcon::Load(const zaf::LayoutNode& node, ZafPersistence& persistence) {
  ZafWindowObject::Load(node, persistence);
  std::string k = node.Text("icon");
  // A word other than these three gives the information icon, replacing the kind passed to the
  // constructor.
  kind_ = k == "exclamation" ? ZAF_ICON_EXCLAMATION
          : k == "error"     ? ZAF_ICON_ERROR
          : k == "question"  ? ZAF_ICON_QUESTION
                             : ZAF_ICON_INFORMATION;
  Apply();
}

void ZafTitle::SetText(const std::string& text) {
  text_ = text;
  // Without a parent window the text is just kept, and Attach hands it over later.
  if (auto* w = dynamic_cast<ZafWindow*>(Parent())) w->SetTitle(text);
}

void ZafTitle::Attach(ZafWindowObject* parent) {
  Adopt(this, parent);
  // An empty title is not passed on, so attaching it leaves the window's present title alone.
  if (auto* w = dynamic_cast<ZafWindow*>(parent); w && !text_.empty()) w->SetTitle(text_);
}
