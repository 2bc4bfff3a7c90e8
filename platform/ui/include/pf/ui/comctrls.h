#pragma once
// Tree views and page controls, both painted by themselves so that descendants can draw every part.

#include <pf/ui/control.h>
#include <pf/ui/form.h>
#include <pf/ui/imaging.h>

#include <memory>
#include <string>
#include <vector>

namespace pf::ui {

class TreeView;
class TreeNodes;

// ---- tree nodes ----------------------------------------------------------------------------------

class TreeNode {
public:
  TreeNode(const TreeNode&) = delete;
  TreeNode& operator=(const TreeNode&) = delete;
  ~TreeNode();

  const std::string& text() const { return text_; }
  void setText(const std::string& t);
  void* data() const { return data_; }
  void setData(void* d) { data_ = d; }
  int imageIndex() const { return imageIndex_; }
  void setImageIndex(int i);
  int selectedIndex() const { return selectedIndex_; }
  void setSelectedIndex(int i);

  TreeNode* parent() const { return parent_; }
  TreeView* treeView() const { return tree_; }
  // Depth: 0 for root nodes.
  int level() const;
  int count() const { return static_cast<int>(children_.size()); }
  TreeNode* item(int i) const { return children_.at(static_cast<size_t>(i)).get(); }
  bool hasChildren() const { return hasChildren_ || !children_.empty(); }
  void setHasChildren(bool v) { hasChildren_ = v; }
  // Position among its siblings.
  int index() const;
  // Position in the whole tree, counting every node in display order (collapsed ones included).
  int absoluteIndex() const;

  bool expanded() const { return expanded_; }
  void setExpanded(bool v);
  void expand(bool recursive);
  void collapse(bool recursive);
  bool isVisible() const;
  // Expands every ancestor and scrolls the node into view.
  void makeVisible();
  bool selected() const;
  void setSelected(bool v);
  bool focused() const { return selected(); }

  TreeNode* getFirstChild() const { return children_.empty() ? nullptr : children_.front().get(); }
  TreeNode* getLastChild() const { return children_.empty() ? nullptr : children_.back().get(); }
  TreeNode* getNextSibling() const;
  TreeNode* getPrevSibling() const;
  // Next node in display order (into children, collapsed or not).
  TreeNode* getNext() const;
  TreeNode* getPrev() const;
  TreeNode* getNextVisible() const;
  TreeNode* getPrevVisible() const;
  // Row rectangle (textOnly: the text's cell) in client coordinates; empty when not visible.
  Rect displayRect(bool textOnly) const;
  void deleteChildren();
  // Removes and frees the node (and its children).
  void remove();

private:
  friend class TreeNodes;
  friend class TreeView;
  TreeNode(TreeView* tree, TreeNode* parent) : tree_(tree), parent_(parent) {}
  std::vector<std::unique_ptr<TreeNode>>& siblings() const;
  TreeView* tree_;
  TreeNode* parent_;
  std::vector<std::unique_ptr<TreeNode>> children_;
  std::string text_;
  void* data_ = nullptr;
  int imageIndex_ = -1, selectedIndex_ = -1;
  bool expanded_ = false, hasChildren_ = false;
};

class TreeNodes {
public:
  explicit TreeNodes(TreeView& tree) : tree_(tree) {}
  // Root nodes, in order.
  int rootCount() const { return static_cast<int>(roots_.size()); }
  TreeNode* root(int i) const { return roots_.at(static_cast<size_t>(i)).get(); }
  TreeNode* getFirstNode() const { return roots_.empty() ? nullptr : roots_.front().get(); }
  // Every node.
  int count() const;
  // Node by absolute index.
  TreeNode* item(int absoluteIndex) const;

  // A new last sibling of sibling (null: a new root).
  TreeNode* add(TreeNode* sibling, const std::string& text);
  TreeNode* addObject(TreeNode* sibling, const std::string& text, void* data);
  TreeNode* addChild(TreeNode* parent, const std::string& text);
  TreeNode* addChildObject(TreeNode* parent, const std::string& text, void* data);
  TreeNode* addChildFirst(TreeNode* parent, const std::string& text);
  // Before sibling.
  TreeNode* insert(TreeNode* sibling, const std::string& text);
  void remove(TreeNode* node);
  void clear();
  void beginUpdate();
  void endUpdate();

private:
  friend class TreeNode;
  friend class TreeView;
  TreeNode* insertAt(TreeNode* parent, size_t pos, const std::string& text, void* data);
  TreeView& tree_;
  std::vector<std::unique_ptr<TreeNode>> roots_;
  int updating_ = 0;
};

// ---- TreeView ------------------------------------------------------------------------------------

using CustomDrawState = unsigned;
enum : unsigned { cdsSelected = 1, cdsGrayed = 2, cdsDisabled = 4, cdsChecked = 8, cdsFocused = 16, cdsDefault = 32,
                  cdsHot = 64 };
enum CustomDrawStage { cdPrePaint, cdPostPaint, cdPreErase, cdPostErase };
using HitTests = unsigned;
enum : unsigned { htAbove = 1, htBelow = 2, htNowhere = 4, htOnItem = 8, htOnButton = 16, htOnIcon = 32,
                  htOnIndent = 64, htOnLabel = 128, htOnRight = 256, htOnStateIcon = 512, htToLeft = 1024,
                  htToRight = 2048 };
enum SortType { stNone, stData, stText, stBoth };

using TVNodeEvent = rtl::Event<rtl::Component*, TreeNode*>;
using TVNodeAllowEvent = rtl::Event<rtl::Component*, TreeNode*, bool&>;
using TVCustomDrawEvent = rtl::Event<rtl::Component*, const Rect&, bool&>;
using TVCustomDrawItemEvent = rtl::Event<rtl::Component*, TreeNode*, CustomDrawState, bool&>;
// (tree, node, state, stage, paintImages, defaultDraw)
using TVAdvancedCustomDrawItemEvent =
    rtl::Event<rtl::Component*, TreeNode*, CustomDrawState, CustomDrawStage, bool&, bool&>;

// Tree painted by itself: rows of indent, lines, expand button, image and text; a custom-draw event
// that turns the default drawing off gets the row to paint on canvas() instead.
class TreeView : public CustomControl {
public:
  explicit TreeView(rtl::Component* owner);
  ~TreeView() override;
  std::string className() const override { return "TTreeView"; }

  TreeNodes& items() { return nodes_; }
  TreeNode* selected() const { return selected_; }
  void setSelected(TreeNode* n);
  TreeNode* topItem() const;
  void setTopItem(TreeNode* n);
  int indent() const { return indent_; }
  void setIndent(int v) { indent_ = v; invalidate(); }
  bool readOnly() const { return readOnly_; }
  void setReadOnly(bool v) { readOnly_ = v; }
  bool rowSelect() const { return rowSelect_; }
  void setRowSelect(bool v) { rowSelect_ = v; invalidate(); }
  bool showButtons() const { return showButtons_; }
  void setShowButtons(bool v) { showButtons_ = v; invalidate(); }
  bool showLines() const { return showLines_; }
  void setShowLines(bool v) { showLines_ = v; invalidate(); }
  bool showRoot() const { return showRoot_; }
  void setShowRoot(bool v) { showRoot_ = v; invalidate(); }
  bool hideSelection() const { return hideSelection_; }
  void setHideSelection(bool v) { hideSelection_ = v; invalidate(); }
  bool multiSelect() const { return multiSelect_; }
  void setMultiSelect(bool v) { multiSelect_ = v; }
  SortType sortType() const { return sortType_; }
  void setSortType(SortType s);
  ImageList* images() const;
  void setImages(ImageList* l);
  int itemHeight() const;
  void setItemHeight(int h) { itemHeight_ = h; invalidate(); }
  // Horizontal scroll offset in pixels.
  int scrollX() const { return scrollX_; }
  void setScrollX(int x);
  // Index of the first shown row among the visible nodes.
  int scrollY() const { return scrollY_; }
  void setScrollY(int row);
  BorderStyle borderStyle() const { return borderStyle_; }
  void setBorderStyle(BorderStyle b);

  TreeNode* getNodeAt(int x, int y) const;
  HitTests getHitTestInfoAt(int x, int y) const;
  // Left edge of the node's expand button, image and text cells at its level.
  Rect buttonRect(const TreeNode* n) const;
  Rect imageRect(const TreeNode* n) const;
  // Every visible node, top to bottom.
  std::vector<TreeNode*> visibleNodes() const;
  void fullExpand();
  void fullCollapse();
  void alphaSort(bool recurse = true);

  TVNodeEvent onChange, onExpanded, onCollapsed, onDeletion;
  TVNodeAllowEvent onChanging, onExpanding, onCollapsing;
  TVCustomDrawEvent onCustomDraw;
  TVCustomDrawItemEvent onCustomDrawItem;
  TVAdvancedCustomDrawItemEvent onAdvancedCustomDrawItem;

  void mouseDown(MouseButton b, ShiftState s, int x, int y) override;
  void dblClick() override;
  bool mouseWheel(ShiftState s, int delta, Point mousePos) override;
  void keyDown(int& key, ShiftState shift) override;

protected:
  // The vertical bar follows the rows shown; the border lies in the frame.
  void updateScrollBar();
  void createParams(CreateParams& p) override;
  void resize() override;
  void paint() override;
  void wndProc(Message& m) override;
  // Default painting of one row (lines, button, image, text).
  virtual void drawNode(Canvas& c, TreeNode* n, const Rect& row, CustomDrawState state, bool paintImages);
  virtual bool canExpand(TreeNode* n);
  virtual bool canCollapse(TreeNode* n);
  virtual bool canChange(TreeNode* n);
  virtual void change(TreeNode* n);

private:
  friend class TreeNode;
  friend class TreeNodes;
  int rowOf(const TreeNode* n) const;
  int levelLeft(const TreeNode* n) const;
  void nodeRemoving(TreeNode* n);
  void structureChanged();
  TreeNodes nodes_;
  TreeNode* selected_ = nullptr;
  rtl::WatchedRef<ImageList> images_;
  int indent_ = 19, itemHeight_ = 0, scrollX_ = 0, scrollY_ = 0;
  bool readOnly_ = false, rowSelect_ = false, showButtons_ = true, showLines_ = true, showRoot_ = true;
  bool hideSelection_ = true, multiSelect_ = false;
  SortType sortType_ = stNone;
  BorderStyle borderStyle_ = bsSingle;
  bool destroying_ = false;
};

// ---- PageControl ---------------------------------------------------------------------------------

class PageControl;

class TabSheet : public CustomControl {
public:
  explicit TabSheet(rtl::Component* owner);
  ~TabSheet() override;
  std::string className() const override { return "TTabSheet"; }
  PageControl* pageControl() const { return pageControl_; }
  void setPageControl(PageControl* pc);
  // Position among the pages.
  int pageIndex() const;
  void setPageIndex(int i);
  // Position among the shown tabs (-1 when its tab is hidden).
  int tabIndex() const;
  bool tabVisible() const { return tabVisible_; }
  void setTabVisible(bool v);
  int imageIndex() const { return imageIndex_; }
  void setImageIndex(int i) { imageIndex_ = i; }
  void setText(const std::string& s) override;

protected:
  void paint() override;

private:
  friend class PageControl;
  ControlRef<PageControl> pageControl_;
  bool tabVisible_ = true;
  int imageIndex_ = -1;
};

enum TabPosition { tpTop, tpBottom, tpLeft, tpRight };
// (control, tab index, tab rectangle, active)
using DrawTabEvent = rtl::Event<rtl::Component*, int, const Rect&, bool>;
using TabChangingEvent = rtl::Event<rtl::Component*, bool&>;

// Tabs painted by us over pages that fill the display area; only the active page is shown.
class PageControl : public CustomControl {
public:
  explicit PageControl(rtl::Component* owner);
  ~PageControl() override;
  std::string className() const override { return "TPageControl"; }

  int pageCount() const { return static_cast<int>(pages_.size()); }
  TabSheet* pages(int i) const { return pages_.at(static_cast<size_t>(i)); }
  TabSheet* activePage() const { return activePage_; }
  // From code: onChanging has no say, but a descendant may refuse the page (canProgramSelect); a page whose tab
  // is hidden may still be made active.
  void setActivePage(TabSheet* p);
  int activePageIndex() const { return activePage_ ? activePage_->pageIndex() : -1; }
  void setActivePageIndex(int i);
  // Index of the active page among the shown tabs.
  int tabIndex() const;
  void setTabIndex(int i);
  int tabCount() const;
  Rect tabRect(int tabIndex) const;
  // The pages' area.
  Rect displayRect() const;
  int tabHeight() const;
  void setTabHeight(int h) { tabHeight_ = h; realign(); }
  int tabWidth() const { return tabWidth_; }
  void setTabWidth(int w) { tabWidth_ = w; invalidate(); }
  TabPosition tabPosition() const { return tabPosition_; }
  void setTabPosition(TabPosition p) { tabPosition_ = p; realign(); }
  bool multiLine() const { return multiLine_; }
  void setMultiLine(bool v) { multiLine_ = v; }
  bool ownerDraw() const { return ownerDraw_; }
  void setOwnerDraw(bool v) { ownerDraw_ = v; invalidate(); }
  // Tab under a client point, -1 when none.
  int indexOfTabAt(int x, int y) const;
  TabSheet* findNextPage(TabSheet* current, bool forward, bool checkTabVisible) const;
  void selectNextPage(bool forward, bool checkTabVisible = true);

  void adjustClientRect(Rect& r) override;

  NotifyEvent onChange;
  TabChangingEvent onChanging;
  DrawTabEvent onDrawTab;

  void mouseDown(MouseButton b, ShiftState s, int x, int y) override;
  void keyDown(int& key, ShiftState shift) override;

protected:
  // A user's change: onChanging may veto; a disabled page is refused.
  virtual bool canChange();
  // While canChange is asked: the page the user's change would select (by a click, the arrows or Ctrl+Tab).
  TabSheet* changingTo() const { return changingTo_; }
  // A selection asked by code (setActivePage, setActivePageIndex, setTabIndex): false refuses it. A null page
  // (no selection) is asked too.
  virtual bool canProgramSelect(TabSheet*) { return true; }
  // After a selection asked by code took place.
  virtual void programSelected() {}
  // After a page joined the control (it is already among the pages) / after it left (it is no longer among them).
  virtual void pageInserted(TabSheet*) {}
  virtual void pageRemoved(TabSheet*) {}
  virtual void change();
  // Selects a page as the user does (veto and disabled pages respected); true when it became active.
  bool userSelect(TabSheet* p);
  void paint() override;
  virtual void drawTab(Canvas& c, int tabIndex, const Rect& r, bool active);
  void wndProc(Message& m) override;
  void realign();

private:
  friend class TabSheet;
  std::vector<TabSheet*> shownTabs() const;
  void insertPage(TabSheet* p);
  void removePage(TabSheet* p);
  void showPage(TabSheet* p);
  std::vector<TabSheet*> pages_;
  TabSheet* changingTo_ = nullptr;
  ControlRef<TabSheet> activePage_;
  int tabHeight_ = 0, tabWidth_ = 0;
  TabPosition tabPosition_ = tpTop;
  bool multiLine_ = false, ownerDraw_ = false;
};

}  // namespace pf::ui
