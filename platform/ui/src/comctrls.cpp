// Tree view (nodes, painting, hit tests, keyboard) and page control with tab sheets.

#include "stdctrls_p.h"

#include <pf/rtl/exceptions.h>
#include <pf/rtl/strings.h>
#include <pf/ui/comctrls.h>
#include <pf/ui/stdctrls.h>
#include <pf/ui/input_delivery.h>

#include <QApplication>
#include <QStyle>

#include <algorithm>

namespace pf::ui {

// ---- TreeNode ------------------------------------------------------------------------------------

TreeNode::~TreeNode() = default;

// The list that owns this node: the parent's children, or the tree's roots when there is no
// parent. It holds unique_ptrs, so erasing an entry destroys that node and its whole branch.
std::vector<std::unique_ptr<TreeNode>>& TreeNode::siblings() const {
  return parent_ ? parent_->children_ : tree_->nodes_.roots_;
}

void TreeNode::setText(const std::string& t) {
  text_ = t;
  tree_->invalidate();
}
void TreeNode::setImageIndex(int i) {
  imageIndex_ = i;
  tree_->invalidate();
}
void TreeNode::setSelectedIndex(int i) {
  selectedIndex_ = i;
  tree_->invalidate();
}

// Counts ancestors, so a root is level 0 and its grandchild level 2.
int TreeNode::level() const {
  int l = 0;
  for (TreeNode* p = parent_; p; p = p->parent_) ++l;
  return l;
}

int TreeNode::index() const {
  auto& s = siblings();
  for (size_t i = 0; i < s.size(); ++i)
    if (s[i].get() == this) return static_cast<int>(i);
  return -1;
}

// Position in a walk over the whole tree, parents before children, with nodes inside collapsed
// branches counted too. The walk starts from the first root, so the cost grows with the position.
int TreeNode::absoluteIndex() const {
  int n = 0;
  for (TreeNode* p = tree_->nodes_.getFirstNode(); p; p = p->getNext()) {
    if (p == this) return n;
    ++n;
  }
  return -1;
}

TreeNode* TreeNode::getNextSibling() const {
  auto& s = siblings();
  int i = index();
  // The sign is tested before the cast, because -1 from index() would turn into a huge size_t.
  return i >= 0 && static_cast<size_t>(i) + 1 < s.size() ? s[static_cast<size_t>(i) + 1].get() : nullptr;
}

TreeNode* TreeNode::getPrevSibling() const {
  auto& s = siblings();
  int i = index();
  return i > 0 ? s[static_cast<size_t>(i) - 1].get() : nullptr;
}

// Next node with parents before children: the first child if there is one, otherwise the next
// sibling of the nearest ancestor or self that has one. With roots A (children A1, A2) and B, the
// node after A2 is found by climbing to A and taking its sibling B.
TreeNode* TreeNode::getNext() const {
  if (!children_.empty()) return children_.front().get();
  for (const TreeNode* n = this; n; n = n->parent_)
    if (TreeNode* s = n->getNextSibling()) return s;
  return nullptr;
}

// Reverse of getNext(): the deepest last descendant of the previous sibling, or the parent when
// this is the first child. From B in the example above it goes to A and down to A2.
TreeNode* TreeNode::getPrev() const {
  TreeNode* s = getPrevSibling();
  if (!s) return parent_;
  while (!s->children_.empty()) s = s->children_.back().get();
  return s;
}

// Like getNext(), but it does not enter a collapsed node. It does not check this node's own
// ancestors, so a walk over the rows has to start at a visible node, such as the first root.
TreeNode* TreeNode::getNextVisible() const {
  if (expanded_ && !children_.empty()) return children_.front().get();
  for (const TreeNode* n = this; n; n = n->parent_)
    if (TreeNode* s = n->getNextSibling()) return s;
  return nullptr;
}

TreeNode* TreeNode::getPrevVisible() const {
  TreeNode* s = getPrevSibling();
  if (!s) return parent_;
  while (s->expanded_ && !s->children_.empty()) s = s->children_.back().get();
  return s;
}

// Depends on the ancestors being expanded, not on scrolling: a node far below the window still
// counts as visible.
bool TreeNode::isVisible() const {
  for (TreeNode* p = parent_; p; p = p->parent_)
    if (!p->expanded_) return false;
  return true;
}

void TreeNode::setExpanded(bool v) {
  if (v) expand(false);
  else collapse(false);
}

void TreeNode::expand(bool recursive) {
  // The cheap tests come first, so onExpanding does not run for a leaf or an open node. The flag
  // and the scroll range are updated before onExpanded, so its handler sees the new rows.
  if (!expanded_ && hasChildren() && tree_->canExpand(this)) {
    expanded_ = true;
    tree_->structureChanged();
    auto h = tree_->onExpanded;
    h(tree_, this);
  }
  // The recursion goes on even when this node was already open or its expansion was refused.
  if (recursive)
    for (auto& c : children_) c->expand(true);
}

void TreeNode::collapse(bool recursive) {
  // The children close before this node does, so their events come first.
  if (recursive)
    for (auto& c : children_) c->collapse(true);
  if (expanded_ && tree_->canCollapse(this)) {
    expanded_ = false;
    // A selection inside the collapsed branch moves to its root.
    for (TreeNode* s = tree_->selected_ ? tree_->selected_->parent_ : nullptr; s; s = s->parent_)
      if (s == this) {
        // Selecting this node does not reopen the branch, because makeVisible() expands its
        // ancestors but not the node itself.
        tree_->setSelected(this);
        break;
      }
    tree_->structureChanged();
    auto h = tree_->onCollapsed;
    h(tree_, this);
  }
}

// Opens the ancestors, nearest first, then scrolls by the least amount that brings the row into
// view. With 10 rows per page, scrollY_ 0 and the node at row 12, the top becomes 12 - 10 + 1 = 3,
// which puts the node on the last full row.
void TreeNode::makeVisible() {
  for (TreeNode* p = parent_; p; p = p->parent_)
    if (!p->expanded_) p->expand(false);
  // Looked up after the expansion, since opening ancestors changes row numbers.
  int row = tree_->rowOf(this);
  int rows = std::max(1, tree_->clientHeight() / tree_->itemHeight());
  if (row < tree_->scrollY_) tree_->setScrollY(row);
  else if (row >= tree_->scrollY_ + rows) tree_->setScrollY(row - rows + 1);
}

bool TreeNode::selected() const { return tree_->selected_ == this; }

void TreeNode::setSelected(bool v) {
  // Passing false clears the selection if this node holds it; another node's selection is left
  // alone.
  if (v) tree_->setSelected(this);
  else if (selected()) tree_->setSelected(nullptr);
}

Rect TreeNode::displayRect(bool textOnly) const {
  int row = tree_->rowOf(this);
  // A node inside a collapsed branch has no row and gets an empty rectangle.
  if (row < 0) return {};
  int h = tree_->itemHeight();
  // Rows scrolled off the top get a negative value. With scrollY_ 2 and rows 18 high, row 5 starts
  // at 54.
  int top = (row - tree_->scrollY_) * h + 0;
  if (!textOnly) return Rect(0, top, tree_->clientWidth(), top + h);
  Rect img = tree_->imageRect(this);
  // A one-pixel bitmap supplies a canvas to measure text with, so the control's own canvas and
  // font stay untouched.
  Bitmap probe(1, 1);
  probe.canvas().font().assign(tree_->font());
  // The extra 4 pixels are the margin around the text; drawNode() uses 2 of them on the left.
  int w = probe.canvas().textWidth(text_) + 4;
  return Rect(img.right, top, img.right + w, top + h);
}

// Goes through remove() for each child, so onDeletion and the selection are handled for the whole
// branch. The loop ends because remove() takes the last child out of the list.
void TreeNode::deleteChildren() {
  while (!children_.empty()) children_.back()->remove();
}

void TreeNode::remove() { tree_->nodes_.remove(this); }

// ---- TreeNodes -----------------------------------------------------------------------------------

int TreeNodes::count() const {
  int n = 0;
  for (TreeNode* p = getFirstNode(); p; p = p->getNext()) ++n;
  return n;
}

// Uses the numbering of TreeNode::absoluteIndex(). An index that matches no node, negative ones
// included, throws after the full walk.
TreeNode* TreeNodes::item(int absoluteIndex) const {
  int n = 0;
  for (TreeNode* p = getFirstNode(); p; p = p->getNext())
    if (n++ == absoluteIndex) return p;
  throw rtl::EStringListError("Tree view index out of range (" + rtl::intToStr(absoluteIndex) + ")");
}

// The add and insert methods end up here. A null parent means the root level, and a position
// beyond the end, such as SIZE_MAX, appends. The data pointer is stored as given, and the tree
// does not free it when the node goes.
TreeNode* TreeNodes::insertAt(TreeNode* parent, size_t pos, const std::string& text, void* data) {
  auto& list = parent ? parent->children_ : roots_;
  std::unique_ptr<TreeNode> n(new TreeNode(&tree_, parent));
  n->text_ = text;
  n->data_ = data;
  TreeNode* raw = n.get();
  pos = std::min(pos, list.size());
  // In a text-sorted tree the requested position is ignored. The scan passes entries that compare
  // equal, so nodes with the same text stay in the order they were added: "b" goes to position 1
  // between "a" and "c".
  if (tree_.sortType_ == stText || tree_.sortType_ == stBoth) {
    pos = 0;
    while (pos < list.size() && rtl::compareText(list[pos]->text_, text) <= 0) ++pos;
  }
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(pos), std::move(n));
  // Inside beginUpdate() the scroll range is left stale until the matching endUpdate().
  if (!updating_) tree_.structureChanged();
  return raw;
}

TreeNode* TreeNodes::add(TreeNode* sibling, const std::string& text) { return addObject(sibling, text, nullptr); }

// The sibling just names the level: the new node goes to the end of that list, not next to the
// sibling. A null sibling adds a root.
TreeNode* TreeNodes::addObject(TreeNode* sibling, const std::string& text, void* data) {
  TreeNode* parent = sibling ? sibling->parent_ : nullptr;
  return insertAt(parent, SIZE_MAX, text, data);
}

TreeNode* TreeNodes::addChild(TreeNode* parent, const std::string& text) { return addChildObject(parent, text, nullptr); }

TreeNode* TreeNodes::addChildObject(TreeNode* parent, const std::string& text, void* data) {
  return insertAt(parent, SIZE_MAX, text, data);
}

TreeNode* TreeNodes::addChildFirst(TreeNode* parent, const std::string& text) { return insertAt(parent, 0, text, nullptr); }

// Places the node directly before the sibling unless text sorting overrides that. Without a
// sibling it appends a root.
TreeNode* TreeNodes::insert(TreeNode* sibling, const std::string& text) {
  if (!sibling) return add(nullptr, text);
  return insertAt(sibling->parent_, static_cast<size_t>(sibling->index()), text, nullptr);
}

// Works from the leaves up: children go first, then nodeRemoving() runs while the node is still
// linked and readable, then the erase destroys it. Pointers to the node or its descendants are
// dangling afterwards.
void TreeNodes::remove(TreeNode* node) {
  if (!node) return;
  node->deleteChildren();
  tree_.nodeRemoving(node);
  auto& list = node->siblings();
  auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == node; });
  if (it != list.end()) list.erase(it);
  if (!updating_) tree_.structureChanged();
}

void TreeNodes::clear() {
  // The update bracket makes the loop cost one structureChanged() instead of one per node.
  beginUpdate();
  while (!roots_.empty()) remove(roots_.back().get());
  endUpdate();
}

void TreeNodes::beginUpdate() { ++updating_; }
void TreeNodes::endUpdate() {
  // Calls nest, and the outermost one refreshes the view. The test for a positive count keeps an
  // unmatched endUpdate() from driving it below zero.
  if (updating_ > 0 && --updating_ == 0) tree_.structureChanged();
}

// ---- TreeView ------------------------------------------------------------------------------------

TreeView::TreeView(rtl::Component* owner) : CustomControl(owner), nodes_(*this) {
  tabStop_ = true;
  color_ = rtl::clWindow;
  setBounds(0, 0, 121, 97);
}

TreeView::~TreeView() {
  destroying_ = true;
  // Frees the nodes directly instead of through TreeNodes::remove(), so no onDeletion or onChange
  // runs for them during destruction.
  nodes_.roots_.clear();
}

ImageList* TreeView::images() const { return images_; }

void TreeView::setImages(ImageList* l) {
  images_ = l;
  invalidate();
}

// onDeletion runs before the selection is cleared, so its handler can still see the node as
// selected. Losing the selection this way fires onChange with null and does not ask onChanging,
// since the node is going regardless.
void TreeView::nodeRemoving(TreeNode* n) {
  if (destroying_) return;
  auto h = onDeletion;
  h(this, n);
  if (selected_ == n) {
    selected_ = nullptr;
    auto c = onChange;
    c(this, nullptr);
  }
}

// Has to run after a change in the number of rows or in the page size. It pulls scrollY_ back into
// range: with 20 rows and 8 per page the largest top row is 12, and with fewer rows than a page it
// is 0.
void TreeView::structureChanged() {
  int rows = static_cast<int>(visibleNodes().size());
  int page = std::max(1, clientHeight() / itemHeight());
  scrollY_ = std::clamp(scrollY_, 0, std::max(0, rows - page));
  updateScrollBar();
  invalidate();
}

void TreeView::updateScrollBar() {
  ScrollInfo si;
  si.mask = SIF_RANGE | SIF_PAGE | SIF_POS;
  si.min = 0;
  // The maximum is the last row's index, not the row count. With 20 rows and a page of 8, a Win32
  // scroll bar then stops at 19 - 8 + 1 = 12, the same limit that setScrollY() uses.
  si.max = std::max(0, static_cast<int>(visibleNodes().size()) - 1);
  si.page = static_cast<unsigned>(std::max(1, clientHeight() / itemHeight()));
  si.pos = scrollY_;
  setScrollInfo(SB_VERT, si);
}

void TreeView::createParams(CreateParams& p) {
  CustomControl::createParams(p);
  p.style |= WS_VSCROLL;
}

void TreeView::resize() {
  // A new client height changes how many rows fit, so the scroll position is clamped again before
  // the inherited handling.
  structureChanged();
  CustomControl::resize();
}

// A set height wins; otherwise it follows the font, and grows if needed to fit the images with 2
// pixels to spare. Callers divide by the result, so it must stay above zero.
int TreeView::itemHeight() const {
  if (itemHeight_ > 0) return itemHeight_;
  Bitmap probe(1, 1);
  probe.canvas().font().assign(font());
  int h = probe.canvas().textHeight("Wg") + 3;
  if (images_) h = std::max(h, images_->height() + 2);
  return h;
}

// The rows from top to bottom, scrolled-off ones included. An index into this vector is the row
// number that scrollY_, rowOf() and the hit tests use. It is rebuilt on each call, so keep a copy
// inside a loop but not across changes to the tree.
std::vector<TreeNode*> TreeView::visibleNodes() const {
  std::vector<TreeNode*> out;
  for (TreeNode* n = nodes_.getFirstNode(); n; n = n->getNextVisible()) out.push_back(n);
  return out;
}

// Returns -1 for null and for a node inside a collapsed branch.
int TreeView::rowOf(const TreeNode* n) const {
  if (!n || !n->isVisible()) return -1;
  int row = 0;
  for (TreeNode* p = nodes_.getFirstNode(); p; p = p->getNextVisible()) {
    if (p == n) return row;
    ++row;
  }
  return -1;
}

TreeNode* TreeView::topItem() const {
  auto v = visibleNodes();
  return scrollY_ < static_cast<int>(v.size()) ? v[static_cast<size_t>(scrollY_)] : nullptr;
}

void TreeView::setTopItem(TreeNode* n) {
  int row = rowOf(n);
  if (row >= 0) setScrollY(row);
}

void TreeView::setBorderStyle(BorderStyle b) {
  if (b == borderStyle_) return;
  borderStyle_ = b;
  // The border belongs to the frame, so the frame has to be recalculated before the repaint.
  recalcNonClient();
  invalidate();
}

void TreeView::setScrollX(int x) {
  // Counted in pixels, while scrollY_ counts rows. There is no upper limit here.
  scrollX_ = std::max(0, x);
  invalidate();
}

void TreeView::setScrollY(int row) {
  int rows = static_cast<int>(visibleNodes().size());
  int page = std::max(1, clientHeight() / itemHeight());
  scrollY_ = std::clamp(row, 0, std::max(0, rows - page));
  updateScrollBar();
  invalidate();
}

bool TreeView::canExpand(TreeNode* n) {
  // Starts out true, so the expansion goes ahead unless a handler clears it. The event is copied
  // before the call here and elsewhere, so a handler that reassigns it does not replace the
  // callable being run.
  bool allow = true;
  auto h = onExpanding;
  h(this, n, allow);
  return allow;
}

bool TreeView::canCollapse(TreeNode* n) {
  bool allow = true;
  auto h = onCollapsing;
  h(this, n, allow);
  return allow;
}

bool TreeView::canChange(TreeNode* n) {
  bool allow = true;
  auto h = onChanging;
  h(this, n, allow);
  return allow;
}

void TreeView::change(TreeNode* n) {
  auto h = onChange;
  h(this, n);
}

// Selecting the current node again does nothing and fires nothing. Otherwise onChanging may refuse
// before anything changes; after that the new selection is stored, its ancestors are opened and
// onChange runs last, with the new state in place. Null clears the selection.
void TreeView::setSelected(TreeNode* n) {
  if (n == selected_) return;
  if (!canChange(n)) return;
  selected_ = n;
  if (n) n->makeVisible();
  invalidate();
  change(n);
}

void TreeView::setSortType(SortType s) {
  sortType_ = s;
  // Switching to another sort type leaves the present order as it is.
  if (s == stText || s == stBoth) alphaSort(true);
}

void TreeView::alphaSort(bool recurse) {
  // A std::function, so that the lambda can call itself for the child lists. The stable sort keeps
  // nodes with equal text in their order, and it moves the owning pointers, not the nodes, so
  // TreeNode pointers stay valid.
  std::function<void(std::vector<std::unique_ptr<TreeNode>>&)> sortList = [&](auto& list) {
    std::stable_sort(list.begin(), list.end(),
                     [](auto& a, auto& b) { return rtl::compareText(a->text_, b->text_) < 0; });
    if (recurse)
      for (auto& c : list) sortList(c->children_);
  };
  sortList(nodes_.roots_);
  invalidate();
}

void TreeView::fullExpand() {
  // Each node still has to pass canExpand(), so a handler can keep branches closed.
  for (auto& r : nodes_.roots_) r->expand(true);
}

void TreeView::fullCollapse() {
  for (auto& r : nodes_.roots_) r->collapse(true);
}

// Right edge of the node's button cell, where the picture begins. With showRoot_, an indent of 19
// and no horizontal scroll, a root gives 19 and its child 38. Without showRoot_ a root gives 0, so
// its button cell lies off the left edge.
int TreeView::levelLeft(const TreeNode* n) const {
  int level = n->level() + (showRoot_ ? 1 : 0);
  return 0 + level * indent_ - scrollX_;
}

// The cell one indent wide that ends at levelLeft(). The node must be visible, because the top is
// worked out from its row.
Rect TreeView::buttonRect(const TreeNode* n) const {
  int row = rowOf(n);
  int h = itemHeight();
  int top = (row - scrollY_) * h + 0;
  int right = levelLeft(n);
  return Rect(right - indent_, top, right, top + h);
}

Rect TreeView::imageRect(const TreeNode* n) const {
  Rect b = buttonRect(n);
  // Without images the width is 0, so the text starts right after the button cell.
  int w = images_ ? images_->width() + 2 : 0;
  return Rect(b.right, b.top, b.right + w, b.bottom);
}

TreeNode* TreeView::getNodeAt(int x, int y) const {
  HitTests h = getHitTestInfoAt(x, y);
  // Points outside the client area or below the last row carry none of these flags.
  if (!(h & (htOnItem | htOnIcon | htOnLabel | htOnStateIcon | htOnButton | htOnIndent | htOnRight))) return nullptr;
  int row = scrollY_ + (y - 0) / itemHeight();
  auto v = visibleNodes();
  return row >= 0 && row < static_cast<int>(v.size()) ? v[static_cast<size_t>(row)] : nullptr;
}

HitTests TreeView::getHitTestInfoAt(int x, int y) const {
  HitTests r = 0;
  if (y < 0) r |= htAbove;
  if (y >= clientHeight()) r |= htBelow;
  if (x < 0) r |= htToLeft;
  if (x >= clientWidth()) r |= htToRight;
  // Outside flags can combine, such as above and to the left, and are returned before a row is
  // worked out.
  if (r) return r;
  int row = scrollY_ + (y - 0) / itemHeight();
  auto v = visibleNodes();
  if (row < 0 || row >= static_cast<int>(v.size())) return htNowhere;
  TreeNode* n = v[static_cast<size_t>(row)];
  // The zones are tested from left to right, so each test needs just the right edge of its zone.
  Rect b = buttonRect(n), img = imageRect(n), text = n->displayRect(true);
  if (x < b.left) return htOnIndent;
  if (x < b.right) return n->hasChildren() && showButtons_ ? htOnButton : htOnIndent;
  if (x < img.right) return htOnIcon;
  if (x < text.right) return htOnLabel;
  return htOnRight;
}

void TreeView::mouseDown(MouseButton b, ShiftState s, int x, int y) {
  // Taking the focus can run other handlers, so inputGoesOn() is checked before the tree is
  // touched.
  if (canFocus() && !focused()) setFocus();
  if (!inputGoesOn()) return;
  if (b == mbLeft) {
    HitTests h = getHitTestInfoAt(x, y);
    TreeNode* n = nullptr;
    int row = scrollY_ + (y - 0) / itemHeight();
    auto v = visibleNodes();
    if (row >= 0 && row < static_cast<int>(v.size())) n = v[static_cast<size_t>(row)];
    // A click on the button opens or closes the node without selecting it. Elsewhere the picture
    // or text must be hit, unless rowSelect_ makes the whole row count.
    if (n && (h & htOnButton)) {
      n->setExpanded(!n->expanded());
    } else if (n && ((h & (htOnIcon | htOnLabel)) || rowSelect_)) {
      setSelected(n);
    }
  }
  CustomControl::mouseDown(b, s, x, y);
}

void TreeView::dblClick() {
  CustomControl::dblClick();
  if (!inputGoesOn()) return;
  // Reads the selection after the inherited call, whose handler may have changed it.
  if (selected_ && selected_->hasChildren()) selected_->setExpanded(!selected_->expanded());
}

bool TreeView::mouseWheel(ShiftState s, int delta, Point mousePos) {
  if (CustomControl::mouseWheel(s, delta, mousePos) || !inputGoesOn()) return true;
  // One wheel notch is 120, so it moves 3 rows; a positive delta scrolls towards the top.
  // setScrollY() handles the limits.
  setScrollY(scrollY_ - delta / 40);
  return true;
}

void TreeView::keyDown(int& key, ShiftState shift) {
  CustomControl::keyDown(key, shift);
  // The inherited call comes first, and a handler can zero the key to keep the tree from acting on
  // it.
  if (key == 0 || !inputGoesOn()) return;
  TreeNode* n = selected_;
  switch (key) {
    // With nothing selected, both Down and Up start at the first node.
    case VK_DOWN: n = n ? n->getNextVisible() : nodes_.getFirstNode(); break;
    case VK_UP: n = n ? n->getPrevVisible() : nodes_.getFirstNode(); break;
    case VK_HOME: n = nodes_.getFirstNode(); break;
    case VK_END: {
      auto v = visibleNodes();
      n = v.empty() ? nullptr : v.back();
      break;
    }
    // Right first opens a closed node and leaves the selection there; pressed again, it steps to
    // the first child. Left mirrors this: it closes an open node, and from a closed one it goes to
    // the parent.
    case VK_RIGHT:
      if (n && n->hasChildren() && !n->expanded()) n->expand(false);
      else if (n && n->getFirstChild()) n = n->getFirstChild();
      break;
    case VK_LEFT:
      if (n && n->expanded()) n->collapse(false);
      else if (n && n->parent()) n = n->parent();
      break;
    case VK_ADD: if (n) n->expand(false); break;
    case VK_SUBTRACT: if (n) n->collapse(false); break;
    // Keys the tree does not use keep their value, unlike the handled ones, which are zeroed
    // below.
    default: return;
  }
  // Null at either end of the tree leaves the selection where it is.
  if (n) setSelected(n);
  key = 0;
}

void TreeView::wndProc(Message& m) {
  // The scroll and frame messages are tried first. The callables supply rows per page, row count
  // and the scroll setter, so the helper works in rows, as scrollY_ does.
  if (handleListFrameMessage(
          *this, borderStyle_ == bsSingle, m, scrollY_, [this] { return std::max(1, clientHeight() / itemHeight()); },
          [this] { return static_cast<int>(visibleNodes().size()); }, [this](int top) { setScrollY(top); }))
    return;
  switch (m.msg) {
    case WM_GETDLGCODE:
      // Asks for the arrow keys, which dialog navigation would otherwise take for moving the
      // focus.
      m.result = DLGC_WANTARROWS | DLGC_WANTCHARS;
      return;
    default:
      break;
  }
  // The selection is drawn differently with and without focus, so both changes need a repaint.
  if (m.msg == WM_SETFOCUS || m.msg == WM_KILLFOCUS) invalidate();
  CustomControl::wndProc(m);
}

void TreeView::drawNode(Canvas& c, TreeNode* n, const Rect& row, CustomDrawState state, bool paintImages) {
  // The selection's fill first (the whole row with row select): the lines, button and picture go on top of it.
  Rect text = n->displayRect(true);
  // With hideSelection_ a selected node looks unselected while the tree lacks the focus; without
  // it the node keeps a btnFace fill.
  bool sel = (state & cdsSelected) && (focused() || !hideSelection_);
  c.brush().setStyle(bsSolid);
  c.brush().setColor(sel ? (focused() ? rtl::clHighlight : rtl::clBtnFace) : color());
  Rect fill = rowSelect_ ? row : text;
  c.fillRect(fill);
  Rect b = buttonRect(n);
  int midY = row.top + row.height() / 2;
  int midX = b.left + indent_ / 2;
  if (showLines_) {
    c.pen().setColor(rtl::clGray);
    c.pen().setStyle(psDot);
    if (n->parent() || showRoot_) {
      c.moveTo(midX, midY);
      c.lineTo(b.right, midY);
      // The vertical line reaches up to the row's top if something is above to join, and down to
      // its bottom if a sibling follows. A first root therefore starts at mid-height, and a last
      // child ends there.
      c.moveTo(midX, n->getPrevSibling() || n->parent() ? row.top : midY);
      c.lineTo(midX, n->getNextSibling() ? row.bottom : midY);
    }
    // Lines of the ancestors that have siblings below.
    int x = midX;
    for (TreeNode* p = n->parent(); p; p = p->parent()) {
      // Each ancestor's column lies one indent further left. Its line passes through this row if
      // that ancestor has a later sibling to connect to.
      x -= indent_;
      if (p->getNextSibling() && (p->parent() || showRoot_)) {
        c.moveTo(x, row.top);
        c.lineTo(x, row.bottom);
      }
    }
    c.pen().setStyle(psSolid);
  }
  if (showButtons_ && n->hasChildren() && (n->parent() || showRoot_)) {
    // Rectangle edges exclude the right and bottom, so -4 to +5 gives a 9 pixel box centred on
    // midX and midY.
    Rect box(midX - 4, midY - 4, midX + 5, midY + 5);
    c.brush().setStyle(bsSolid);
    c.brush().setColor(rtl::clWindow);
    c.pen().setColor(rtl::clGray);
    c.rectangle(box);
    c.pen().setColor(rtl::clWindowText);
    c.moveTo(box.left + 2, midY);
    c.lineTo(box.right - 2, midY);
    // The horizontal stroke alone is the minus of an open node; this vertical stroke makes it a
    // plus.
    if (!n->expanded()) {
      c.moveTo(midX, box.top + 2);
      c.lineTo(midX, box.bottom - 2);
    }
  }
  Rect img = imageRect(n);
  if (paintImages && images_) {
    // A selected node without its own selected image falls back to the normal one.
    int index = (state & cdsSelected) && n->selectedIndex() >= 0 ? n->selectedIndex() : n->imageIndex();
    if (index >= 0 && index < images_->count())
      images_->draw(c, img.left + 1, row.top + (row.height() - images_->height()) / 2, index, enabled_);
  }
  c.font().assign(font());
  if (sel && focused()) c.font().setColor(rtl::clHighlightText);
  // Set after the highlight colour, so the disabled colour wins.
  if (!enabled_) c.font().setColor(rtl::clGrayText);
  // A clear brush keeps the text from painting a background over the fill.
  c.brush().setStyle(bsClear);
  Rect tr(text.left + 2, text.top, text.right, text.bottom);
  c.drawText(n->text(), tr, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  if (sel && focused()) c.drawFocusRect(fill);
}

void TreeView::paint() {
  Canvas& c = canvas();
  Rect all = clientRect();
  bool defaultDraw = true;
  {
    auto h = onCustomDraw;
    // The handler can switch off the background fill; the rows below are drawn either way.
    h(this, all, defaultDraw);
  }
  if (defaultDraw) {
    c.brush().setStyle(bsSolid);
    c.brush().setColor(color());
    c.fillRect(all);
  }
  // The border is painted in the frame, so rows never reach it.
  auto v = visibleNodes();
  int h = itemHeight();
  const int top = 0;
  for (size_t i = static_cast<size_t>(scrollY_); i < v.size(); ++i) {
    int y = top + static_cast<int>(i - static_cast<size_t>(scrollY_)) * h;
    // The test is on the row's top, so a row cut off by the bottom edge is still drawn.
    if (y >= all.bottom) break;
    TreeNode* n = v[i];
    Rect row(all.left + top, y, all.right - top, y + h);
    CustomDrawState st = 0;
    if (n == selected_) st |= cdsSelected | (focused() ? static_cast<unsigned>(cdsFocused) : 0u);
    if (!enabled_) st |= cdsDisabled;
    bool draw = true, paintImages = true;
    {
      auto e = onCustomDrawItem;
      e(this, n, st, draw);
    }
    // The pre-paint event is skipped if onCustomDrawItem already turned the drawing off. It can
    // stop the drawing itself, or just the pictures.
    if (draw) {
      auto e = onAdvancedCustomDrawItem;
      e(this, n, st, cdPrePaint, paintImages, draw);
    }
    // Keeps the pen, brush and font changes of drawNode() from reaching the post-paint handler and
    // the next row.
    int saved = c.saveState();
    if (draw) drawNode(c, n, row, st, paintImages);
    c.restoreState(saved);
    // The post-paint event comes even for a row whose drawing was turned off, and what it writes
    // to these flags is not read.
    bool post = true, postImages = true;
    auto e = onAdvancedCustomDrawItem;
    e(this, n, st, cdPostPaint, postImages, post);
  }
}

// ---- TabSheet ------------------------------------------------------------------------------------

TabSheet::TabSheet(rtl::Component* owner) : CustomControl(owner) {
  controlStyle_ |= csAcceptsControls;
  // A sheet starts hidden and appears when its page control makes it the active page.
  visible_ = false;
  align_ = alClient;
}

TabSheet::~TabSheet() {
  // Takes the sheet out of pages_, which holds plain pointers. ~PageControl clears pageControl_
  // first, so a sheet that outlives its control skips this.
  if (pageControl_) pageControl_->removePage(this);
}

void TabSheet::setPageControl(PageControl* pc) {
  if (pc == pageControl_) return;
  // Leaves the old control while pageControl_ still points to it, because removePage() finds the
  // next page through pageIndex(). The new pointer and parent are in place before insertPage(),
  // which may show the sheet at once.
  if (pageControl_) pageControl_->removePage(this);
  pageControl_ = pc;
  setParent(pc);
  if (pc) pc->insertPage(this);
}

// Position among the pages, including those with hidden tabs; tabIndex() counts shown tabs
// instead.
int TabSheet::pageIndex() const {
  if (!pageControl_) return -1;
  auto& p = pageControl_->pages_;
  return static_cast<int>(std::find(p.begin(), p.end(), this) - p.begin());
}

void TabSheet::setPageIndex(int i) {
  if (!pageControl_) return;
  auto& p = pageControl_->pages_;
  // Taken out first, so i is the final position: moving A to 2 in A, B, C gives B, C, A. Too large
  // or negative values are clamped, and the active page stays active.
  p.erase(std::find(p.begin(), p.end(), this));
  i = std::clamp(i, 0, static_cast<int>(p.size()));
  p.insert(p.begin() + i, this);
  pageControl_->invalidate();
}

int TabSheet::tabIndex() const {
  if (!pageControl_ || !tabVisible_) return -1;
  auto tabs = pageControl_->shownTabs();
  return static_cast<int>(std::find(tabs.begin(), tabs.end(), this) - tabs.begin());
}

void TabSheet::setTabVisible(bool v) {
  tabVisible_ = v;
  // This changes the tab strip alone; if the sheet is the active page, it remains so.
  if (pageControl_) pageControl_->invalidate();
}

void TabSheet::setText(const std::string& s) {
  CustomControl::setText(s);
  if (pageControl_) pageControl_->invalidate();
}

void TabSheet::paint() {
  Canvas& c = canvas();
  c.brush().setStyle(bsSolid);
  c.brush().setColor(color());
  c.fillRect(clientRect());
}

// ---- PageControl ---------------------------------------------------------------------------------

PageControl::PageControl(rtl::Component* owner) : CustomControl(owner) {
  tabStop_ = true;
  controlStyle_ |= csAcceptsControls;
  setBounds(0, 0, 289, 193);
}

PageControl::~PageControl() {
  // Cuts the back pointers, so sheets destroyed later do not call into this control.
  for (TabSheet* p : pages_) p->pageControl_ = nullptr;
  pages_.clear();
  activePage_ = nullptr;
}

void PageControl::insertPage(TabSheet* p) {
  pages_.push_back(p);
  p->setVisible(false);
  // The first page added becomes active without onChanging or onChange.
  if (!activePage_) showPage(p);
  realign();
  pageInserted(p);
}

void PageControl::removePage(TabSheet* p) {
  auto it = std::find(pages_.begin(), pages_.end(), p);
  if (it == pages_.end()) return;
  bool wasActive = activePage_ == p;
  // Searched before the erase, since the search needs the page's position. If no other page has a
  // shown tab, the result is p itself and the control is left without an active page.
  TabSheet* next = wasActive ? findNextPage(p, true, true) : nullptr;
  pages_.erase(it);
  if (wasActive) {
    // Cleared before showPage(), so that it does not try to hide the page being removed, which may
    // be in its destructor.
    activePage_ = nullptr;
    if (next != p) showPage(next);
  }
  invalidate();
  pageRemoved(p);
}

std::vector<TabSheet*> PageControl::shownTabs() const {
  std::vector<TabSheet*> out;
  for (TabSheet* p : pages_)
    if (p->tabVisible_) out.push_back(p);
  return out;
}

int PageControl::tabCount() const { return static_cast<int>(shownTabs().size()); }

void PageControl::setActivePage(TabSheet* p) {
  // A sheet of another page control is ignored, while null is accepted and leaves no page active.
  if (p && p->pageControl_ != this) return;
  if (p == activePage_) return;
  if (!canProgramSelect(p)) return;
  showPage(p);
  programSelected();
}

// The bare switch: it asks no permission and fires no onChange, which is left to setActivePage()
// and userSelect(). The new page is sized before it becomes visible, and the old one is hidden
// after that.
void PageControl::showPage(TabSheet* p) {
  if (p == activePage_) return;
  TabSheet* old = activePage_;
  activePage_ = p;
  if (p) {
    p->setBoundsRect(displayRect());
    p->setVisible(true);
    p->bringToFront();
  }
  if (old) old->setVisible(false);
  invalidate();
}

void PageControl::setActivePageIndex(int i) {
  // An index out of range selects no page, whereas setTabIndex() ignores such an index.
  setActivePage(i >= 0 && i < pageCount() ? pages_[static_cast<size_t>(i)] : nullptr);
}

int PageControl::tabIndex() const { return activePage_ ? activePage_->tabIndex() : -1; }

void PageControl::setTabIndex(int i) {
  auto tabs = shownTabs();
  if (i >= 0 && i < static_cast<int>(tabs.size())) setActivePage(tabs[static_cast<size_t>(i)]);
}

int PageControl::tabHeight() const {
  if (tabHeight_ > 0) return tabHeight_;
  Bitmap probe(1, 1);
  probe.canvas().font().assign(font());
  return probe.canvas().textHeight("Wg") + 8;
}

// Adds up the widths of the tabs before this one, starting 2 pixels in. With a fixed width of 80,
// tab 2 spans 162 to 242. The index counts shown tabs, and one out of range gives an empty
// rectangle.
Rect PageControl::tabRect(int index) const {
  auto tabs = shownTabs();
  if (index < 0 || index >= static_cast<int>(tabs.size())) return {};
  Bitmap probe(1, 1);
  probe.canvas().font().assign(font());
  int x = 2, h = tabHeight();
  // Room the style's tab needs around its text.
  int pad = QApplication::style()->pixelMetric(QStyle::PM_TabBarTabHSpace) + 8;
  for (int i = 0; i <= index; ++i) {
    // Measured without the accelerator mark, which takes no room in the painted caption.
    int w = tabWidth_ > 0 ? tabWidth_ : probe.canvas().textWidth(stripAccel(tabs[static_cast<size_t>(i)]->caption())) + pad;
    if (i == index) {
      if (tabPosition_ == tpBottom) return Rect(x, height_ - h, x + w, height_);
      return Rect(x, 0, x + w, h);
    }
    x += w;
  }
  return {};
}

// The page area: the client area less the tab strip at the top or bottom, and 2 pixels on each
// side for the frame.
Rect PageControl::displayRect() const {
  Rect r = clientRect();
  int h = tabHeight();
  if (tabPosition_ == tpBottom) r.bottom -= h;
  else r.top += h;
  r.inflateBy(-2, -2);
  return r;
}

void PageControl::adjustClientRect(Rect& r) {
  CustomControl::adjustClientRect(r);
  Rect d = displayRect();
  // Replaces the inherited result, so that sheets aligned to the client fill the page area and
  // stay clear of the tabs.
  r = d;
}

void PageControl::realign() {
  invalidate();
  alignControls();
}

int PageControl::indexOfTabAt(int x, int y) const {
  for (int i = 0; i < tabCount(); ++i)
    if (tabRect(i).contains({x, y})) return i;
  return -1;
}

TabSheet* PageControl::findNextPage(TabSheet* current, bool forward, bool checkTabVisible) const {
  if (pages_.empty()) return nullptr;
  int n = pageCount();
  // Without a current page the start is chosen so that the first step lands on page 0 going
  // forward, or on the last page going back.
  int start = current ? current->pageIndex() : (forward ? n - 1 : 0);
  if (start < 0) start = forward ? n - 1 : 0;
  int i = start;
  for (int k = 0; k < n; ++k) {
    // Wraps at both ends: with 4 pages, forward from 3 gives 0 and back from 0 gives 3. Adding n -
    // 1 avoids a negative remainder. The last round reaches the start again, so a lone shown page
    // returns itself.
    i = forward ? (i + 1) % n : (i + n - 1) % n;
    TabSheet* p = pages_[static_cast<size_t>(i)];
    if (!checkTabVisible || p->tabVisible_) return p;
  }
  return current;
}

void PageControl::selectNextPage(bool forward, bool checkTabVisible) {
  TabSheet* p = findNextPage(activePage_, forward, checkTabVisible);
  // Goes through userSelect(), so onChanging and onChange run as for a click. A disabled page
  // found here is refused, and the active page stays.
  if (p && p != activePage_) userSelect(p);
}

bool PageControl::canChange() {
  bool allow = true;
  auto h = onChanging;
  h(this, allow);
  return allow;
}

void PageControl::change() {
  auto h = onChange;
  h(this);
}

bool PageControl::userSelect(TabSheet* p) {
  if (!p || p == activePage_) return false;
  if (!p->enabled()) return false;
  // Names the target page while onChanging runs, and is cleared again whether or not the change is
  // allowed.
  changingTo_ = p;
  const bool allowed = canChange();
  changingTo_ = nullptr;
  if (!allowed) return false;
  showPage(p);
  change();
  return true;
}

void PageControl::mouseDown(MouseButton b, ShiftState s, int x, int y) {
  if (b == mbLeft) {
    int i = indexOfTabAt(x, y);
    if (i >= 0) {
      if (canFocus() && !focused()) setFocus();
      if (!inputGoesOn()) return;
      userSelect(shownTabs()[static_cast<size_t>(i)]);
      // Both the focus change and the page change can run handlers, hence a check after each
      // before going on.
      if (!inputGoesOn()) return;
    }
  }
  CustomControl::mouseDown(b, s, x, y);
}

void PageControl::keyDown(int& key, ShiftState shift) {
  CustomControl::keyDown(key, shift);
  if (!inputGoesOn()) return;
  if (key == VK_LEFT || key == VK_RIGHT) {
    selectNextPage(key == VK_RIGHT);
    // The arrow keys are used up even when the page did not change.
    key = 0;
  }
}

void PageControl::wndProc(Message& m) {
  switch (m.msg) {
    case WM_GETDLGCODE:
      m.result = DLGC_WANTARROWS;
      return;
    case CM_DIALOGKEY:
      // Ctrl+Tab and Ctrl+Shift+Tab turn the pages of the page control that holds the focus.
      if (m.wParam == VK_TAB && (m.lParam & ssCtrl) && containsFocus()) {
        selectNextPage(!(m.lParam & ssShift));
        m.result = 1;
        return;
      }
      break;
    case WM_SIZE:
      // The inherited handling goes first, so displayRect() sees the new size. Hidden pages are
      // sized later, when showPage() brings them up.
      CustomControl::wndProc(m);
      if (activePage_) activePage_->setBoundsRect(displayRect());
      return;
    default:
      break;
  }
  CustomControl::wndProc(m);
}

void PageControl::drawTab(Canvas& c, int index, const Rect& r, bool active) {
  // An owner-draw handler replaces the whole tab, its frame and text included.
  if (ownerDraw_ && onDrawTab) {
    auto h = onDrawTab;
    h(this, index, r, active);
    return;
  }
  CanvasPainter p(c);
  p.setFont(toQFont(font()));
  QStyleOptionTab opt;
  initStyleOption(opt, *this, r, active && focused());
  opt.shape = tabPosition_ == tpBottom ? QTabBar::RoundedSouth : QTabBar::RoundedNorth;
  auto tabs = shownTabs();
  opt.text = qs(tabs[static_cast<size_t>(index)]->caption());
  if (active) opt.state |= QStyle::State_Selected;
  if (!tabs[static_cast<size_t>(index)]->enabled()) opt.state &= ~QStyle::State_Enabled;
  // The style may draw end tabs differently, so the position is taken among the shown tabs.
  opt.position = tabs.size() == 1 ? QStyleOptionTab::OnlyOneTab
                 : index == 0 ? QStyleOptionTab::Beginning
                 : index + 1 == static_cast<int>(tabs.size()) ? QStyleOptionTab::End
                                                               : QStyleOptionTab::Middle;
  QApplication::style()->drawControl(QStyle::CE_TabBarTab, &opt, &p, nullptr);
}

void PageControl::paint() {
  Canvas& c = canvas();
  Rect all = clientRect();
  c.brush().setStyle(bsSolid);
  c.brush().setColor(color());
  c.fillRect(all);
  Rect frame = all;
  int h = tabHeight();
  if (tabPosition_ == tpBottom) frame.bottom -= h;
  else frame.top += h - 1;
  {
    // The block ends this painter before drawTab() opens its own on the same canvas.
    CanvasPainter p(c);
    QStyleOptionTabWidgetFrame opt;
    initStyleOption(opt, *this, frame, false);
    opt.shape = tabPosition_ == tpBottom ? QTabBar::RoundedSouth : QTabBar::RoundedNorth;
    QApplication::style()->drawPrimitive(QStyle::PE_FrameTabWidget, &opt, &p, nullptr);
  }
  int active = tabIndex();
  for (int i = 0; i < tabCount(); ++i)
    if (i != active) drawTab(c, i, tabRect(i), false);
  // Drawn last, so the active tab lies over its neighbours and the edge of the frame.
  if (active >= 0) drawTab(c, active, tabRect(active), true);
}

}  // namespace pf::ui
