#pragma once
// The look unit: design presets of the main window, the picture library with its providers, and the unit's start-up
// with the look switches.

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pf/rtl/component.h"
#include "pf/ui/dialogs.h"
#include "pf/ui/imaging.h"
#include "theme/KalvModernDraw.h"
#include "services/KalvCtrl32Global.h"
#include "theme/KalvColor.h"

namespace kvz {

// ---------------------------------------------------------------------------------------------------------------------
// Look switches and unit start-up

extern bool g_GradientLook;
extern bool g_TokensLoaded;
// The hint colour the look unit gives the application at start-up.
extern TColor g_HintColor;

bool IsModernLook();
bool IsDesignTimeHost();
std::string DesignTokenIniPath();
void ClassicFrameworkColors();

// Unit start and end of the look: theme mode and protected colours; colour names; design presets, picture store,
// gradient switch and hint colour. Registered with the platform's ordered start-up (also done when this unit is
// linked in); the ends run in reverse order.
void ThemeUnitStart();
void ThemeUnitEnd();
void ColorNamesUnitStart();
void ColorNamesUnitEnd();
void LookUnitStart();
void LookUnitEnd();
void RegisterLookUnits();
// Stands in for the running program's file name when the development host is recognised (tests).
void SetProgramNameForLook(const std::string& name);

// ---------------------------------------------------------------------------------------------------------------------
// Picture library

constexpr int kMsgDlgTypeCount = 5;  // the platform's message-dialog types

// Name tables: entry i names the picture of kind i; "?" names no picture.
const std::vector<std::string>& LibraryPictureNames();
const std::vector<std::string>& ButtonKindNames();
const std::vector<std::string>& StorePictureNames();
const std::vector<std::string>& GlifePictureNames();
const std::vector<std::string>& DlgPictureNames();
const std::vector<std::string>& FacesPictureNames();
const std::vector<std::string>& AnimatedListNames();
void ReleasePictureNameTables();

// The picture manifest the program carries: form, picture name, source and tint of every picture.
const std::string& BuiltInPictureManifest();
// Folder of the icon theme the manifest's "breeze:" sources live in.
std::string IconThemeDir();

// One named picture of a picture form (the platform's image component).
struct TKalvImage {
  std::string Name;
  pf::ui::Picture Picture;
  bool Transparent = true;
};

// A form that carries pictures: its images in component order, found by name without regard to case.
class TKalvPictureForm {
public:
  TKalvPictureForm() = default;
  virtual ~TKalvPictureForm() = default;
  TKalvPictureForm(const TKalvPictureForm&) = delete;
  TKalvPictureForm& operator=(const TKalvPictureForm&) = delete;

  const std::vector<std::unique_ptr<TKalvImage>>& Images() const { return images_; }
  TKalvImage* FindImage(const std::string& name) const;
  TKalvImage* AddImage(const std::string& name);
  // Adds the pictures that the manifest lists for this form, in manifest order.
  void LoadPictures(const std::string& manifest, const std::string& form, bool asBitmaps);

private:
  std::vector<std::unique_ptr<TKalvImage>> images_;
};

// The library form (button pictures) and the overlay of newer pictures merged into it.
class TKalvImageSource1 : public TKalvPictureForm {
public:
  explicit TKalvImageSource1(const std::string& manifest);
  pf::ui::Picture* NavBtn() const;
  // Developer aid: the kind name of a picture, as put on the clipboard ("mkCustom" when no kind names it).
  static std::string EditDblClick(const std::string& pictureName);
  // The same name put on the clipboard as text.
  static void EditDblClickToClipboard(const std::string& pictureName);
};

class TKalvImageSource_NEW : public TKalvPictureForm {
public:
  explicit TKalvImageSource_NEW(const std::string& manifest);
  static std::string EditDblClick(const std::string& pictureName) { return TKalvImageSource1::EditDblClick(pictureName); }
};

class TKalvImageSource;

class TKalvCustomImageProvider {
public:
  explicit TKalvCustomImageProvider(TKalvImageSource* owner);
  virtual ~TKalvCustomImageProvider() = default;
  virtual void Load() = 0;
  void ChangeFaceBmp(TKalvFacesKindType btnKind, const std::string& fileIni);

  TKalvImageSource* Parent = nullptr;
  std::array<pf::ui::Graphic*, KalvButtonKindCount> BtnImageListNew{};
  std::array<pf::ui::Bitmap*, KalvButtonKindCount> BtnImageList{};
  std::array<pf::ui::Bitmap*, KalvGlifeKindCount> GlifeImageList{};
  std::array<pf::ui::Bitmap*, kMsgDlgTypeCount> DlgImageList{};
  std::array<pf::ui::Bitmap*, KalvFacesKindCount> FacesImageList{};
  std::array<pf::ui::ImageList*, KalvAnimatedKindCount> AnimatedImageList{};
};

class TKalvBtnGrafProvider : public TKalvCustomImageProvider {
public:
  using TKalvCustomImageProvider::TKalvCustomImageProvider;
  void Load() override;
  pf::ui::Graphic* BtnGetGraphic(TKalvButtonKind btnKind) const;
};

class TKalvBtnImageProvider : public TKalvCustomImageProvider {
public:
  using TKalvCustomImageProvider::TKalvCustomImageProvider;
  void Load() override;
  pf::ui::Bitmap* BtnGetImage(TKalvButtonKind btnKind) const;
};

class TKalvGlifeImageProvider : public TKalvCustomImageProvider {
public:
  using TKalvCustomImageProvider::TKalvCustomImageProvider;
  void Load() override;
  pf::ui::Bitmap* GlifeGetImage(TKalvGlifeKind btnKind) const;
};

class TKalvDlgImageProvider : public TKalvCustomImageProvider {
public:
  using TKalvCustomImageProvider::TKalvCustomImageProvider;
  void Load() override;
  pf::ui::Bitmap* DlgGetImage(pf::ui::MsgDlgType dlgType) const;
};

class TKalvFacesImageProvider : public TKalvCustomImageProvider {
public:
  using TKalvCustomImageProvider::TKalvCustomImageProvider;
  void Load() override;
  pf::ui::Bitmap* FacesGetImage(TKalvFacesKindType btnKind) const;
};

class TKalvAnimatedImageProvider : public TKalvCustomImageProvider {
public:
  using TKalvCustomImageProvider::TKalvCustomImageProvider;
  void Load() override;
  pf::ui::ImageList* AnimatedGetImage(TKalvAnimatedKindType btnKind) const;
};

// The process-wide picture store.
class TKalvImageSource : public TKalvPictureForm {
public:
  // Builds the providers, then the form's pictures, then runs Loaded (which loads the providers and the library).
  explicit TKalvImageSource(std::string manifest = BuiltInPictureManifest());
  ~TKalvImageSource() override;

  void Loaded();
  TKalvImageSource1* GetGrafSource();
  static bool MergeOverlay(TKalvImageSource1& library, TKalvImageSource_NEW& overlay);

  TKalvBtnImageProvider* BtnImg() const { return btnImg_.get(); }
  TKalvBtnImageProvider* NiceBtnImg() const { return btnImg_.get(); }
  TKalvBtnGrafProvider* BtnGraf() const { return btnGraf_.get(); }
  TKalvGlifeImageProvider* GlifeImg() const { return glife_.get(); }
  TKalvDlgImageProvider* DlgImg() const { return dlg_.get(); }
  TKalvFacesImageProvider* FacesImg() const { return faces_.get(); }
  TKalvAnimatedImageProvider* AnimatedImg() const { return animated_.get(); }
  TKalvImageSource1* GrafSource() { return GetGrafSource(); }
  pf::ui::ImageList& BulineImgList() { return bulineImgList_; }
  bool IsAlreadyLoaded() const { return bIsAlreadyLoaded_; }
  // Times the providers were loaded (once per store).
  int LoadCount() const { return loadCount_; }

private:
  std::string manifest_;
  std::unique_ptr<TKalvBtnGrafProvider> btnGraf_;
  std::unique_ptr<TKalvBtnImageProvider> btnImg_;
  std::unique_ptr<TKalvGlifeImageProvider> glife_;
  std::unique_ptr<TKalvDlgImageProvider> dlg_;
  std::unique_ptr<TKalvFacesImageProvider> faces_;
  std::unique_ptr<TKalvAnimatedImageProvider> animated_;
  std::unique_ptr<TKalvImageSource1> fGrafSource_;
  pf::ui::ImageList bulineImgList_{16, 16};
  bool bIsAlreadyLoaded_ = false;
  int loadCount_ = 0;
};

extern TKalvImageSource* ImageSource;

// ---------------------------------------------------------------------------------------------------------------------
// Window hooks: rounded corners and modern frames after a control's own painting, flat splitters, file controls

}  // namespace kvz
namespace pf::ui {
class Control;
class WinControl;
}
namespace kvz {

// The message a corner hook posts to its own control to style a calendar popup once more; always answered with 0.
constexpr std::uint32_t KVZ_STYLEPOPUP = 0x8000 + 747;

class TModernCornerHook : public pf::rtl::Component {
public:
  static TModernCornerHook* CreateFor(pf::ui::WinControl* c, int aRadius, bool aAlNoneOnly, TModernCorners aCorners,
                                      bool aFrame);
  ~TModernCornerHook() override;
  std::string className() const override { return "TModernCornerHook"; }

  pf::ui::WinControl* FCtrl = nullptr;
  int FRadius = 0;
  bool FAlNoneOnly = false;
  TModernCorners FCorners = mcAll;
  bool FFrame = false;
  bool FHot = false;
  bool FBadge = false;
  bool FFailed = false;

  bool CanPatch() const;
  int FrameMix() const;
  TColor FrameColor() const;
  // Repaints the corners (and the frame) of the control's finished picture: client painting with the area being
  // painted, or the non-client band.
  void Patch(pf::ui::Canvas& canvas, bool client, const Rect& update);
  // A combo box's list window: rounded, with a border in the field's frame colours.
  void StyleComboPopup();
  // A date picker's open calendar: rounded, with a border of the text colour that reads on the picker mixed in.
  void StyleDatePopup();

private:
  explicit TModernCornerHook(pf::ui::WinControl* c);
  TCornerFrame BuildFrame(bool client, int ox, int oy, const Rect& update) const;
  // Combo boxes: a flat drop-down button with a chevron, or a framed box with the text centred.
  void PatchCombo(pf::ui::Canvas& canvas, const Rect& update, int ox, int oy);
  void PatchBadgeCombo(pf::ui::Canvas& canvas, const Rect& update, int ox, int oy);
  // Date pickers: a flat drop-down button with a chevron, and the frame when the field has no border of its own.
  void PatchDatePicker(pf::ui::Canvas& canvas, const Rect& update, int ox, int oy);
  int wndHook_ = 0, paintHook_ = 0;
};

TModernCornerHook* AttachModernCorners(pf::rtl::Component* c, int aRadius, bool aAlNoneOnly, TModernCorners aCorners,
                                       bool aFrame);
void AttachComboCorners(pf::ui::WinControl* combo);

class TModernSplitterHook : public pf::rtl::Component {
public:
  static TModernSplitterHook* CreateFor(pf::ui::Control* splitter);
  ~TModernSplitterHook() override;
  std::string className() const override { return "TModernSplitterHook"; }
  pf::ui::Control* FCtl = nullptr;
  bool FHot = false;
  TColor FBack = clNone;
  // Paints the bar and its grip (the whole client area of the splitter).
  void PaintSplitter(pf::ui::Canvas& canvas);

private:
  explicit TModernSplitterHook(pf::ui::Control* c);
  int wndHook_ = 0;
};

void SetSplitterBackColor(pf::ui::Control* splitter, TColor color);

// Splitter hooks and date-picker corners for the components of a form (and of its frames). The platform has no
// drive combo box or directory list box (files are chosen in the toolkit's own file dialog), so no file hook.
void AttachModernHooks(pf::rtl::Component* owner);

// Window frame attributes of the desktop window manager. This desktop has none: the calls change nothing and the
// queries answer as they do where the service is missing.
void SetDwmRoundCorners(std::intptr_t wnd, TColor color, bool on);
void SetDwmCaptionColor(std::intptr_t wnd, TColor color, bool on);
bool GetDwmFrameBounds(std::intptr_t wnd, Rect& r);
extern int g_IsWin11Look;
// The operating system's major version and build number; both 0 on a system that is not that desktop.
void SetSystemVersionForLook(int major, int build);
bool IsWindows11Look();
bool DisableDwmNcRendering(std::intptr_t wnd);

// ---------------------------------------------------------------------------------------------------------------------
// Design presets of the main window

class KalvIni;

class TDesignObj {
public:
  TDesignObj();
  ~TDesignObj();

  std::unique_ptr<KalvIni> IniFile;  // open only while a design is read or written
  std::int64_t Cfg_UserID = 0;
  std::string fModul = "?";
  std::string Cfg_sUser;
  bool NewEntry = false;
  int BOriz = 0;
  int BVert = 0;
  int TipDesign = 0;
  int TipTitleBAR = 0;
  std::string sBMP;
  TColor MarginColor = 0;
  TColor ViewSelColor = 0;
  TColor ClaimModuleFontColor = 0;
  TColor LUsersFontColor = 0;
  int ABO_Invisible = 0;
  TColor MainMenuFontColor = 0;
  std::string MainMenuFontName;
  int MainMenuFontBold = 0;
  int MainMenuFontSIZE = 0;
  TColor TabFontColor = 0;
  std::string TabFontNAME;
  int TabFontBOLD = 0;
  int TabFontSIZE = 0;
  TColor TabInactivFontColor = 0;
  TColor BaraColor = 0;
  TColor ButoaneBaraColor = 0;
  TColor BaraMenuFontColor = 0;
  std::string BaraMenuFontName;
  int BaraMenuFontBold = 0;
  int BaraMenuFontSIZE = 0;
  TColor MainMenuSelFontColor = 0;
  TColor SubMenuColor = 0;
  TColor SubMenuFontColor = 0;
  TColor SubMenuSelColor = 0;
  TColor SubMenuSelFontColor = 0;
  int TipBulinaF = 0;
  int TipBulinaD = 0;
  TColor InactiveAsort = 0;
  TColor StartBkColor = 0;
  TColor EndBkColor = 0;
  TColor ViewColor = 0;
  TColor ViewGColor = 0;
  TColor StartVTitleColor = 0;
  TColor EndVTitleColor = 0;
  TColor VTitleFontColor = 0;
  std::string VTitleFontName;
  int VTitleFontSIZE = 0;
  int VTitleFontBold = 0;
  std::string FirmaLunaFontName;
  std::string ModulFontName;
  int FirmaLunaFontSIZE = 0;
  int ModulFontSIZE = 0;
  TColor FirmaLunaFontColor = 0;
  int FirmaLunaFontBold = 0;
  TColor FirmaLunaSelFontColor = 0;
  int FirmaLunaSelFontBold = 0;
  TColor ModulFontColor = 0;
  int ModulFontBold = 0;
  TColor ModulSelFontColor = 0;
  int ModulSelFontBold = 0;
  TColor StartTabColor = 0;
  TColor EndTabColor = 0;
  TColor StartTabInactivColor = 0;
  TColor EndTabInactivColor = 0;
  TColor BFColor = 0;
  TColor BFFColor = 0;
  TColor BDColor = 0;
  TColor BDFColor = 0;
  TColor SubunitFColor = 0;
  TColor UserFColor = 0;
  std::string DesignPath;
  int Tip = 0;

  std::string Modul();
  void SetDark();
  void SetLight();
  void SetCustom(TKalvModuleKind kind, int aTip, bool isDesignState);
  void ReadDesignValues(TKalvModuleKind kind, const std::string& designName);
  // False (and nothing written) while a theme mode other than Normal is active.
  bool WriteDesignValues(TKalvModuleKind kind, const std::string& designName);
  void SetDesignValues(int aTip, TKalvModuleKind kind, const std::string& aCustomDesign);
  void ThemeValues();
};

// One design per module kind, owned by the look unit.
extern std::array<TDesignObj*, KalvModuleKindCount> DesignObjs;

// The notice WriteDesignValues gives while a theme mode is active (text, caption); the platform's message box
// unless another is set.
using DesignNoticeFn = std::function<void(const std::string& text, const std::string& caption)>;
void SetDesignNotice(DesignNoticeFn fn);

// Loads the designs of the running main window (mainWindowKind < 0: the main form is no main window) and its
// background pictures.
void InitNewDesign(TKalvImageSource& store, int mainWindowKind);
// Lets the user pick a background picture: chooseFile shows the open-picture dialog (initial folder, file name in
// and out) and answers whether the user confirmed; showError shows an error message. Empty functions: the
// platform's open dialog and message box.
using PictureChooserFn = std::function<bool(const std::string& initialDir, std::string& fileName)>;
using LookErrorFn = std::function<void(const std::string& text)>;
void DesignExecute(TKalvImageSource& store, pf::ui::Control* sender, TKalvFacesKindType btnKind,
                   const PictureChooserFn& chooseFile, const LookErrorFn& showError, std::string& sBMP);
// The background folder beside the program (as "Fundal"; found in any case).
std::string BackgroundFolder();

}  // namespace kvz
