// Lists and tables: the vertical list, scroll and progress bars, and the table whose rows
// come from the program one at a time.
#include <QAbstractListModel>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>
#include <algorithm>
#include <cstdlib>
#include <utility>

#include "platform/kit/ZafKit.h"
#include "platform/kit/ZafObjectSupport.h"
#include "platform/kit/ZafObjects.h"
#include "platform/system/TextCodec.h"

using platform::FromCp1252;
using platform::ToCp1252;
using namespace zaf::support;

// --------------------------------------------------------------------------------------
class VtListModel : public QAbstractListModel {
 public:
  // The model keeps no rows of its own but reads the list's on demand. A change to the list's rows
  // must therefore run inside Reset or Append, or the view does not learn of it.
  explicit VtListModel(ZafVtList& list) : list_(list) {}
  int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : list_.Count(); }
  QVariant data(const QModelIndex& index, int role) const override {
    if (role != Qt::DisplayRole || !index.isValid()) return {};
    // A virtual list has no row objects: the text is asked for again at each request of the view,
    // and requests_ counts these calls.
    if (list_.virtual_) {
      ++list_.requests_;
      return FromCp1252(list_.rowText_ ? list_.rowText_(index.row()) : std::string());
    }
    ZafWindowObject* row = list_.Row(index.row());
    return row ? FromCp1252(row->Text()) : QVariant();
  }
  Qt::ItemFlags flags(const QModelIndex& index) const override {
    ZafWindowObject* row = list_.virtual_ ? nullptr : list_.Row(index.row());
    // Enabled but not selectable: the caret can rest on a disabled row, yet the row cannot be
    // selected.
    if (row && row->Disabled()) return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  }
  // The change has to run between the two signals. A reset also drops the view's current index and
  // selection, so a caller that needs them must set them again afterwards.
  void Reset(std::function<void()> change) {
    beginResetModel();
    change();
    endResetModel();
  }
  // count is the number of rows before the insertion and so the index of the new row: with 3 rows
  // present, row 3 is announced.
  void Append(int count, std::function<void()> change) {
    beginInsertRows(QModelIndex(), count, count);
    change();
    endInsertRows();
  }
  void RowChanged(int row) { emit dataChanged(index(row), index(row)); }

 private:
  ZafVtList& list_;
};

// Rows that draw themselves do so through the display bound to the list's painter.
class VtListDelegate : public QStyledItemDelegate {
 public:
  VtListDelegate(ZafVtList& list, QObject* parent) : QStyledItemDelegate(parent), list_(list) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // Row gives null in a virtual list, so its rows go straight to the text drawing below.
    ZafWindowObject* row = list_.Row(index.row());
    if (row && zafDisplay) {
      // The display may be bound to another painter already; that one is bound again afterwards.
      // Saving and restoring the painter's state keeps a row's pen or font from reaching the next
      // row.
      QPainter* saved = zafDisplay->Painter();
      painter->save();
      zafDisplay->BindPainter(painter);
      QRect r = option.rect;
      bool drawn = row->DrawItem(*zafDisplay, r.left(), r.top(), r.right(), r.bottom(),
                                 option.state & QStyle::State_HasFocus, index.row() == list_.CurrentIndex());
      zafDisplay->UnbindPainter();
      if (saved) zafDisplay->BindPainter(saved);
      painter->restore();
      if (drawn) return;
    }
    // A row's text starts at the list's inner edge, so that a heading placed at the list's
    // column stands over the rows' columns.
    QStyleOptionViewItem shifted(option);
    const QWidget* view = option.widget;
    const QStyle* style = view ? view->style() : QApplication::style();
    // The style insets an item's text by the focus margin plus one pixel, and moving the left edge
    // out by as much cancels that. With a margin of 2 the rectangle starts 3 pixels further left.
    shifted.rect.adjust(-(style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1), 0, 0, 0);
    QStyledItemDelegate::paint(painter, shifted, index);
  }

 private:
  ZafVtList& list_;
};

namespace {
// The view of a list. Enter on the current row acts on it and goes no further (the window's
// default button is not pressed as well). A row that is a button acts on a single click,
// as a button does: the second click of a double click does not act again.
class KitListView : public QListView {
 public:
  explicit KitListView(ZafVtList& list) : list_(list) {}

 protected:
  void keyPressEvent(QKeyEvent* e) override {
    // The base class emits activated for Enter and then ignores the event, so the accept must come
    // after this call; made earlier, it would be undone.
    QListView::keyPressEvent(e);
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && currentIndex().isValid()) e->accept();
  }
  void mouseDoubleClickEvent(QMouseEvent* e) override {
    // A double click arrives as press, release, double click, release. The first release has acted
    // on the button row already, so the base class does not see the double click and the release
    // after it is swallowed.
    if (IsButtonRow(indexAt(e->position().toPoint()))) {
      swallowRelease_ = true;
      e->accept();
      return;
    }
    QListView::mouseDoubleClickEvent(e);
  }
  void mousePressEvent(QMouseEvent* e) override {
    // The release compares against this row, so a press on one row that is let go over another
    // does not act.
    pressed_ = indexAt(e->position().toPoint());
    QListView::mousePressEvent(e);
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    // Reading the flag clears it, so exactly one release is dropped.
    if (std::exchange(swallowRelease_, false)) {
      e->accept();
      return;
    }
    const QModelIndex at = indexAt(e->position().toPoint());
    const bool click = e->button() == Qt::LeftButton && at.isValid() && at == pressed_ && IsButtonRow(at);
    releasing_ = true;
    QListView::mouseReleaseEvent(e);
    releasing_ = false;
    // Acts only after the base class has dealt with the release, and only if the clicked row is
    // the current one, because Activated works on the current row and not on the clicked one.
    if (click && currentIndex() == at) list_.Event(ZafEvent(L_SELECT, &list_));
  }

 public:
  // A style that activates rows on a single click does so while the mouse is released;
  // a button row has acted on that click already.
  bool ActivatedByClick(const QModelIndex& index) const { return releasing_ && IsButtonRow(index); }

 private:
  bool IsButtonRow(const QModelIndex& index) const {
    return index.isValid() && dynamic_cast<ZafButton*>(list_.Row(index.row()));
  }
  ZafVtList& list_;
  // A persistent index moves along when rows are inserted and turns invalid on a reset, so a stale
  // press cannot match a new row.
  QPersistentModelIndex pressed_;
  bool swallowRelease_ = false, releasing_ = false;
};
}  // namespace

ZafVtList::ZafVtList(int left, int top, int width, int height, bool multiple)
    : ZafWindowObject(left, top, width, height), multiple_(multiple) {
  auto* view = new KitListView(*this);
  model_ = new VtListModel(*this);
  view->setModel(model_);
  // setModel does not take ownership. As children of the view, the model and the delegate are
  // destroyed with it, and the list's destructor deletes only the row objects.
  model_->setParent(view);
  view->setItemDelegate(new VtListDelegate(*this, view));
  // The view then measures one row and takes its height for all, which spares a long virtual list
  // a text request per row just for the layout.
  view->setUniformItemSizes(true);
  view->setSelectionMode(multiple ? QAbstractItemView::MultiSelection : QAbstractItemView::SingleSelection);
  view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // The selection model exists only once setModel has run, so this connection must follow it.
  // Clear and SetCurrentIndex raise quiet_ to keep their own changes silent; SelectRows does not,
  // so its changes are reported like the user's.
  QObject::connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, [this] {
    if (!quiet_) Event(ZafEvent(N_SYSTEM, this));
  });
  QObject::connect(view, &QAbstractItemView::activated, [this, view](const QModelIndex& index) {
    if (!view->ActivatedByClick(index)) Event(ZafEvent(L_SELECT, this));
  });
  SetWidget(view);
}

ZafVtList::~ZafVtList() {
  for (ZafWindowObject* r : rows_) delete r;
}

// Does nothing unless heading and list share a parent, because x is in that parent's coordinates.
// The column is measured in spaces of the list's font: with the list at x 10, a frame of 1 and
// spaces 7 wide, column 4 gives 10 + 1 + 28 = 39.
void ZafVtList::PlaceOverColumn(ZafWindowObject* heading, int column) {
  auto* view = qobject_cast<QListView*>(Widget());
  QWidget* label = heading ? heading->Widget() : nullptr;
  if (!view || !label || label->parentWidget() != view->parentWidget()) return;
  label->setFont(view->font());
  // The rows' text starts at the list's inner edge (see the delegate).
  const int x = view->x() + view->frameWidth() + QFontMetrics(view->font()).horizontalAdvance(QString(column, ' '));
  label->move(x, label->y());
}

// The list owns the row from here on. Adopt comes first, so the row already belongs to the list
// when the view is told of it and asks for its text.
void ZafVtList::Add(ZafWindowObject* row) {
  if (!row) return;
  Adopt(row, this);
  model_->Append(int(rows_.size()), [&] { rows_.push_back(row); });
}

void ZafVtList::Clear() {
  quiet_ = true;
  // The rows are deleted inside the reset, so the view finds an empty model when it reads again.
  // Dropping virtual_ turns a virtual list back into one that holds row objects.
  model_->Reset([&] {
    for (ZafWindowObject* r : rows_) delete r;
    rows_.clear();
    virtual_ = false;
    count_ = 0;
  });
  quiet_ = false;
}

// Repaints one row, found by its pointer; an object that is not in rows_ is passed over.
void ZafVtList::ItemChanged(ZafWindowObject* row) {
  auto at = std::find(rows_.begin(), rows_.end(), row);
  if (at != rows_.end() && model_) model_->RowChanged(int(at - rows_.begin()));
}

int ZafVtList::Count() const { return virtual_ ? count_ : int(rows_.size()); }

// Gives null for an index out of range and for every index of a virtual list, so callers test the
// result and need not ask for the mode.
ZafWindowObject* ZafVtList::Row(int index) const {
  return !virtual_ && index >= 0 && index < int(rows_.size()) ? rows_[size_t(index)] : nullptr;
}

ZafWindowObject* ZafVtList::GetObject(std::string_view name) { return FindByName(this, name, rows_); }

int ZafVtList::CurrentIndex() const {
  auto* view = qobject_cast<QListView*>(Widget());
  return view && view->currentIndex().isValid() ? view->currentIndex().row() : -1;
}

void ZafVtList::SetCurrentIndex(int index) {
  auto* view = qobject_cast<QListView*>(Widget());
  if (!view) return;
  quiet_ = true;
  QModelIndex mi = model_->index(index, 0);
  // In a multiple list only the caret moves and the selection stays; in a single list the row is
  // selected as well.
  view->selectionModel()->setCurrentIndex(
      mi, multiple_ ? QItemSelectionModel::NoUpdate : QItemSelectionModel::ClearAndSelect);
  if (!multiple_) {
    // quiet_ keeps SelectionChanged from running, so the row objects' own flags are brought in
    // line here. An index without a row object leaves every flag off.
    for (ZafWindowObject* r : rows_) r->SetSelected(false);
    if (ZafWindowObject* r = Row(index)) r->SetSelected(true);
  }
  quiet_ = false;
}

void ZafVtList::SelectRows(const std::vector<int>& rows) {
  auto* view = qobject_cast<QListView*>(Widget());
  if (!view) return;
  QItemSelection sel;
  for (int r : rows) sel.select(model_->index(r, 0), model_->index(r, 0));
  // The caret goes to the last of the given rows without touching the selection. The single select
  // below then replaces the old selection in one step; with no rows given it clears the selection
  // and the caret stays.
  if (!rows.empty())
    view->selectionModel()->setCurrentIndex(model_->index(rows.back(), 0), QItemSelectionModel::NoUpdate);
  view->selectionModel()->select(sel, QItemSelectionModel::ClearAndSelect);
}

std::vector<int> ZafVtList::SelectedIndexes() const {
  std::vector<int> out;
  auto* view = qobject_cast<QListView*>(Widget());
  if (!view) return out;
  for (const QModelIndex& i : view->selectionModel()->selectedIndexes()) out.push_back(i.row());
  // Qt promises no order for the selected indexes, and the binary search in SelectionChanged needs
  // them ascending.
  std::sort(out.begin(), out.end());
  return out;
}

// Deletes the row objects and switches to texts on demand. rowText is called whenever the view
// asks for a row, so whatever it refers to must live as long as the list stays virtual.
void ZafVtList::SetVirtualRows(int count, std::function<std::string(int)> rowText) {
  model_->Reset([&] {
    for (ZafWindowObject* r : rows_) delete r;
    rows_.clear();
    virtual_ = true;
    count_ = count;
    rowText_ = std::move(rowText);
  });
}

ZafEventType ZafVtList::Event(const ZafEventStruct& event) {
  switch (event.type) {
    case N_SYSTEM:
      SelectionChanged();
      return N_SYSTEM;
    case L_SELECT:
      Activated();
      return L_SELECT;
    // Goes to the last row, whatever position the event may carry.
    case S_VSCROLL:
      if (auto* view = qobject_cast<QListView*>(Widget())) view->scrollToBottom();
      return S_VSCROLL;
    default:
      return ZafWindowObject::Event(event);
  }
}

// Copies the view's selection into the row objects' flags. In a single list the caret's row gets
// the flag, and a disabled row under the caret leaves the flags as they were. In a multiple list,
// selected rows 1 and 3 set exactly those two flags and clear the others.
void ZafVtList::SelectionChanged() {
  std::vector<int> selected = SelectedIndexes();
  if (!multiple_) {
    int caret = CurrentIndex();
    ZafWindowObject* row = Row(caret);
    if (row && !row->Disabled()) {
      for (ZafWindowObject* r : rows_) r->SetSelected(r == row);
    }
    return;
  }
  for (size_t i = 0; i < rows_.size(); ++i)
    rows_[i]->SetSelected(std::binary_search(selected.begin(), selected.end(), int(i)));
}

void ZafVtList::Activated() {
  ZafWindowObject* row = Current();
  // This test is needed although the row cannot be selected: the caret can stand on a disabled
  // row, and Enter is reported for it all the same.
  if (!row || row->Disabled()) return;
  row->CallUserFunction(N_SELECT);
  PostValueOf(row);
}

void ZafVtList::Load(const zaf::LayoutNode& node, ZafPersistence& persistence) {
  ZafWindowObject::Load(node, persistence);
  LoadLayoutItems(node, persistence, [this](ZafWindowObject* obj) { Add(obj); });
}

// --------------------------------------------------------------------------------------
ZafScrollBar::ZafScrollBar(int left, int top, int width, int height, bool vertical)
    : ZafWindowObject(left, top, width, height), vertical_(vertical) {
  SetWidget(new QScrollBar(vertical ? Qt::Vertical : Qt::Horizontal));
}

// Once an area is bound, its vertical bar stands in for this object's own widget. The range and
// position methods all go through here, so the same calls work on either bar.
QScrollBar* ZafScrollBar::Bar() const {
  if (auto* area = qobject_cast<QScrollArea*>(area_.data())) return area->verticalScrollBar();
  return qobject_cast<QScrollBar*>(Widget());
}

// The object's own bar is hidden because the area's takes over. It is the vertical one, whatever
// orientation this object was created with.
void ZafScrollBar::Bind(QScrollArea* area) {
  if (!area) return;
  area_ = area;
  area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  if (Widget()) Widget()->hide();
}

void ZafScrollBar::SetRange(int minimum, int maximum, int page) {
  if (QScrollBar* s = Bar()) {
    s->setRange(minimum, maximum);
    s->setPageStep(page);
  }
}

int ZafScrollBar::Minimum() const {
  QScrollBar* s = Bar();
  return s ? s->minimum() : 0;
}

int ZafScrollBar::Maximum() const {
  QScrollBar* s = Bar();
  return s ? s->maximum() : 0;
}

int ZafScrollBar::Position() const {
  QScrollBar* s = Bar();
  return s ? s->value() : 0;
}

void ZafScrollBar::SetPosition(int p) {
  if (QScrollBar* s = Bar()) s->setValue(p);
}

ZafProgressBar::ZafProgressBar(int left, int top, int width, int height) : ZafWindowObject(left, top, width, height) {
  auto* p = new QProgressBar;
  p->setRange(0, 100);
  p->setValue(0);
  SetWidget(p);
}

void ZafProgressBar::SetProgress(int percent) {
  // QProgressBar ignores a value outside its range, so without the clamp a call with 130 would
  // leave the old value standing instead of showing 100.
  if (auto* p = qobject_cast<QProgressBar*>(Widget())) p->setValue(std::clamp(percent, 0, 100));
}

int ZafProgressBar::Progress() const {
  auto* p = qobject_cast<QProgressBar*>(Widget());
  return p ? p->value() : 0;
}

void ZafProgressBar::Reset() {
  // QProgressBar's own reset puts the value one below the minimum, and Progress would then return
  // -1.
  if (auto* p = qobject_cast<QProgressBar*>(Widget())) p->setValue(0);
}

// ======================================================================================
void ZafTableHeader::Load(const zaf::LayoutNode& node, ZafPersistence& persistence) {
  ZafWindowObject::Load(node, persistence);
  // Each label attribute names one column, in file order. One without a value still takes its
  // place, so later labels do not slip to the left.
  for (const zaf::LayoutAttribute* a : node.Attributes("label"))
    labels.push_back(a->values.empty() ? "" : a->values[0]);
}

// A table has one record for all its rows. Cached and SetCellText load a row into it and work on
// its fields, so at any time it holds the row handled last.
ZafTableRecord::ZafTableRecord(int width, int height) : ZafWindow(0, 0, 0, 0) {
  ReplaceFrame(nullptr, nullptr);
  ZafWindowObject::SetCellRegion(0, 0, width, height);
}

// Columns are the record's children in their order, so the order in which fields are added decides
// the columns.
ZafWindowObject* ZafTableRecord::Field(int column) const {
  return column >= 0 && column < int(children_.size()) ? children_[size_t(column)] : nullptr;
}

class TableModel : public QAbstractTableModel {
 public:
  explicit TableModel(ZafTable& t) : table_(t) {}
  int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : table_.rows_; }
  int columnCount(const QModelIndex& parent) const override {
    if (parent.isValid()) return 0;
    int fields = table_.record_ ? table_.record_->FieldCount() : 0;
    // The larger count wins, so labels show even before there is a record, and fields without a
    // label still get a column.
    return std::max(fields, int(table_.labels_.size()));
  }
  QVariant data(const QModelIndex& index, int role) const override {
    // The edit role gives the same text, so that an editor opens with the cell's present content.
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
    const std::vector<std::string>* row = table_.Cached(index.row());
    if (!row || index.column() >= int(row->size())) return QString();
    return FromCp1252((*row)[size_t(index.column())]);
  }
  bool setData(const QModelIndex& index, const QVariant& value, int role) override {
    if (role != Qt::EditRole) return false;
    bool ok = table_.SetCellText(index.row(), index.column(), ToCp1252(value.toString()));
    // SetCellText has dropped the row from the cache by now, so the view's next read loads what
    // was really stored.
    if (ok) emit dataChanged(index, index);
    return ok;
  }
  Qt::ItemFlags flags(const QModelIndex& index) const override {
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    size_t c = size_t(index.column());
    // Columns past the end of editable_ are read-only; the vector grows only as far as
    // SetEditableColumn was called.
    if (c < table_.editable_.size() && table_.editable_[c]) f |= Qt::ItemIsEditable;
    return f;
  }
  QVariant headerData(int section, Qt::Orientation o, int role) const override {
    if (role != Qt::DisplayRole) return {};
    if (o == Qt::Vertical) return section + 1;
    return section < int(table_.labels_.size()) ? FromCp1252(table_.labels_[size_t(section)]) : QString();
  }
  void Reset(std::function<void()> change) {
    beginResetModel();
    change();
    endResetModel();
  }

 private:
  ZafTable& table_;
};

// Knows the cell editor that is open, so that its value can be stored on demand.
class TableDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  // The base class creates the editor; it is only noted here for Finish. The view may delete it at
  // any time, and the QPointer then turns null by itself.
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    editor_ = editor;
    return editor;
  }
  void Finish() {
    if (QWidget* editor = editor_) {
      // Cleared first, so that a second Finish set off by the commit finds nothing to do. The
      // commit must come before the close, which gives up the editor and its text.
      editor_ = nullptr;
      emit commitData(editor);
      emit closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
  }

 private:
  mutable QPointer<QWidget> editor_;
};

ZafTable::ZafTable(int left, int top, int width, int height) : ZafWindowObject(left, top, width, height) {
  auto* view = new QTableView;
  model_ = new TableModel(*this);
  view->setModel(model_);
  model_->setParent(view);
  delegate_ = new TableDelegate(view);
  view->setItemDelegate(delegate_);
  view->verticalHeader()->setDefaultSectionSize(CellH());
  view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  view->setSelectionBehavior(QAbstractItemView::SelectRows);
  view->setSelectionMode(QAbstractItemView::SingleSelection);
  // Tab goes on to the window's other children (the arrows move between cells): a table
  // that kept Tab for its cells would leave its window's buttons out of the keyboard's reach.
  view->setTabKeyNavigation(false);
  SetWidget(view);
  // The bars' ranges change when rows, columns or the view's size do, and the table passes that on
  // as S_SCROLL_RANGE. The view is the connection's context object, which is what the destructor
  // names to cut it.
  for (QScrollBar* bar : {view->horizontalScrollBar(), view->verticalScrollBar()})
    QObject::connect(bar, &QScrollBar::rangeChanged, view, [this] { Event(ZafEvent(S_SCROLL_RANGE)); });
}

namespace {
// Keeps a table filling the client area right of and below its position.
class TableFitter : public QObject {
 public:
  TableFitter(QWidget* client, QWidget* view) : QObject(client), view_(view) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Resize || event->type() == QEvent::Show) Fit(static_cast<QWidget*>(watched));
    // False lets the client go on to handle the event itself.
    return false;
  }
  void Fit(QWidget* client) {
    // A table that is gone or has moved to another parent is left alone; the fitter itself lives
    // as long as the client.
    if (!view_ || view_->parentWidget() != client) return;
    // The position stays and only the size follows: at x 30 in a client 400 wide, the table
    // becomes 370 wide. A client smaller than the position still leaves one pixel.
    view_->setGeometry(view_->x(), view_->y(), std::max(1, client->width() - view_->x()),
                       std::max(1, client->height() - view_->y()));
  }

 private:
  QPointer<QWidget> view_;
};
}  // namespace

// The table must already have its parent widget, or nothing happens. It is fitted once right away
// and then at each resize or show of the parent.
void ZafTable::FillWindow() {
  QWidget* view = Widget();
  QWidget* client = view ? view->parentWidget() : nullptr;
  if (!client) return;
  auto* fitter = new TableFitter(client, view);
  client->installEventFilter(fitter);
  fitter->Fit(client);
}

// The width at which all columns show without horizontal scrolling. The vertical bar counts by its
// size hint, whether or not it is visible at the moment.
int ZafTable::WholeWidth() const {
  auto* view = qobject_cast<QTableView*>(Widget());
  if (!view) return 0;
  return view->verticalHeader()->sizeHint().width() + view->horizontalHeader()->length() +
         view->verticalScrollBar()->sizeHint().width() + 2 * view->frameWidth();
}

// All three outputs are set in every case, to 0 when there is no view.
void ZafTable::ScrollRange(bool horizontal, int& minimum, int& maximum, int& position) const {
  auto* view = qobject_cast<QTableView*>(Widget());
  QScrollBar* bar = view ? (horizontal ? view->horizontalScrollBar() : view->verticalScrollBar()) : nullptr;
  minimum = bar ? bar->minimum() : 0;
  maximum = bar ? bar->maximum() : 0;
  position = bar ? bar->value() : 0;
}

void ZafTable::SetScrollPosition(bool horizontal, int position) {
  if (auto* view = qobject_cast<QTableView*>(Widget()))
    (horizontal ? view->horizontalScrollBar() : view->verticalScrollBar())->setValue(position);
}

ZafTable::~ZafTable() {
  // The view outlives this part of the object: its scroll bars must not call back.
  if (auto* view = qobject_cast<QTableView*>(Widget()))
    for (QScrollBar* bar : {view->horizontalScrollBar(), view->verticalScrollBar()})
      QObject::disconnect(bar, nullptr, view, nullptr);
  delete record_;
  delete header_;
}

// The table owns the record and deletes the one before it. The cached texts came from the old
// record's fields, so they go in the same reset.
void ZafTable::SetRecord(ZafTableRecord* record) {
  model_->Reset([&] {
    delete record_;
    record_ = record;
    if (record) Adopt(record, this);
    cache_.clear();
  });
}

void ZafTable::SetHeader(ZafTableHeader* header) {
  delete header_;
  header_ = header;
  if (header) {
    Adopt(header, this);
    for (size_t i = 0; i < header->labels.size(); ++i) SetColumnLabel(int(i), header->labels[i]);
  }
}

void ZafTable::SetColumnLabel(int column, const std::string& text) {
  if (column < 0) return;
  if (size_t(column) >= labels_.size()) labels_.resize(size_t(column) + 1);
  labels_[size_t(column)] = text;
  // A new label can add a column, and the empty reset makes the view ask for the column count and
  // headings again.
  model_->Reset([] {});
}

void ZafTable::SetColumnWidth(int column, int cells) {
  if (column < 0) return;
  if (size_t(column) >= widths_.size()) widths_.resize(size_t(column) + 1, 0);
  // Kept in cells as well, because SetRowCount applies the widths again after its reset.
  widths_[size_t(column)] = cells;
  if (auto* view = qobject_cast<QTableView*>(Widget())) view->setColumnWidth(column, cells * CellW());
}

// Sizes the column for that many letters M in the view's font, rounded up to whole cells. With 10
// characters, an M 9 pixels wide and cells of 8, 90 + 12 = 102 pixels give 13 cells. The result is
// at least one cell per character.
void ZafTable::SetColumnWidthInCharacters(int column, int characters) {
  // The cell's padding on either side of the text, as the view draws it.
  constexpr int kCellPadding = 6;
  int cells = characters;
  if (QWidget* view = Widget()) {
    const int pixels = view->fontMetrics().horizontalAdvance(QString(characters, QLatin1Char('M'))) + 2 * kCellPadding;
    const int cellWidth = std::max(1, CellW());
    cells = std::max(characters, (pixels + cellWidth - 1) / cellWidth);
  }
  SetColumnWidth(column, cells);
}

void ZafTable::SetHorizontalPixelScrolling() {
  // Scrolling by items moves a whole column at a time, which makes a column wider than the view
  // hard to read to its end.
  if (auto* view = qobject_cast<QAbstractItemView*>(Widget()))
    view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
}

void ZafTable::SetEditableColumn(int column, bool on) {
  if (column < 0) return;
  if (size_t(column) >= editable_.size()) editable_.resize(size_t(column) + 1, false);
  editable_[size_t(column)] = on;
}

// A negative count becomes 0. The reset drops the current row, so SetCurrentRow has to come after
// this call.
void ZafTable::SetRowCount(int rows) {
  model_->Reset([&] {
    rows_ = std::max(0, rows);
    cache_.clear();
  });
  // A width set before its column existed had no effect on the view, so the widths are applied
  // again here. A stored 0 means none was given, and the view's own width stays.
  if (auto* view = qobject_cast<QTableView*>(Widget()))
    for (size_t c = 0; c < widths_.size(); ++c)
      if (widths_[c] > 0) view->setColumnWidth(int(c), widths_[c] * CellW());
}

int ZafTable::CurrentRow() const {
  auto* view = qobject_cast<QTableView*>(Widget());
  return view && view->currentIndex().isValid() ? view->currentIndex().row() : -1;
}

void ZafTable::SetCurrentRow(int row) {
  auto* view = qobject_cast<QTableView*>(Widget());
  if (!view || row < 0 || row >= rows_) return;
  QModelIndex mi = model_->index(row, 0);
  view->setCurrentIndex(mi);
  view->scrollTo(mi);
}

// With the cache empty, the view loads the rows it shows from the program again. The reset also
// drops the current row.
void ZafTable::Refresh() {
  model_->Reset([&] { cache_.clear(); });
}

// Stores the text of a cell still being edited, which the row would otherwise not contain yet;
// without an open editor nothing happens.
void ZafTable::FinishEdit() { delegate_->Finish(); }

// In both directions 0 means success. Without a callback the call counts as successful and leaves
// the record's fields as they are.
int ZafTable::LoadRow(ZafTableRecord& record) { return loadRow ? loadRow(record) : 0; }
int ZafTable::StoreRow(ZafTableRecord& record) { return storeRow ? storeRow(record) : 0; }

// Returns the row's texts and loads them through the shared record on a miss. The pointer leads
// into cache_, so it holds only until the next call that loads a row or clears the cache.
const std::vector<std::string>* ZafTable::Cached(int row) {
  if (row < 0 || row >= rows_) return nullptr;
  for (auto& [r, texts] : cache_)
    if (r == row) return &texts;
  std::vector<std::string> texts;
  if (record_) {
    record_->SetRow(row);
    ++rowsLoaded_;
    // A failed load still gives one empty text per field. The row then shows blank and is not
    // loaded again until its entry leaves the cache.
    bool loaded = LoadRow(*record_) == 0;
    for (int c = 0; c < record_->FieldCount(); ++c) texts.push_back(loaded ? record_->Field(c)->Text() : "");
  }
  // Only the rows in view are kept; the cache never grows with the table.
  if (cache_.size() >= 256) cache_.erase(cache_.begin(), cache_.begin() + 128);
  // Entries stand in the order of loading, so the trim above removes the oldest: 256 entries
  // shrink to 128, and this row becomes the 129th.
  cache_.emplace_back(row, std::move(texts));
  return &cache_.back().second;
}

std::string ZafTable::CellText(int row, int column) {
  const std::vector<std::string>* texts = Cached(row);
  if (!texts || column < 0 || column >= int(texts->size())) return "";
  return (*texts)[size_t(column)];
}

// Changes one cell by loading the whole row, replacing one field and storing the record. The load
// cannot be skipped: the record may hold another row, whose remaining fields would then be written
// into this one.
bool ZafTable::SetCellText(int row, int column, const std::string& text) {
  if (!record_ || row < 0 || row >= rows_ || column < 0 || column >= record_->FieldCount()) return false;
  record_->SetRow(row);
  ++rowsLoaded_;
  if (LoadRow(*record_) != 0) return false;
  record_->Field(column)->SetText(text);
  int rc = StoreRow(*record_);
  // Dropped even if storing failed, so the next read shows the program's data and not a rejected
  // text.
  cache_.erase(std::remove_if(cache_.begin(), cache_.end(), [row](const auto& e) { return e.first == row; }),
               cache_.end());
  return rc == 0;
}

ZafWindowObject* ZafTable::GetObject(std::string_view name) {
  if (ZafWindowObject* o = ZafWindowObject::GetObject(name)) return o;
  // A field found here belongs to the shared record, so its content is that of the row loaded
  // last.
  if (record_)
    if (ZafWindowObject* o = record_->GetObject(name)) return o;
  return nullptr;
}

void ZafTable::Load(const zaf::LayoutNode& node, ZafPersistence& persistence) {
  ZafWindowObject::Load(node, persistence);
  // The record and the header become the table's own. A child of another kind has no place in a
  // table and is deleted at once.
  for (const zaf::LayoutNode& child : node.children) {
    ZafWindowObject* obj = persistence.Create(child);
    if (auto* r = dynamic_cast<ZafTableRecord*>(obj))
      SetRecord(r);
    else if (auto* h = dynamic_cast<ZafTableHeader*>(obj))
      SetHeader(h);
    else
      delete obj;
  }
  // Widths go by position, in cells: widths = 10 20 gives column 0 ten cells and column 1 twenty.
  // The children come first, so that these columns exist by now.
  if (const zaf::LayoutAttribute* w = node.Attribute("widths"))
    for (size_t i = 0; i < w->values.size(); ++i) SetColumnWidth(int(i), std::atoi(w->values[i].c_str()));
  // These values are column numbers counted from 0: editable = 0 2 opens the first and the third
  // column.
  if (const zaf::LayoutAttribute* e = node.Attribute("editable"))
    for (const std::string& v : e->values) SetEditableColumn(std::atoi(v.c_str()), true);
  // Comes last, because it clears the cache and applies the widths read above once more after its
  // reset.
  SetRowCount(int(node.Number("rows", 0)));
}
