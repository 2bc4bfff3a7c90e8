// Published properties of the standard controls, menus, actions and dialogs, so that form descriptions
// can name them.

#include "kernel_p.h"

#include <pf/rtl/classinfo.h>
#include <pf/rtl/streaming.h>
#include <pf/rtl/strings.h>
#include <pf/ui/application.h>
#include <pf/ui/comctrls.h>
#include <pf/ui/dbgrids.h>
#include <pf/ui/grids.h>
#include <pf/ui/dialogs.h>
#include <pf/ui/extctrls.h>
#include <pf/ui/menus.h>
#include <pf/ui/calendars.h>
#include <pf/ui/checklst.h>
#include <pf/ui/dbctrls.h>
#include <pf/ui/stdctrls.h>

namespace pf::ui {

namespace {
// A zero character stands for "none" and is written as an empty string, so the text never holds a
// NUL. Anything else is encoded as UTF-8 and may take several bytes. Together with firstChar this
// lets a single char32_t be published as a String property.
std::string charText(char32_t c) { return c ? rtl::utf8::fromCodePoint(c) : std::string(); }
// The inverse of charText. The whole string is decoded to code points first, so a multi-byte
// character is taken whole and not as its first byte. Empty text gives 0 and anything past the
// first code point is ignored: "*" and "*#" both give U+002A.
char32_t firstChar(const std::string& s) {
  auto u = rtl::utf8::toUtf32(s);
  return u.empty() ? 0 : u[0];
}
}  // namespace

// Publishes the control, menu, action and dialog classes under the names that descriptions use,
// then installs the hook that nests components as they are read. Each registerClass call ties a
// C++ type and its base to a class name, and the calls chained to it bind property names to
// accessors of that type. Bases are registered ahead of the classes that name them, an order to
// keep when adding a class. Repeated calls do nothing.
void registerStandardClasses() {
  // Kept across calls, so callers need not know whether somebody else has already registered the
  // classes.
  static bool done = false;
  if (done) return;
  // Set before the work starts, not after it, so a call that comes back here during registration
  // returns at once instead of registering the classes a second time.
  done = true;
  // The entries below name GraphicControl, CustomControl, WinControl and rtl::Component as bases
  // without registering them, so the kernel's own registration has to come first.
  registerKernelClasses();
  using rtl::PropKind;
  // Local: this may run while other translation units are still being initialised.
  const std::vector<std::string> kAlignment{"taLeftJustify", "taRightJustify", "taCenter"};
  // No numbers accompany the names in these lists, so a name's position is all that can tie it to
  // an enum value: bsNone is 0 and bsSingle is 1. Names must stay in the order of the enum, and a
  // new one must go where the enum has it.
  const std::vector<std::string> kBorder{"bsNone", "bsSingle"};
  // Shared by the edit and the combo box, so both accept the same three names. ecUpperCase is at
  // position 1 and ecLowerCase at 2.
  const std::vector<std::string> kCharCase{"ecNormal", "ecUpperCase", "ecLowerCase"};
  // Counting from 0, mrOk is at position 1, mrCancel at 2, mrYes at 6 and mrYesToAll at 14. A name
  // inserted in the middle would shift the ones after it, and a button described with mrYes would
  // then get a different result.
  const std::vector<std::string> kModalResult{"mrNone", "mrOk", "mrCancel", "mrAbort", "mrRetry", "mrIgnore", "mrYes",
                                              "mrNo", "mrClose", "mrHelp", "mrTryAgain", "mrContinue", "mrAll",
                                              "mrNoToAll", "mrYesToAll"};
  // Used for both the outer and the inner bevel of a panel, which can be set independently to any
  // of the four.
  const std::vector<std::string> kBevelCut{"bvNone", "bvLowered", "bvRaised", "bvSpace"};
  using rtl::registerClass;

  // The first name is the C++ type, the second its base, and the string is what a description
  // writes. Properties take a getter and a setter. FocusControl is of kind Object, because its
  // value is another component and not a plain value.
  registerClass<Label, GraphicControl>("TLabel")
      .enumProp("Alignment", kAlignment, &Label::alignment, &Label::setAlignment)
      .enumProp("Layout", {"tlTop", "tlCenter", "tlBottom"}, &Label::layout, &Label::setLayout)
      .prop("WordWrap", PropKind::Bool, &Label::wordWrap, &Label::setWordWrap)
      .prop("Transparent", PropKind::Bool, &Label::transparent, &Label::setTransparent)
      .prop("ShowAccelChar", PropKind::Bool, &Label::showAccelChar, &Label::setShowAccelChar)
      .prop("FocusControl", PropKind::Object, &Label::focusControl, &Label::setFocusControl);

  // WordWrap is registered on the common base, so the push button, check box and radio button
  // below name this class as their base and do not repeat it.
  registerClass<ButtonControl, CustomControl>("TButtonControl")
      .prop("WordWrap", PropKind::Bool, &ButtonControl::wordWrap, &ButtonControl::setWordWrap);
  // Default is read through isDefault, since default is a reserved word in C++ and cannot name a
  // getter. ModalResult is given by name, for example mrCancel, not as a number.
  registerClass<Button, ButtonControl>("TButton")
      .prop("Default", PropKind::Bool, &Button::isDefault, &Button::setDefault)
      .prop("Cancel", PropKind::Bool, &Button::cancel, &Button::setCancel)
      .enumProp("ModalResult", kModalResult, &Button::modalResult, &Button::setModalResult);
  // State and Checked are both published. State has three values, while Checked is a Bool and has
  // no way to name cbGrayed, so a description that needs the grayed state has to use State.
  registerClass<CheckBox, ButtonControl>("TCheckBox")
      .enumProp("State", {"cbUnchecked", "cbChecked", "cbGrayed"}, &CheckBox::state, &CheckBox::setState)
      .prop("Checked", PropKind::Bool, &CheckBox::checked, &CheckBox::setChecked)
      .prop("AllowGrayed", PropKind::Bool, &CheckBox::allowGrayed, &CheckBox::setAllowGrayed)
      .enumProp("Alignment", kAlignment, &CheckBox::alignment, &CheckBox::setAlignment);
  // Unlike the check box there is no State or AllowGrayed here: a radio button is published with
  // on and off alone.
  registerClass<RadioButton, ButtonControl>("TRadioButton")
      .prop("Checked", PropKind::Bool, &RadioButton::checked, &RadioButton::setChecked)
      .enumProp("Alignment", kAlignment, &RadioButton::alignment, &RadioButton::setAlignment);

  // PasswordChar goes through two small lambdas because the control keeps a char32_t while the
  // description holds text; an empty string therefore means no password character. Events are
  // bound by one member pointer to the handler itself, with no getter and setter pair.
  registerClass<Edit, WinControl>("TEdit")
      .prop("MaxLength", PropKind::Integer, &Edit::maxLength, &Edit::setMaxLength)
      .prop("PasswordChar", PropKind::String, [](const Edit& e) { return charText(e.passwordChar()); },
            [](Edit& e, const std::string& s) { e.setPasswordChar(firstChar(s)); })
      .prop("ReadOnly", PropKind::Bool, &Edit::readOnly, &Edit::setReadOnly)
      .enumProp("BorderStyle", kBorder, &Edit::borderStyle, &Edit::setBorderStyle)
      .enumProp("CharCase", kCharCase, &Edit::charCase, &Edit::setCharCase)
      .prop("AutoSelect", PropKind::Bool, &Edit::autoSelect, &Edit::setAutoSelect)
      .prop("EditMask", PropKind::String, &Edit::editMask, &Edit::setEditMask)
      .event("OnChange", &Edit::onChange);

  // The dotted name Lines.Strings is the full property name. The lambda returns the memo's line
  // list by reference and there is no setter, so reading a description works on that list in place
  // and does not hand over a new one.
  registerClass<Memo, WinControl>("TMemo")
      .strings("Lines.Strings", [](Memo& m) -> rtl::StringList& { return m.lines(); })
      .prop("WordWrap", PropKind::Bool, &Memo::wordWrap, &Memo::setWordWrap)
      .enumProp("ScrollBars", {"ssNone", "ssHorizontal", "ssVertical", "ssBoth"}, &Memo::scrollBars,
                &Memo::setScrollBars)
      .prop("ReadOnly", PropKind::Bool, &Memo::readOnly, &Memo::setReadOnly)
      .prop("MaxLength", PropKind::Integer, &Memo::maxLength, &Memo::setMaxLength)
      .prop("WantReturns", PropKind::Bool, &Memo::wantReturns, &Memo::setWantReturns)
      .prop("WantTabs", PropKind::Bool, &Memo::wantTabs, &Memo::setWantTabs)
      .enumProp("BorderStyle", kBorder, &Memo::borderStyle, &Memo::setBorderStyle)
      .enumProp("Alignment", kAlignment, &Memo::alignment, &Memo::setAlignment)
      .event("OnChange", &Memo::onChange);

  // The style names at positions 3 and 4 are the owner-drawn ones; csDropDownList is at 2. Items
  // are exposed by reference like the memo's lines, while the selection is a separate integer
  // property, ItemIndex.
  registerClass<ComboBox, WinControl>("TComboBox")
      .enumProp("Style", {"csDropDown", "csSimple", "csDropDownList", "csOwnerDrawFixed", "csOwnerDrawVariable"},
                &ComboBox::style, &ComboBox::setStyle)
      .strings("Items.Strings", [](ComboBox& c) -> rtl::StringList& { return c.items(); })
      .prop("ItemIndex", PropKind::Integer, &ComboBox::itemIndex, &ComboBox::setItemIndex)
      .prop("DropDownCount", PropKind::Integer, &ComboBox::dropDownCount, &ComboBox::setDropDownCount)
      .prop("Sorted", PropKind::Bool, &ComboBox::sorted, &ComboBox::setSorted)
      .enumProp("CharCase", kCharCase, &ComboBox::charCase, &ComboBox::setCharCase)
      .prop("MaxLength", PropKind::Integer, &ComboBox::maxLength, &ComboBox::setMaxLength)
      .event("OnChange", &ComboBox::onChange)
      .event("OnSelect", &ComboBox::onSelect)
      .event("OnDropDown", &ComboBox::onDropDown)
      .event("OnCloseUp", &ComboBox::onCloseUp);

  // Edit already registers ReadOnly. It is registered again here so that the accessors are looked
  // up in DBEdit, and a version declared there is the one a description reaches. The remaining
  // edit properties come from the base entry.
  registerClass<DBEdit, Edit>("TDBEdit")
      .prop("DataSource", PropKind::Object, &DBEdit::dataSource, &DBEdit::setDataSource)
      .prop("DataField", PropKind::String, &DBEdit::dataField, &DBEdit::setDataField)
      .prop("ReadOnly", PropKind::Bool, &DBEdit::readOnly, &DBEdit::setReadOnly);
  // Follows the same pattern as the data-aware edit: DataSource refers to a component, DataField
  // is plain text, and ReadOnly is bound anew over the entry made for Memo.
  registerClass<DBMemo, Memo>("TDBMemo")
      .prop("DataSource", PropKind::Object, &DBMemo::dataSource, &DBMemo::setDataSource)
      .prop("DataField", PropKind::String, &DBMemo::dataField, &DBMemo::setDataField)
      .prop("ReadOnly", PropKind::Bool, &DBMemo::readOnly, &DBMemo::setReadOnly);
  // ReadOnly is a new name here, not a rebinding, because the combo box entry above does not
  // publish one.
  registerClass<DBComboBox, ComboBox>("TDBComboBox")
      .prop("DataSource", PropKind::Object, &DBComboBox::dataSource, &DBComboBox::setDataSource)
      .prop("DataField", PropKind::String, &DBComboBox::dataField, &DBComboBox::setDataField)
      .prop("ReadOnly", PropKind::Bool, &DBComboBox::readOnly, &DBComboBox::setReadOnly);

  // Owner drawing takes two parts in a description: a Style such as lbOwnerDrawFixed (position 1)
  // and a handler for OnDrawItem. The two virtual styles sit at positions 3 and 4.
  registerClass<ListBox, CustomControl>("TListBox")
      .strings("Items.Strings", [](ListBox& l) -> rtl::StringList& { return l.items(); })
      .prop("ItemIndex", PropKind::Integer, &ListBox::itemIndex, &ListBox::setItemIndex)
      .prop("MultiSelect", PropKind::Bool, &ListBox::multiSelect, &ListBox::setMultiSelect)
      .prop("ItemHeight", PropKind::Integer, &ListBox::itemHeight, &ListBox::setItemHeight)
      .enumProp("Style", {"lbStandard", "lbOwnerDrawFixed", "lbOwnerDrawVariable", "lbVirtual", "lbVirtualOwnerDraw"},
                &ListBox::style, &ListBox::setStyle)
      .prop("Sorted", PropKind::Bool, &ListBox::sorted, &ListBox::setSorted)
      .enumProp("BorderStyle", kBorder, &ListBox::borderStyle, &ListBox::setBorderStyle)
      .event("OnDrawItem", &ListBox::onDrawItem);

  // Adds one property; the items, selection, style and border are registered on ListBox, its base.
  registerClass<CheckListBox, ListBox>("TCheckListBox").prop("AllowGrayed", PropKind::Bool, &CheckListBox::allowGrayed,
                                                            &CheckListBox::setAllowGrayed);
  // Has no properties of its own here, but must still be registered for a description to be able
  // to name the class.
  registerClass<MonthCalendar, WinControl>("TMonthCalendar");
  // Format is free text, while Kind and DateMode are limited to their two names. Lists used by a
  // single class are written in place and not shared at the top.
  registerClass<DateTimePicker, WinControl>("TDateTimePicker")
      .prop("Format", PropKind::String, &DateTimePicker::format, &DateTimePicker::setFormat)
      .enumProp("Kind", {"dtkDate", "dtkTime"}, &DateTimePicker::kind, &DateTimePicker::setKind)
      .enumProp("DateMode", {"dmComboBox", "dmUpDown"}, &DateTimePicker::dateMode, &DateTimePicker::setDateMode);
  // Registered without additions, and ahead of the radio group, which names it as its base.
  registerClass<GroupBox, CustomControl>("TGroupBox");
  // ItemIndex is a position in Items, so the two belong together in a description; Columns is an
  // independent number.
  registerClass<RadioGroup, GroupBox>("TRadioGroup")
      .strings("Items.Strings", [](RadioGroup& r) -> rtl::StringList& { return r.items(); })
      .prop("ItemIndex", PropKind::Integer, &RadioGroup::itemIndex, &RadioGroup::setItemIndex)
      .prop("Columns", PropKind::Integer, &RadioGroup::columns, &RadioGroup::setColumns);

  // The order of VerticalAlignment differs from the label's Layout: here position 1 is the bottom
  // and 2 the center, there 1 is the center and 2 the bottom. The lists are not interchangeable
  // even though they describe the same three places.
  registerClass<Panel, CustomControl>("TPanel")
      .enumProp("BevelOuter", kBevelCut, &Panel::bevelOuter, &Panel::setBevelOuter)
      .enumProp("BevelInner", kBevelCut, &Panel::bevelInner, &Panel::setBevelInner)
      .prop("BevelWidth", PropKind::Integer, &Panel::bevelWidth, &Panel::setBevelWidth)
      .prop("BorderWidth", PropKind::Integer, &Panel::borderWidth, &Panel::setBorderWidth)
      .enumProp("BorderStyle", kBorder, &Panel::borderStyle, &Panel::setBorderStyle)
      .prop("ShowCaption", PropKind::Bool, &Panel::showCaption, &Panel::setShowCaption)
      .enumProp("Alignment", kAlignment, &Panel::alignment, &Panel::setAlignment)
      .enumProp("VerticalAlignment", {"taAlignTop", "taAlignBottom", "taVerticalCenter"}, &Panel::verticalAlignment,
                &Panel::setVerticalAlignment)
      .prop("FullRepaint", PropKind::Bool, &Panel::fullRepaint, &Panel::setFullRepaint);

  // These four flags cover how the picture is placed and drawn; the picture itself has no entry in
  // this chain.
  registerClass<Image, GraphicControl>("TImage")
      .prop("Center", PropKind::Bool, &Image::center, &Image::setCenter)
      .prop("Stretch", PropKind::Bool, &Image::stretch, &Image::setStretch)
      .prop("Proportional", PropKind::Bool, &Image::proportional, &Image::setProportional)
      .prop("Transparent", PropKind::Bool, &Image::transparent, &Image::setTransparent);

  // The bs prefix is shared with the border styles, but these are separate lists: bsNone and
  // bsSingle are not names for a bevel, and bsBox is not one for a border.
  registerClass<Bevel, GraphicControl>("TBevel")
      .enumProp("Shape", {"bsBox", "bsFrame", "bsTopLine", "bsBottomLine", "bsLeftLine", "bsRightLine", "bsSpacer"},
                &Bevel::shape, &Bevel::setShape)
      .enumProp("Style", {"bsLowered", "bsRaised"}, &Bevel::style, &Bevel::setStyle);
  registerClass<Shape, GraphicControl>("TShape")
      .enumProp("Shape", {"stRectangle", "stSquare", "stRoundRect", "stRoundSquare", "stEllipse", "stCircle"},
                &Shape::shape, &Shape::setShape);
  // Its one addition is the OnPaint event, through which the form supplies the drawing.
  registerClass<PaintBox, GraphicControl>("TPaintBox").event("OnPaint", &PaintBox::onPaint);

  // ResizeStyle takes one of four names, with rsUpdate at position 2. MinSize is an integer and
  // the other two settings are flags.
  registerClass<Splitter, GraphicControl>("TSplitter")
      .enumProp("ResizeStyle", {"rsNone", "rsLine", "rsUpdate", "rsPattern"}, &Splitter::resizeStyle,
                &Splitter::setResizeStyle)
      .prop("MinSize", PropKind::Integer, &Splitter::minSize, &Splitter::setMinSize)
      .prop("AutoSnap", PropKind::Bool, &Splitter::autoSnap, &Splitter::setAutoSnap)
      .prop("Beveled", PropKind::Bool, &Splitter::beveled, &Splitter::setBeveled)
      .event("OnMoved", &Splitter::onMoved);

  // MinValue, MaxValue and Progress are three separate integers, each applied through its own
  // setter. The two colors use the Color kind and not Integer, so they are marked as colors for
  // the streaming code.
  registerClass<Gauge, GraphicControl>("TGauge")
      .enumProp("Kind", {"gkText", "gkHorizontalBar", "gkVerticalBar", "gkPie", "gkNeedle"}, &Gauge::kind,
                &Gauge::setKind)
      .prop("MinValue", PropKind::Integer, &Gauge::minValue, &Gauge::setMinValue)
      .prop("MaxValue", PropKind::Integer, &Gauge::maxValue, &Gauge::setMaxValue)
      .prop("Progress", PropKind::Integer, &Gauge::progress, &Gauge::setProgress)
      .enumProp("BorderStyle", kBorder, &Gauge::borderStyle, &Gauge::setBorderStyle)
      .prop("ShowText", PropKind::Bool, &Gauge::showText, &Gauge::setShowText)
      .prop("ForeColor", PropKind::Color, &Gauge::foreColor, &Gauge::setForeColor)
      .prop("BackColor", PropKind::Color, &Gauge::backColor, &Gauge::setBackColor);

  // Based on GraphicControl and not on ButtonControl, so the WordWrap registered for the other
  // buttons does not apply here. Down, GroupIndex and AllowAllUp are published as separate
  // properties.
  registerClass<SpeedButton, GraphicControl>("TSpeedButton")
      .prop("Down", PropKind::Bool, &SpeedButton::down, &SpeedButton::setDown)
      .prop("GroupIndex", PropKind::Integer, &SpeedButton::groupIndex, &SpeedButton::setGroupIndex)
      .prop("AllowAllUp", PropKind::Bool, &SpeedButton::allowAllUp, &SpeedButton::setAllowAllUp)
      .prop("Flat", PropKind::Bool, &SpeedButton::flat, &SpeedButton::setFlat)
      .prop("NumGlyphs", PropKind::Integer, &SpeedButton::numGlyphs, &SpeedButton::setNumGlyphs)
      .enumProp("Layout", {"blGlyphLeft", "blGlyphRight", "blGlyphTop", "blGlyphBottom"}, &SpeedButton::layout,
                &SpeedButton::setLayout)
      .prop("Spacing", PropKind::Integer, &SpeedButton::spacing, &SpeedButton::setSpacing);

  registerClass<ScrollBox, CustomControl>("TScrollBox")
      .enumProp("BorderStyle", kBorder, &ScrollBox::borderStyle, &ScrollBox::setBorderStyle);

  // The counts, fixed parts, default sizes and fixed color are registered once at the root of the
  // grid family, so the four grid classes below need no properties of their own. A property added
  // here reaches them as well.
  registerClass<CustomGrid, CustomControl>("TCustomGrid")
      .prop("ColCount", PropKind::Integer, &CustomGrid::colCount, &CustomGrid::setColCount)
      .prop("RowCount", PropKind::Integer, &CustomGrid::rowCount, &CustomGrid::setRowCount)
      .prop("FixedCols", PropKind::Integer, &CustomGrid::fixedCols, &CustomGrid::setFixedCols)
      .prop("FixedRows", PropKind::Integer, &CustomGrid::fixedRows, &CustomGrid::setFixedRows)
      .prop("DefaultColWidth", PropKind::Integer, &CustomGrid::defaultColWidth, &CustomGrid::setDefaultColWidth)
      .prop("DefaultRowHeight", PropKind::Integer, &CustomGrid::defaultRowHeight, &CustomGrid::setDefaultRowHeight)
      .prop("FixedColor", PropKind::Color, &CustomGrid::fixedColor, &CustomGrid::setFixedColor);
  // The grid classes form two branches from TCustomGrid: TDrawGrid leads to TStringGrid, and
  // TCustomDBGrid to TDBGrid. Each is registered after the one it is based on.
  registerClass<DrawGrid, CustomGrid>("TDrawGrid");
  registerClass<StringGrid, DrawGrid>("TStringGrid");
  registerClass<CustomDBGrid, CustomGrid>("TCustomDBGrid");
  registerClass<DBGrid, CustomDBGrid>("TDBGrid");
  // Expanding, collapsing and changing each have a pair of events, such as OnExpanding and
  // OnExpanded, bound to separate handlers. OnCustomDrawItem and OnAdvancedCustomDrawItem are
  // likewise distinct, and a description may set either one.
  registerClass<TreeView, CustomControl>("TTreeView")
      .prop("Indent", PropKind::Integer, &TreeView::indent, &TreeView::setIndent)
      .enumProp("BorderStyle", kBorder, &TreeView::borderStyle, &TreeView::setBorderStyle)
      .prop("ReadOnly", PropKind::Bool, &TreeView::readOnly, &TreeView::setReadOnly)
      .prop("RowSelect", PropKind::Bool, &TreeView::rowSelect, &TreeView::setRowSelect)
      .prop("ShowButtons", PropKind::Bool, &TreeView::showButtons, &TreeView::setShowButtons)
      .prop("ShowLines", PropKind::Bool, &TreeView::showLines, &TreeView::setShowLines)
      .prop("ShowRoot", PropKind::Bool, &TreeView::showRoot, &TreeView::setShowRoot)
      .prop("HideSelection", PropKind::Bool, &TreeView::hideSelection, &TreeView::setHideSelection)
      .prop("MultiSelect", PropKind::Bool, &TreeView::multiSelect, &TreeView::setMultiSelect)
      .enumProp("SortType", {"stNone", "stData", "stText", "stBoth"}, &TreeView::sortType, &TreeView::setSortType)
      .event("OnChange", &TreeView::onChange)
      .event("OnChanging", &TreeView::onChanging)
      .event("OnExpanding", &TreeView::onExpanding)
      .event("OnExpanded", &TreeView::onExpanded)
      .event("OnCollapsing", &TreeView::onCollapsing)
      .event("OnCollapsed", &TreeView::onCollapsed)
      .event("OnCustomDraw", &TreeView::onCustomDraw)
      .event("OnCustomDrawItem", &TreeView::onCustomDrawItem)
      .event("OnAdvancedCustomDrawItem", &TreeView::onAdvancedCustomDrawItem);

  // ActivePage refers to another component, so it is of kind Object, and the page it names is
  // described as a TTabSheet of its own.
  registerClass<PageControl, CustomControl>("TPageControl")
      .prop("ActivePage", PropKind::Object, &PageControl::activePage, &PageControl::setActivePage)
      .prop("TabHeight", PropKind::Integer, &PageControl::tabHeight, &PageControl::setTabHeight)
      .prop("TabWidth", PropKind::Integer, &PageControl::tabWidth, &PageControl::setTabWidth)
      .enumProp("TabPosition", {"tpTop", "tpBottom", "tpLeft", "tpRight"}, &PageControl::tabPosition,
                &PageControl::setTabPosition)
      .prop("MultiLine", PropKind::Bool, &PageControl::multiLine, &PageControl::setMultiLine)
      .prop("OwnerDraw", PropKind::Bool, &PageControl::ownerDraw, &PageControl::setOwnerDraw)
      .event("OnChange", &PageControl::onChange)
      .event("OnChanging", &PageControl::onChanging)
      .event("OnDrawTab", &PageControl::onDrawTab);
  // PageControl is the reference in the other direction, from a sheet to the control it belongs
  // to.
  registerClass<TabSheet, CustomControl>("TTabSheet")
      .prop("PageControl", PropKind::Object, &TabSheet::pageControl, &TabSheet::setPageControl)
      .prop("TabVisible", PropKind::Bool, &TabSheet::tabVisible, &TabSheet::setTabVisible)
      .prop("ImageIndex", PropKind::Integer, &TabSheet::imageIndex, &TabSheet::setImageIndex);

  // Actions are components and not controls, so nothing is taken from a control base: Caption,
  // Hint, Enabled and Visible have to be registered here. ShortCut is published as an Integer, so
  // a description holds its number and not a key name.
  registerClass<Action, rtl::Component>("TAction")
      .prop("Caption", PropKind::String, &Action::caption, &Action::setCaption)
      .prop("Hint", PropKind::String, &Action::hint, &Action::setHint)
      .prop("Enabled", PropKind::Bool, &Action::enabled, &Action::setEnabled)
      .prop("Checked", PropKind::Bool, &Action::checked, &Action::setChecked)
      .prop("Visible", PropKind::Bool, &Action::visible, &Action::setVisible)
      .prop("ImageIndex", PropKind::Integer, &Action::imageIndex, &Action::setImageIndex)
      .prop("ShortCut", PropKind::Integer, &Action::shortCut, &Action::setShortCut)
      .prop("Category", PropKind::String, &Action::category, &Action::setCategory)
      .event("OnExecute", &Action::onExecute)
      .event("OnUpdate", &Action::onUpdate);
  // The event names match those of a single action, but they are bound to the list's own handlers,
  // so setting one does not set the other.
  registerClass<ActionList, rtl::Component>("TActionList")
      .event("OnExecute", &ActionList::onExecute)
      .event("OnUpdate", &ActionList::onUpdate);
  registerClass<ActionManager, rtl::Component>("TActionManager");

  // Like actions, menu items are plain components and register their own caption and state. There
  // is no property for subitems: nesting in the description expresses them, and the reader hook at
  // the end of this function builds the tree.
  registerClass<MenuItem, rtl::Component>("TMenuItem")
      .prop("Caption", PropKind::String, &MenuItem::caption, &MenuItem::setCaption)
      .prop("Enabled", PropKind::Bool, &MenuItem::enabled, &MenuItem::setEnabled)
      .prop("Visible", PropKind::Bool, &MenuItem::visible, &MenuItem::setVisible)
      .prop("Checked", PropKind::Bool, &MenuItem::checked, &MenuItem::setChecked)
      .prop("RadioItem", PropKind::Bool, &MenuItem::radioItem, &MenuItem::setRadioItem)
      .prop("AutoCheck", PropKind::Bool, &MenuItem::autoCheck, &MenuItem::setAutoCheck)
      .prop("GroupIndex", PropKind::Integer, &MenuItem::groupIndex, &MenuItem::setGroupIndex)
      .prop("ShortCut", PropKind::Integer, &MenuItem::shortCut, &MenuItem::setShortCut)
      .prop("Hint", PropKind::String, &MenuItem::hint, &MenuItem::setHint)
      .prop("ImageIndex", PropKind::Integer, &MenuItem::imageIndex, &MenuItem::setImageIndex)
      .prop("Default", PropKind::Bool, &MenuItem::isDefault, &MenuItem::setDefault)
      .prop("Action", PropKind::Object, &MenuItem::action, &MenuItem::setAction)
      .event("OnClick", &MenuItem::onClick);
  // The common base of the two menu kinds. It lists no items property because items are added by
  // the reader hook, which tests for this type and so handles main and popup menus alike.
  registerClass<Menu, rtl::Component>("TMenu");
  registerClass<MainMenu, Menu>("TMainMenu");
  registerClass<PopupMenu, Menu>("TPopupMenu")
      .prop("AutoPopup", PropKind::Bool, &PopupMenu::autoPopup, &PopupMenu::setAutoPopup)
      .enumProp("Alignment", {"paLeft", "paRight", "paCenter"}, &PopupMenu::alignment, &PopupMenu::setAlignment)
      .event("OnPopup", &PopupMenu::onPopup)
      .event("OnClose", &PopupMenu::onClose);

  // Options is a set, so several of the 22 names can be present at once, unlike an enum property.
  // The order matters in the same way: ofReadOnly is at position 0, ofFileMustExist at 9 and
  // ofForceShowHidden at 21.
  registerClass<OpenDialog, rtl::Component>("TOpenDialog")
      .prop("Title", PropKind::String, &OpenDialog::title, &OpenDialog::setTitle)
      .prop("Filter", PropKind::String, &OpenDialog::filter, &OpenDialog::setFilter)
      .prop("FilterIndex", PropKind::Integer, &OpenDialog::filterIndex, &OpenDialog::setFilterIndex)
      .prop("InitialDir", PropKind::String, &OpenDialog::initialDir, &OpenDialog::setInitialDir)
      .prop("FileName", PropKind::String, &OpenDialog::fileName, &OpenDialog::setFileName)
      .prop("DefaultExt", PropKind::String, &OpenDialog::defaultExt, &OpenDialog::setDefaultExt)
      .setProp("Options",
               {"ofReadOnly", "ofOverwritePrompt", "ofHideReadOnly", "ofNoChangeDir", "ofShowHelp", "ofNoValidate",
                "ofAllowMultiSelect", "ofExtensionDifferent", "ofPathMustExist", "ofFileMustExist", "ofCreatePrompt",
                "ofShareAware", "ofNoReadOnlyReturn", "ofNoTestFileCreate", "ofNoNetworkButton", "ofNoLongNames",
                "ofOldStyleDialog", "ofNoDereferenceLinks", "ofEnableIncludeNotify", "ofEnableSizing",
                "ofDontAddToRecent", "ofForceShowHidden"},
               &OpenDialog::options, &OpenDialog::setOptions);
  // Takes the title, filter, file name and options from the open dialog's entry and adds nothing.
  registerClass<SaveDialog, OpenDialog>("TSaveDialog");
  // CustomColors is published as a list of strings, exposed by reference, while the chosen color
  // is a single Color value.
  registerClass<ColorDialog, rtl::Component>("TColorDialog")
      .prop("Color", PropKind::Color, &ColorDialog::color, &ColorDialog::setColor)
      .strings("CustomColors.Strings", [](ColorDialog& d) -> rtl::StringList& { return d.customColors(); });
  // The font is an object inside the dialog, not a reference to another component. It is exposed
  // by reference without a setter, so its own properties are read into the existing font.
  registerClass<FontDialog, rtl::Component>("TFontDialog")
      .persistent("Font", [](FontDialog& d) -> Font& { return d.font(); });

  // Controls sit in the windowed control that encloses them in the description; menu items in the menu
  // or item that encloses them.
  rtl::setReaderParentHook([](rtl::Component* child, rtl::Component* enclosing) {
    // Menu items are tested first because they join a menu's item tree and not a control's
    // children. In a TMainMenu holding File, which holds Open, File is added to the menu's items
    // and Open to File.
    if (auto* item = dynamic_cast<MenuItem*>(child)) {
      // A menu keeps its top-level items behind items(), while an item takes subitems directly.
      // The comparison with parentItem keeps an item from being added to itself, which would make
      // the tree a cycle.
      if (auto* menu = dynamic_cast<Menu*>(enclosing)) menu->items().add(item);
      else if (auto* parentItem = dynamic_cast<MenuItem*>(enclosing); parentItem && parentItem != item)
        parentItem->add(item);
      // Reached for every menu item, including one enclosed by something that is neither a menu
      // nor an item. Such an item is left without a parent here and does not fall through to the
      // placement of controls.
      return;
    }
    // Whatever is not a menu item is handed on, including components such as actions and dialogs,
    // so this call receives more than just controls.
    detail::placeReadChild(child, enclosing);
  });
}

}  // namespace pf::ui
