#include "services/KalvUtilsUI.h"

#include <unistd.h>

#include <cctype>

#include "pf/ui/application.h"
#include "pf/ui/control.h"
#include "pf/ui/form.h"
#include "pf/ui/graphics.h"
#include "pf/ui/imaging.h"
#include "pf/ui/menus.h"
#include "pf/ui/messages.h"
#include "services/KalvCtrl32Global.h"
#include "services/KalvUtils.h"

namespace {

const char* PictureClassName(TGraphicFormat Format) {
  switch (Format) {
    case TGraphicFormat::WicTiff: return "TWICImage";
    case TGraphicFormat::Bitmap: return "TBitmap";
    case TGraphicFormat::Jpeg: return "TJPEGImage";
    case TGraphicFormat::Png: return "TPngImage";
    case TGraphicFormat::Metafile: return "TMetafile";
    case TGraphicFormat::Gif: return "TGIFImage";
    case TGraphicFormat::Icon: return "TIcon";
    case TGraphicFormat::None: break;
  }
  return "";
}

bool IsMainWindowCandidate(pf::ui::Form* F) {
  if (!F) return false;
  const bool shownOrMinimised = F->visible() || F->windowState() == pf::ui::wsMinimized;
  const bool toolWindow = F->borderStyle() == pf::ui::bsToolWindow || F->borderStyle() == pf::ui::bsSizeToolWin;
  return shownOrMinimised && !toolWindow && F->popupParent() == nullptr;
}

}  // namespace

bool LoadPictureFromBlob(const pf::rtl::Bytes& Blob, std::unique_ptr<pf::ui::Picture>& Picture) {
  Picture.reset();
  TGraphicFormat format = TGraphicFormat::None;
  if (Blob.empty() || !GraphicClassFromHeader(Blob.data(), Blob.size(), format)) return false;
  auto picture = std::make_unique<pf::ui::Picture>();
  // A known signature over damaged data must not hand the caller an empty picture as a success.
  if (!picture->loadFromBytes(Blob, PictureClassName(format))) return false;
  Picture = std::move(picture);
  return true;
}

std::string UniqueGlobalComponentName(const std::string& BaseName) {
  auto& app = pf::ui::application();
  if (!app.findGlobalComponent(BaseName)) return BaseName;
  for (int n = 1;; ++n) {
    std::string name = BaseName + "_" + std::to_string(n);
    if (!app.findGlobalComponent(name)) return name;
  }
}

TTouchMenuHook& TouchMenuHook() {
  static TTouchMenuHook hook;
  return hook;
}

void PopupMenuUnderControl(pf::ui::Control* Control, pf::ui::PopupMenu* Menu) {
  if (!Control || !Menu) return;
  const pf::rtl::Point corner(Control->left(), Control->top() + Control->height());
  const pf::rtl::Point p = Control->parent() ? Control->parent()->clientToScreen(corner)
                                             : Control->clientToScreen(corner);
  if (TouchMenuHook() && TouchMenuHook()(p.x, p.y, *Menu)) return;
  Menu->popup(p.x, p.y);
}

pf::ui::Form* FindProcessMainWindow(int Pid) {
  if (Pid != static_cast<int>(::getpid())) return nullptr;
  pf::ui::Form* main = pf::ui::application().mainForm();
  if (IsMainWindowCandidate(main)) return main;
  for (pf::ui::Form* f : pf::ui::screen().forms())
    if (IsMainWindowCandidate(f)) return f;
  return nullptr;
}

bool ForceForegroundWindow(pf::ui::Form* Window) {
  if (!Window) return false;
  if (Window->windowState() == pf::ui::wsMinimized) Window->setWindowState(pf::ui::wsNormal);
  if (Window->active()) return true;
  Window->bringToFront();
  Window->setFocus();
  return Window->active();
}

void ResizeHitTest(pf::ui::Control& Control, pf::ui::Message& Msg) {
  const pf::rtl::Point p(pf::ui::getXLParam(Msg.lParam), pf::ui::getYLParam(Msg.lParam));
  Msg.result = ResizeHitTestCode(Control.width(), Control.height(), Control.clientOrigin(), p);
}

pf::ui::Form* OwningForm(const pf::ui::Control* Control) {
  if (!Control) return nullptr;
  if (auto* owner = dynamic_cast<pf::ui::Form*>(Control->owner())) return owner;
  const pf::ui::Control* top = Control;
  while (top->parent()) top = top->parent();
  return dynamic_cast<pf::ui::Form*>(const_cast<pf::ui::Control*>(top));
}

void SetGridFontSize(pf::rtl::Component* /*Grid*/, pf::ui::Font& Font) {
  Font.setSize(8);
  if (g_BigFonts && Font.size() == 8) Font.setSize(g_BigFontSize);
}

void DrawTextStr(pf::ui::Canvas& Canvas, const std::string& Text, pf::rtl::Rect& R, unsigned Flags) {
  Canvas.drawText(Text, R, Flags);
}

void PrefixMenuCaptionsWithCode(pf::ui::MenuItem* Item) {
  if (!Item) return;
  for (int i = 0; i < Item->count(); ++i) {
    pf::ui::MenuItem* child = Item->items(i);
    if (child->count() > 0)
      PrefixMenuCaptionsWithCode(child);
    else if (child->tag() != 0)
      child->setCaption(MenuCaptionWithCode(child->tag(), child->caption()));
  }
}

// ---- Recorder line heads ---------------------------------------------------------------------------

std::string RecorderFormPath(const pf::ui::Control* c) {
  std::string chain;
  for (const pf::ui::Control* p = c ? c->parent() : nullptr; p; p = p->parent()) {
    auto* f = dynamic_cast<const pf::ui::Form*>(p);
    if (!f) break;
    chain = "." + f->name() + chain;
  }
  std::string upper = chain;
  for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return (upper == ".SERVICEMAINFORM" ? "Aliases.KalvService" : "Aliases.KVZ") + chain;
}

std::string RecorderExecuteForm(const pf::ui::Control* c) {
  if (g_RecorderTitleButtonGrid && c) {
    if (const pf::ui::Control* grid = g_RecorderTitleButtonGrid(c))
      return "  ExecuteForm(" + RecorderFormPath(grid) + "." + grid->name() + ",'";
  }
  const pf::ui::Control* y = c;
  while (y && y->parent() && !dynamic_cast<const pf::ui::Form*>(y->parent())) y = y->parent();
  return "  ExecuteForm(" + RecorderFormPath(y) + ",'";
}
