// Published properties of the kernel's classes, for form descriptions and the property inspector.
#include "kernel_p.h"

#include <pf/rtl/classinfo.h>
#include <pf/rtl/streaming.h>

namespace pf::ui {

// Builds the table through which the kernel's classes can be read and set by name: a registerClass
// call gives a C++ class a text name and a base, and the entries chained to it tie a published
// name to a getter and setter, to an event member or to a sub-object. Classes come after the base
// they name, from Control down to Form, and list only what they add to it. At the end
// placeReadChild is installed as the reader's hook, so that controls read from a description also
// get a parent. Only the first call does this work; later ones return at once.
void registerKernelClasses() {
  static bool done = false;
  if (done) return;
  // Set before the first class is registered, so a call that comes in while registration is still
  // running returns too and no class is registered twice.
  done = true;
  using rtl::PropKind;

  // The lists for Style and Pitch hold names without values, so their order is the only link to
  // the enumerators. Inserting or swapping a name there without the same change in the enumeration
  // would shift the meaning of the names after it.
  rtl::registerClass<Font, rtl::Persistent>("TFont")
      .prop("Name", PropKind::String, &Font::name, &Font::setName)
      .prop("Height", PropKind::Integer, &Font::height, &Font::setHeight)
      .prop("Size", PropKind::Integer, &Font::size, &Font::setSize)
      .setProp("Style", {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"}, &Font::style, &Font::setStyle)
      .prop("Color", PropKind::Color, &Font::color, &Font::setColor)
      .prop("Charset", PropKind::Integer, &Font::charset, &Font::setCharset)
      .enumProp("Pitch", {"fpDefault", "fpVariable", "fpFixed"}, &Font::pitch, &Font::setPitch);

  // A plain persistent object, not a component. Control hands it out below as the sub-object
  // "Margins", so a description sets its four sides one by one through these setters.
  rtl::registerClass<Margins, rtl::Persistent>("TMargins")
      .prop("Left", PropKind::Integer, &Margins::getLeft, &Margins::setLeft)
      .prop("Top", PropKind::Integer, &Margins::getTop, &Margins::setTop)
      .prop("Right", PropKind::Integer, &Margins::getRight, &Margins::setRight)
      .prop("Bottom", PropKind::Integer, &Margins::getBottom, &Margins::setBottom);

  // Reached through a control's "Constraints" entry, as the margins are. The four limits are
  // independent entries, and nothing here compares a minimum with its maximum.
  rtl::registerClass<SizeConstraints, rtl::Persistent>("TSizeConstraints")
      .prop("MinWidth", PropKind::Integer, &SizeConstraints::getMinWidth, &SizeConstraints::setMinWidth)
      .prop("MinHeight", PropKind::Integer, &SizeConstraints::getMinHeight, &SizeConstraints::setMinHeight)
      .prop("MaxWidth", PropKind::Integer, &SizeConstraints::getMaxWidth, &SizeConstraints::setMaxWidth)
      .prop("MaxHeight", PropKind::Integer, &SizeConstraints::getMaxHeight, &SizeConstraints::setMaxHeight);

  // What is published here is shared by the windowed and the purely drawn controls, since both
  // name Control as their base. Margins, Constraints and Font are given by functions that return a
  // reference to the control's own object: they are changed in place, and there is no setter to
  // replace the whole object. Events need just the one member, without a getter and setter pair.
  // In the Align list the order counts again: alClient stands at index 5, counting from 0.
  rtl::registerClass<Control, rtl::Component>("TControl")
      .prop("Left", PropKind::Integer, &Control::left, &Control::setLeft)
      .prop("Top", PropKind::Integer, &Control::top, &Control::setTop)
      .prop("Width", PropKind::Integer, &Control::width, &Control::setWidth)
      .prop("Height", PropKind::Integer, &Control::height, &Control::setHeight)
      .prop("ClientWidth", PropKind::Integer, &Control::clientWidth, &Control::setClientWidth)
      .prop("ClientHeight", PropKind::Integer, &Control::clientHeight, &Control::setClientHeight)
      .prop("Caption", PropKind::String, &Control::caption, &Control::setCaption)
      .prop("Text", PropKind::String, &Control::text, &Control::setText)
      .enumProp("Align", {"alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient", "alCustom"}, &Control::align,
                &Control::setAlign)
      .setProp("Anchors", {"akLeft", "akTop", "akRight", "akBottom"}, &Control::anchors, &Control::setAnchors)
      .prop("AlignWithMargins", PropKind::Bool, &Control::alignWithMargins, &Control::setAlignWithMargins)
      .persistent("Margins", [](Control& c) -> Margins& { return c.margins(); })
      .persistent("Constraints", [](Control& c) -> SizeConstraints& { return c.constraints(); })
      .prop("AutoSize", PropKind::Bool, &Control::autoSize, &Control::setAutoSize)
      .prop("Visible", PropKind::Bool, &Control::visible, &Control::setVisible)
      .prop("Enabled", PropKind::Bool, &Control::enabled, &Control::setEnabled)
      .prop("Color", PropKind::Color, &Control::color, &Control::setColor)
      .prop("ParentColor", PropKind::Bool, &Control::parentColor, &Control::setParentColor)
      .persistent("Font", [](Control& c) -> Font& { return c.font(); })
      .prop("ParentFont", PropKind::Bool, &Control::parentFont, &Control::setParentFont)
      .prop("ParentBackground", PropKind::Bool, &Control::parentBackground, &Control::setParentBackground)
      .prop("Ctl3D", PropKind::Bool, &Control::ctl3D, &Control::setCtl3D)
      .prop("DoubleBuffered", PropKind::Bool, &Control::doubleBuffered, &Control::setDoubleBuffered)
      .setProp("StyleElements", {"seFont", "seClient", "seBorder"}, &Control::styleElements, &Control::setStyleElements)
      .prop("Hint", PropKind::String, &Control::hint, &Control::setHint)
      .prop("ShowHint", PropKind::Bool, &Control::showHint, &Control::setShowHint)
      .prop("ParentShowHint", PropKind::Bool, &Control::parentShowHint, &Control::setParentShowHint)
      .prop("Cursor", PropKind::Integer, &Control::cursor, &Control::setCursor)
      .prop("PopupMenu", PropKind::Object, &Control::popupMenu, &Control::setPopupMenu)
      .enumProp("DragMode", {"dmManual", "dmAutomatic"}, &Control::dragMode, &Control::setDragMode)
      .event("OnStartDrag", &Control::onStartDrag)
      .event("OnDragOver", &Control::onDragOver)
      .event("OnDragDrop", &Control::onDragDrop)
      .event("OnEndDrag", &Control::onEndDrag)
      .prop("HelpContext", PropKind::Integer, &Control::helpContext, &Control::setHelpContext)
      .prop("HelpKeyword", PropKind::String, &Control::helpKeyword, &Control::setHelpKeyword)
      .event("OnClick", &Control::onClick)
      .event("OnDblClick", &Control::onDblClick)
      .event("OnResize", &Control::onResize)
      .event("OnMouseEnter", &Control::onMouseEnter)
      .event("OnMouseLeave", &Control::onMouseLeave)
      .event("OnMouseDown", &Control::onMouseDown)
      .event("OnMouseUp", &Control::onMouseUp)
      .event("OnMouseMove", &Control::onMouseMove)
      .event("OnMouseWheel", &Control::onMouseWheel)
      .event("OnContextPopup", &Control::onContextPopup);

  // Adds no entries of its own; the registration gives the class its name and links it to Control,
  // where its properties come from.
  rtl::registerClass<GraphicControl, Control>("TGraphicControl");

  // Adds the keyboard side to Control: the place in the tab order, entering and leaving, and the
  // key events. GraphicControl above goes without these entries.
  rtl::registerClass<WinControl, Control>("TWinControl")
      .prop("TabStop", PropKind::Bool, &WinControl::tabStop, &WinControl::setTabStop)
      .prop("TabOrder", PropKind::Integer, &WinControl::tabOrder, &WinControl::setTabOrder)
      .event("OnEnter", &WinControl::onEnter)
      .event("OnExit", &WinControl::onExit)
      .event("OnKeyDown", &WinControl::onKeyDown)
      .event("OnKeyUp", &WinControl::onKeyUp)
      .event("OnKeyPress", &WinControl::onKeyPress);

  // Empty as well, but Form names this class as its base, so it is the link between Form and the
  // entries of WinControl.
  rtl::registerClass<CustomControl, WinControl>("TCustomControl");

  // PixelsPerInch has a setter that does nothing: a value found in a description is accepted and
  // dropped, while reading the property still gives the form's own figure. The other entries go
  // through real setters.
  rtl::registerClass<Form, CustomControl>("TForm")
      .enumProp("BorderStyle", {"bsNone", "bsSingle", "bsSizeable", "bsDialog", "bsToolWindow", "bsSizeToolWin"},
                &Form::borderStyle, &Form::setBorderStyle)
      .setProp("BorderIcons", {"biSystemMenu", "biMinimize", "biMaximize", "biHelp"}, &Form::borderIcons,
               &Form::setBorderIcons)
      .prop("BorderWidth", PropKind::Integer, &Form::borderWidth, &Form::setBorderWidth)
      .enumProp("WindowState", {"wsNormal", "wsMinimized", "wsMaximized"}, &Form::windowState, &Form::setWindowState)
      .enumProp("Position", {"poDesigned", "poDefault", "poDefaultPosOnly", "poDefaultSizeOnly", "poScreenCenter",
                             "poDesktopCenter", "poMainFormCenter", "poOwnerFormCenter"},
                &Form::position, &Form::setPosition)
      .enumProp("FormStyle", {"fsNormal", "fsMDIChild", "fsMDIForm", "fsStayOnTop"}, &Form::formStyle,
                &Form::setFormStyle)
      .enumProp("PopupMode", {"pmNone", "pmAuto", "pmExplicit"}, &Form::popupMode, &Form::setPopupMode)
      .prop("KeyPreview", PropKind::Bool, &Form::keyPreview, &Form::setKeyPreview)
      .prop("AlphaBlend", PropKind::Bool, &Form::alphaBlend, &Form::setAlphaBlend)
      .prop("AlphaBlendValue", PropKind::Integer, &Form::alphaBlendValue, &Form::setAlphaBlendValue)
      .prop("TransparentColor", PropKind::Bool, &Form::transparentColor, &Form::setTransparentColor)
      .prop("TransparentColorValue", PropKind::Color, &Form::transparentColorValue, &Form::setTransparentColorValue)
      .prop("Scaled", PropKind::Bool, &Form::scaled, &Form::setScaled)
      .prop("PixelsPerInch", PropKind::Integer, &Form::pixelsPerInch, [](Form&, int) {})
      .event("OnCreate", &Form::onCreate)
      .event("OnDestroy", &Form::onDestroy)
      .event("OnShow", &Form::onShow)
      .event("OnHide", &Form::onHide)
      .event("OnActivate", &Form::onActivate)
      .event("OnDeactivate", &Form::onDeactivate)
      .event("OnPaint", &Form::onPaint)
      .event("OnClose", &Form::onClose)
      .event("OnCloseQuery", &Form::onCloseQuery);

  // Registered directly under rtl::Component, so it has none of the entries of Control, such as a
  // position or a parent, and publishes its own Enabled.
  rtl::registerClass<Timer, rtl::Component>("TTimer")
      .prop("Interval", PropKind::Integer, &Timer::interval, &Timer::setInterval)
      .prop("Enabled", PropKind::Bool, &Timer::enabled, &Timer::setEnabled)
      .event("OnTimer", &Timer::onTimer);

  // Controls read from a description sit in the windowed control that encloses them there.
  rtl::setReaderParentHook(detail::placeReadChild);
}

// Gives a control that was just read its parent. Both casts must succeed: a button inside a form
// gets the form as parent, while a timer inside a form is no Control, so the first cast gives null
// and nothing happens. Null arguments end the same way, because a dynamic_cast of null is null.
// The last test keeps an object passed in both roles from becoming its own parent.
void detail::placeReadChild(rtl::Component* child, rtl::Component* enclosing) {
  auto* c = dynamic_cast<Control*>(child);
  auto* w = dynamic_cast<WinControl*>(enclosing);
  if (c && w && c != w) c->setParent(w);
}

}  // namespace pf::ui
