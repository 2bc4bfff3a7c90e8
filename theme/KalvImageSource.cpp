#include "theme/KalvImageSource.h"

#include <algorithm>
#include <cstdio>
#include <typeinfo>
#include <filesystem>
#include <sstream>
#include <unistd.h>

#include "pf/os/env.h"
#include "pf/os/folder_handle.h"
#include "pf/os/folders.h"
#include "pf/rtl/exceptions.h"
#include "pf/rtl/files.h"
#include "pf/rtl/format.h"
#include "pf/rtl/startup.h"
#include "pf/rtl/strings.h"
#include "pf/rtl/classinfo.h"
#include "pf/ui/application.h"
#include "pf/ui/calendars.h"
#include "pf/ui/control.h"
#include "pf/ui/clipbrd.h"
#include "pf/ui/extctrls.h"
#include "pf/ui/graphics.h"
#include "pf/ui/stdctrls.h"
#include "services/KalvPerf.h"
#include "services/Texte.h"
#include "theme/KalvIni.h"
#include "theme/KalvModernDraw.h"
#include "theme/KalvThemeApply.h"

namespace kvz {

// =====================================================================================================================
// Look switches

bool g_GradientLook = false;
bool g_TokensLoaded = false;
TColor g_HintColor = 0xE6E2D9;

namespace {

std::string g_ProgramNameOverride;

std::string RunningProgramName() {
  if (!g_ProgramNameOverride.empty()) return g_ProgramNameOverride;
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : exe.stem().string();
}

}  // namespace

void SetProgramNameForLook(const std::string& name) { g_ProgramNameOverride = name; }

bool IsDesignTimeHost() {
  // The programs in which the framework's forms are designed; the running system never carries these names.
  std::string name = pf::rtl::ansiLowerCase(RunningProgramName());
  return name == "kvzdesigner" || name == "kvz-designer";
}

std::string DesignTokenIniPath() {
  std::string env = pf::os::getEnv("KVZ_DESIGN_INI");
  if (!env.empty()) return env;
  if (IsDesignTimeHost()) {
    std::string base = pf::os::getEnv("APPDATA");
    if (base.empty()) base = pf::os::programDir();
    if (base.back() != '/') base += '/';
    return base + "KVZ/KVZDesign.ini";
  }
  return pf::os::programDir() + "KVZDesign.ini";
}

bool IsModernLook() {
  if (!g_TokensLoaded) {
    g_TokensLoaded = true;
    try {
      if (IsDesignTimeHost()) LoadTokens(DesignTokenIniPath());
    } catch (...) {
    }
  }
  return true;
}

void ClassicFrameworkColors() {
  SetFrameworkColor("clMenuTracking", clBtnShadow);
  SetFrameworkColor("clTitleBarEnd", clBtnShadow);
  SetFrameworkColor("cl1", clBtnFace);
  SetFrameworkColor("cl2", clBtnFace);
  SetFrameworkColor("clPaper", clWindow);
  SetFrameworkColor("cl3", clWindow);
  SetFrameworkColor("clGrid", clBackground);
}

// =====================================================================================================================
// Name tables

namespace {

struct NameTables {
  std::vector<std::string> library, kinds, store, glife, dlg, faces, animated;
};

std::unique_ptr<NameTables> g_Tables;

NameTables& Tables() {
  if (g_Tables) return *g_Tables;
  auto t = std::make_unique<NameTables>();
  t->kinds = KalvButtonKindNames();
  static const std::pair<int, const char*> kExceptions[] = {
      {0, "nFirst"},    {1, "Precedent"},    {2, "Urmator"},  {3, "nLast"},      {6, "Jurnal"},       {7, "VIZUAL"},
      {12, "EMPTYBITMAP"}, {13, "OK"},       {14, "NU"},      {15, "EXIT"},      {16, "CANCEL"},      {18, "EMPTYBITMAP"},
      {19, "BUGET"},    {26, "BUNELTE"},     {30, "BINTR"},   {31, "BSEDIU"},    {32, "BIES"},        {33, "BBANI"},
      {60, "OK"},       {61, "NU"},          {96, "MAINEXITIMG"}, {97, "EXITMIC"}, {117, "ExitMic1"},  {130, "BBani1"},
      {131, "BBani2"},  {132, "BBani3"},     {133, "BBani4"}, {134, "BBani5"},   {137, "Nu1"},        {154, "BIntr1"},
      {155, "BIes1"},   {156, "BSediu1"},    {157, "BUnelte1"}, {158, "BUnelte2"}, {162, "Vizual1"},  {169, "BUnelte3"},
      {276, "bMeniuBlue"}, {277, "bMeniuBlueYellow"}, {278, "bZUDA"}};
  for (const std::string& k : t->kinds) t->library.push_back(k.substr(2));
  for (auto [i, name] : kExceptions) t->library[std::size_t(i)] = name;
  t->store.assign(KalvButtonKindCount, "?");
  for (int i = 0; i <= 107; ++i) t->store[std::size_t(i)] = t->library[std::size_t(i)];
  t->store[108] = "MeniuBlue";
  t->store[109] = "MeniuBlueYellow";
  t->store[110] = "ZUDA";
  t->glife = {"Permis", "Interzis", "Surub", "Linii", "Check",  "Radio", "Anulat", "GrupX", "Grup0", "Crescator",
              "Descrescator", "?", "?", "?", "?", "?", "Vorbin", "?", "?", "?", "?", "?", "?", "?",
              "Operat", "Hand", "Blocat", "Selector"};
  t->dlg = {"Warning", "?", "?", "?", "Atentie"};
  t->faces = {"?", "?", "?", "LookupFace", "?", "Mijloc", "Hartie", "?", "ImageListe", "ImageDate", "?", "?", "?",
              "SiglaKalvorbinImgX", "SiglaKalvorbinImgX", "SiglaKalvorbinImgLX", "SiglaKalvorbinImgLX", "?",
              "MainTitleBarSliceEX", "MainTitleBarSliceEX", "MainTitleBarSliceEX", "?", "?", "ImageService",
              "NewTask", "NoFilter", "Compuse", "Serii", "Info", "NewMess", "Adaugare"};
  t->animated = {"?", "BulineImgList"};
  g_Tables = std::move(t);
  return *g_Tables;
}

}  // namespace

const std::vector<std::string>& LibraryPictureNames() { return Tables().library; }
const std::vector<std::string>& ButtonKindNames() { return Tables().kinds; }
const std::vector<std::string>& StorePictureNames() { return Tables().store; }
const std::vector<std::string>& GlifePictureNames() { return Tables().glife; }
const std::vector<std::string>& DlgPictureNames() { return Tables().dlg; }
const std::vector<std::string>& FacesPictureNames() { return Tables().faces; }
const std::vector<std::string>& AnimatedListNames() { return Tables().animated; }
void ReleasePictureNameTables() { g_Tables.reset(); }

// =====================================================================================================================
// Pictures from the manifest

std::string IconThemeDir() { return "/usr/share/icons/breeze/"; }

namespace {

TColor WebColor(const std::string& hex) {
  int v = 0;
  std::string h = hex;
  if (!h.empty() && h[0] == '#') h.erase(0, 1);
  if (!KalvTryStrToInt("$" + h, v)) return 0x808080;
  return RGBColor((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
}

// A glyph of ours: its colours and, separately, how much of each pixel it covers.
struct GlyphRender {
  PixelImage color, cover;
};

GlyphRender RenderGlyph(const std::string& spec) {
  std::vector<std::string> part;
  std::istringstream in(spec);
  std::string p;
  while (std::getline(in, p, ':')) part.push_back(p);
  const std::string kind = part.size() > 0 ? part[0] : "";
  auto arg = [&](std::size_t i, const char* def) { return WebColor(part.size() > i ? part[i] : def); };
  GlyphRender g;
  if (kind == "face") {
    TMdSurface s(48, 24, 0), m(48, 24, 0);
    s.Gradient(Rect(0, 0, 48, 24), 0, mdAllCorners, arg(1, "F0F0F0"), arg(2, "C0C0C0"), 0);
    s.Fill(Rect(0, 0, 48, 1), 0, mdAllCorners, MixWhite(arg(1, "F0F0F0"), 40));
    m.Fill(Rect(0, 0, 48, 24), 0, mdAllCorners, clWhite);
    g.color = PixelImage(48, 24);
    g.cover = PixelImage(48, 24);
    s.Commit(g.color, 0, 0);
    m.Commit(g.cover, 0, 0);
    return g;
  }
  if (kind == "tabface") {
    // A tab strip face: the strip colour around a page-coloured block that holds pixel (190, 20); its height sets
    // the tab heights of the page controls.
    TMdSurface s(240, 60, 0), m(240, 60, 0);
    s.Fill(Rect(0, 0, 240, 60), 0, mdAllCorners, arg(1, "6D8FB8"));
    s.Fill(Rect(150, 15, 240, 60), 0, mdAllCorners, arg(2, "3E5E88"));
    m.Fill(Rect(0, 0, 240, 60), 0, mdAllCorners, clWhite);
    g.color = PixelImage(240, 60);
    g.cover = PixelImage(240, 60);
    s.Commit(g.color, 0, 0);
    m.Commit(g.cover, 0, 0);
    return g;
  }
  if (kind == "logo") {
    // The title band's logo pieces: a slice of black or white ink laid over the band at 100, 60 or 20 per cent.
    // L holds the product's mark, a K cut out of the ink so the band colour shows through it, and fades out to
    // the right; M is the mark alone; R fades the ink in again after the month buttons, and its right column is
    // the colour the band keeps up to the window's edge behind the module switch and the system buttons.
    const bool white = part.size() > 1 && KalvSameText(part[1], "White");
    int pct = 100;
    if (part.size() > 2) KalvTryStrToInt(part[2], pct);
    pct = std::clamp(pct, 0, 100);
    const std::string piece = part.size() > 3 ? part[3] : "L";
    const TColor ink = white ? clWhite : clBlack;
    // The colour render is made over black, so it carries the ink already weighted by its coverage.
    auto weighted = [](TColor c, int p) {
      return RGBColor(GetRValue(c) * p / 100, GetGValue(c) * p / 100, GetBValue(c) * p / 100);
    };
    const int w = piece == "R" ? 40 : piece == "M" ? 46 : 64, h = 46;
    TMdSurface s(w, h, 0), m(w, h, 0);
    // Column x of the slice at strength p (per cent of pct).
    auto column = [&](int x, int p) {
      s.Fill(Rect(x, 0, x + 1, h), 0, mdAllCorners, weighted(ink, pct * p / 100));
      m.Fill(Rect(x, 0, x + 1, h), 0, mdAllCorners, weighted(clWhite, pct * p / 100));
    };
    if (piece == "R") {
      for (int x = 0; x < w; ++x) column(x, std::min(100, 100 * (x + 1) / (w - 8)));
    } else {
      const int solid = piece == "M" ? w : 46;
      for (int x = 0; x < w; ++x) column(x, x < solid ? 100 : 100 * (w - x) / (w - solid + 1));
      const double x0 = (solid - 30) / 2.0, kx = x0 + 10.5, arm = x0 + 21;
      for (TMdSurface* surf : {&s, &m}) {
        surf->Line({kx, kx}, {14, 32}, clBlack, 3.2);
        surf->Line({arm, kx + 1, arm}, {14, 23, 32}, clBlack, 3.2);
      }
    }
    g.color = PixelImage(w, h);
    g.cover = PixelImage(w, h);
    s.Commit(g.color, 0, 0);
    m.Commit(g.cover, 0, 0);
    return g;
  }
  const int n = (kind == "check" || kind == "radio") ? 16 : 22;
  TMdSurface s(n, n, 0), m(n, n, 0);
  const Rect all(0, 0, n, n);
  if (kind == "dot") {
    TColor c = arg(1, "2E79D7");
    s.Dot(11, 11, 8, MixBlack(c, 25));
    s.Dot(11, 11, 7, c);
    s.Dot(9, 8.5, 2.5, MixWhite(c, 55));
    m.Dot(11, 11, 8, clWhite);
  } else if (kind == "check") {
    s.Fill(Rect(1, 1, 15, 15), 2, mdAllCorners, 0x707070);
    s.Fill(Rect(2, 2, 14, 14), 2, mdAllCorners, clWhite);
    s.Line({4, 7, 12}, {8, 11, 4.5}, 0x303030, 2);
    m.Fill(Rect(1, 1, 15, 15), 2, mdAllCorners, clWhite);
  } else if (kind == "radio") {
    s.Dot(8, 8, 7, 0x707070);
    s.Dot(8, 8, 6, clWhite);
    s.Dot(8, 8, 3, 0x303030);
    m.Dot(8, 8, 7, clWhite);
  } else {  // "mark": the framework's own mark, a plate with a stylised K
    TColor c = arg(1, "2E79A7");
    s.Fill(Rect(1, 1, 21, 21), 5, mdAllCorners, c);
    s.Gradient(Rect(1, 1, 21, 11), 5, mdTopCorners, MixWhite(c, 25), c, 0);
    s.Line({7.5, 7.5}, {5.5, 16.5}, clWhite, 2.2);
    s.Line({15, 8, 15}, {5.5, 11, 16.5}, clWhite, 2.2);
    m.Fill(Rect(1, 1, 21, 21), 5, mdAllCorners, clWhite);
  }
  (void)all;
  g.color = PixelImage(n, n);
  g.cover = PixelImage(n, n);
  s.Commit(g.color, 0, 0);
  m.Commit(g.cover, 0, 0);
  return g;
}

std::unique_ptr<pf::ui::PngImage> GlyphPicture(const std::string& spec) {
  GlyphRender g = RenderGlyph(spec);
  auto png = std::make_unique<pf::ui::PngImage>();
  png->setSize(g.color.width(), g.color.height());
  for (int y = 0; y < g.color.height(); ++y)
    for (int x = 0; x < g.color.width(); ++x) {
      int a = GetRValue(g.cover.at(x, y));
      if (a > 0) {
        // The colour render was made over black: undo that blend at the edges.
        TColor c = g.color.at(x, y);
        auto un = [a](int v) { return std::min(255, v * 255 / a); };
        png->setPixel(x, y, RGBColor(un(GetRValue(c)), un(GetGValue(c)), un(GetBValue(c))), a);
      }
    }
  return png;
}

void Tint(pf::ui::Graphic* g, TColor tint) {
  auto* png = dynamic_cast<pf::ui::PngImage*>(g);
  if (!png) return;
  for (int y = 0; y < png->height(); ++y)
    for (int x = 0; x < png->width(); ++x) {
      int a = png->alpha(x, y);
      if (a > 0) png->setPixel(x, y, tint, a);
    }
}

void LoadImageSource(TKalvImage& img, const std::string& source, const std::string& tint, bool asBitmap) {
  if (source == "none") return;
  bool loaded = false;
  if (source.rfind("breeze:", 0) == 0) loaded = img.Picture.loadFromFile(IconThemeDir() + source.substr(7));
  if (!loaded) {
    // A glyph of ours, also when the icon theme is missing: no picture the manifest names comes back empty.
    std::string spec = source.rfind("glyph:", 0) == 0 ? source.substr(6) : "mark:808080";
    img.Picture.setGraphic(GlyphPicture(spec));
  }
  if (!tint.empty()) Tint(img.Picture.graphic(), WebColor(tint));
  if (asBitmap) img.Picture.bitmap();
}

}  // namespace

TKalvImage* TKalvPictureForm::FindImage(const std::string& name) const {
  for (const auto& i : images_)
    if (KalvSameText(i->Name, name)) return i.get();
  return nullptr;
}

TKalvImage* TKalvPictureForm::AddImage(const std::string& name) {
  images_.push_back(std::make_unique<TKalvImage>());
  images_.back()->Name = name;
  return images_.back().get();
}

void TKalvPictureForm::LoadPictures(const std::string& manifest, const std::string& form, bool asBitmaps) {
  std::istringstream in(manifest);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> f;
    std::istringstream ls(line);
    std::string field;
    while (std::getline(ls, field, '\t')) f.push_back(field);
    if (f.size() < 3 || f[0] != form) continue;
    TKalvImage* img = AddImage(f[1]);
    LoadImageSource(*img, f[2], f.size() > 3 ? f[3] : "", asBitmaps);
  }
}

TKalvImageSource1::TKalvImageSource1(const std::string& manifest) { LoadPictures(manifest, "library", false); }

pf::ui::Picture* TKalvImageSource1::NavBtn() const {
  TKalvImage* i = FindImage("Nav");
  return i ? &i->Picture : nullptr;
}

std::string TKalvImageSource1::EditDblClick(const std::string& pictureName) {
  const auto& names = LibraryPictureNames();
  for (std::size_t i = 0; i < names.size(); ++i)
    if (KalvSameText(names[i], pictureName)) return ButtonKindNames()[i];
  return "mkCustom";
}

void TKalvImageSource1::EditDblClickToClipboard(const std::string& pictureName) {
  pf::ui::clipboard().setAsText(EditDblClick(pictureName));
}

TKalvImageSource_NEW::TKalvImageSource_NEW(const std::string& manifest) { LoadPictures(manifest, "overlay", false); }

// =====================================================================================================================
// Providers

TKalvCustomImageProvider::TKalvCustomImageProvider(TKalvImageSource* owner) : Parent(owner) {}

namespace {

bool NamesPicture(const std::string& entry, const std::string& name) { return entry != "?" && KalvSameText(entry, name); }

bool HasGraphic(const TKalvImage& img) { return img.Picture.graphic() && !img.Picture.empty(); }

// Every picture of the form against every entry of the table; a slot takes the picture whose name it holds.
template <class Slot, std::size_t N, class Take>
void MatchPictures(const TKalvPictureForm& form, const std::vector<std::string>& table, std::array<Slot, N>& slots,
                   Take take) {
  for (const auto& img : form.Images())
    for (std::size_t i = 0; i < N && i < table.size(); ++i)
      if (NamesPicture(table[i], img->Name)) slots[i] = take(*img);
}

pf::ui::Bitmap* AsBitmap(TKalvImage& img) {
  // A picture without graphic gives an empty bitmap, not nothing.
  return &img.Picture.bitmap();
}

}  // namespace

void TKalvBtnGrafProvider::Load() {
  TKalvImageSource1* lib = Parent->GetGrafSource();
  MatchPictures(*lib, LibraryPictureNames(), BtnImageListNew,
                [](TKalvImage& i) { return HasGraphic(i) ? i.Picture.graphic() : nullptr; });
  TKalvImage* ceas = lib->FindImage("Ceas");
  BtnImageListNew[mkClock] = ceas ? ceas->Picture.graphic() : nullptr;
}

pf::ui::Graphic* TKalvBtnGrafProvider::BtnGetGraphic(TKalvButtonKind btnKind) const {
  if (int(btnKind) >= KalvButtonKindCount) return BtnImageListNew[mkVorbin];
  return BtnImageListNew[std::size_t(btnKind)] ? BtnImageListNew[std::size_t(btnKind)] : BtnImageListNew[mkVorbin];
}

void TKalvBtnImageProvider::Load() { MatchPictures(*Parent, StorePictureNames(), BtnImageList, AsBitmap); }

pf::ui::Bitmap* TKalvBtnImageProvider::BtnGetImage(TKalvButtonKind btnKind) const {
  if (int(btnKind) >= KalvButtonKindCount) return BtnImageList[mkVorbin];
  return BtnImageList[std::size_t(btnKind)] ? BtnImageList[std::size_t(btnKind)] : BtnImageList[mkVorbin];
}

void TKalvGlifeImageProvider::Load() { MatchPictures(*Parent, GlifePictureNames(), GlifeImageList, AsBitmap); }

pf::ui::Bitmap* TKalvGlifeImageProvider::GlifeGetImage(TKalvGlifeKind btnKind) const {
  return int(btnKind) < KalvGlifeKindCount ? GlifeImageList[std::size_t(btnKind)] : nullptr;
}

void TKalvDlgImageProvider::Load() { MatchPictures(*Parent, DlgPictureNames(), DlgImageList, AsBitmap); }

pf::ui::Bitmap* TKalvDlgImageProvider::DlgGetImage(pf::ui::MsgDlgType dlgType) const {
  return int(dlgType) >= 0 && int(dlgType) < kMsgDlgTypeCount ? DlgImageList[std::size_t(dlgType)] : nullptr;
}

void TKalvFacesImageProvider::Load() {
  MatchPictures(*Parent, FacesPictureNames(), FacesImageList, AsBitmap);
  TKalvImageSource1* lib = Parent->GetGrafSource();
  auto fromLibrary = [lib](const char* name) -> pf::ui::Bitmap* {
    TKalvImage* i = lib->FindImage(name);
    return i ? AsBitmap(*i) : nullptr;
  };
  FacesImageList[faceMenuTabCtrl] = fromLibrary("MenuTabCtrlFace120");
  FacesImageList[faceMenuTabCtrlL] = fromLibrary("MenuTabCtrlFace120L");
  FacesImageList[faceTabCtrl] = fromLibrary("MenuTabCtrlFace120");
  FacesImageList[faceButton] = fromLibrary("ButtonFace");
}

pf::ui::Bitmap* TKalvFacesImageProvider::FacesGetImage(TKalvFacesKindType btnKind) const {
  return int(btnKind) < KalvFacesKindCount ? FacesImageList[std::size_t(btnKind)] : nullptr;
}

void TKalvAnimatedImageProvider::Load() {
  // The store's only image list is its badge list; it is shared, never copied.
  const auto& names = AnimatedListNames();
  for (std::size_t i = 0; i < names.size(); ++i)
    if (NamesPicture(names[i], "BulineImgList")) AnimatedImageList[i] = &Parent->BulineImgList();
}

pf::ui::ImageList* TKalvAnimatedImageProvider::AnimatedGetImage(TKalvAnimatedKindType btnKind) const {
  return int(btnKind) < KalvAnimatedKindCount ? AnimatedImageList[std::size_t(btnKind)] : nullptr;
}

void TKalvCustomImageProvider::ChangeFaceBmp(TKalvFacesKindType btnKind, const std::string& fileIni) {
  if (int(btnKind) >= KalvFacesKindCount) return;
  if (fileIni != "?") {
    pf::ui::Bitmap* slot = FacesImageList[std::size_t(btnKind)];
    if (slot && KalvFileExists(fileIni)) slot->loadFromFile(fileIni);
    return;
  }
  const char* face = btnKind == faceListe ? "ImageListe" : btnKind == faceMain ? "ImageDate"
                                                           : btnKind == faceService ? "ImageService" : nullptr;
  if (!face || !Parent) return;
  // The face gets the saved copy's picture, and the copy stays untouched: pointing the slot at the copy itself
  // would let the next picture load over it and lose the original face for good.
  TKalvImage* img = Parent->FindImage(face);
  TKalvImage* copy = Parent->FindImage(std::string("X") + face);
  if (!img || !copy) return;
  pf::ui::Bitmap* bmp = AsBitmap(*img);
  bmp->assign(*AsBitmap(*copy));
  FacesImageList[std::size_t(btnKind)] = bmp;
}

// =====================================================================================================================
// The store

TKalvImageSource* ImageSource = nullptr;

TKalvImageSource::TKalvImageSource(std::string manifest) : manifest_(std::move(manifest)) {
  btnGraf_ = std::make_unique<TKalvBtnGrafProvider>(this);
  btnImg_ = std::make_unique<TKalvBtnImageProvider>(this);
  glife_ = std::make_unique<TKalvGlifeImageProvider>(this);
  dlg_ = std::make_unique<TKalvDlgImageProvider>(this);
  faces_ = std::make_unique<TKalvFacesImageProvider>(this);
  animated_ = std::make_unique<TKalvAnimatedImageProvider>(this);
  LoadPictures(manifest_, "store", true);
  // The badge list: small coloured dots the title strips animate.
  static const TColor kBadges[] = {0x3030D0, 0x107AE0, 0x10B0E0, 0x43A02E, 0xD7792E, 0xA74080, 0x808080, 0xF4F4F4};
  for (TColor c : kBadges) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "%02X%02X%02X", GetRValue(c), GetGValue(c), GetBValue(c));
    auto dot = GlyphPicture(std::string("dot:") + hex);
    pf::ui::PngImage scaled;
    scaled.setSize(16, 16);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) scaled.setPixel(x, y, dot->pixel(x + 3, y + 3), dot->alpha(x + 3, y + 3));
    bulineImgList_.add(scaled);
  }
  Loaded();
}

TKalvImageSource::~TKalvImageSource() {
  fGrafSource_.reset();
  btnGraf_.reset();
  btnImg_.reset();
  glife_.reset();
  dlg_.reset();
  faces_.reset();
  animated_.reset();
}

void TKalvImageSource::Loaded() {
  if (bIsAlreadyLoaded_) return;
  bIsAlreadyLoaded_ = true;
  ++loadCount_;
  const std::pair<const char*, const char*> copies[] = {
      {"ImageListe", "XImageListe"}, {"ImageDate", "XImageDate"}, {"ImageService", "XImageService"}};
  for (auto [from, to] : copies) {
    TKalvImage* src = FindImage(from);
    TKalvImage* dst = FindImage(to);
    if (src && dst) dst->Picture.assign(src->Picture);
  }
  for (TKalvCustomImageProvider* p : std::initializer_list<TKalvCustomImageProvider*>{
           btnGraf_.get(), btnImg_.get(), glife_.get(), dlg_.get(), faces_.get(), animated_.get()})
    if (p) p->Load();
}

TKalvImageSource1* TKalvImageSource::GetGrafSource() {
  if (!fGrafSource_) {
    fGrafSource_ = std::make_unique<TKalvImageSource1>(manifest_);
    auto overlay = std::make_unique<TKalvImageSource_NEW>(manifest_);
    try {
      MergeOverlay(*fGrafSource_, *overlay);
    } catch (...) {
    }
  }
  return fGrafSource_.get();
}

bool TKalvImageSource::MergeOverlay(TKalvImageSource1& library, TKalvImageSource_NEW& overlay) {
  bool changed = false;
  for (const auto& img : overlay.Images()) {
    if (img->Name.empty() || !HasGraphic(*img)) continue;
    TKalvImage* target = library.FindImage(img->Name);
    if (!target) {
      TKalvImage* added = library.AddImage(img->Name);
      added->Transparent = img->Transparent;
      added->Picture.assign(img->Picture);
      changed = true;
      continue;
    }
    pf::ui::Graphic* have = target->Picture.graphic();
    pf::ui::Graphic* give = img->Picture.graphic();
    if (have && typeid(*have) == typeid(*give)) {
      if (auto* b = dynamic_cast<pf::ui::Bitmap*>(have))
        b->assign(*give);
      else if (auto* p = dynamic_cast<pf::ui::PngImage*>(have))
        p->assign(*give);
      else
        target->Picture.assign(img->Picture);
    } else {
      target->Picture.assign(img->Picture);
      changed = true;
    }
  }
  return changed;
}

// =====================================================================================================================
// Design presets of the main window

std::array<TDesignObj*, KalvModuleKindCount> DesignObjs{};

namespace {

DesignNoticeFn g_DesignNotice;

const char* const kPresetTexts[8] = {
    R"kvzpreset([KVZ_DESIGN]
Cfg_User=
ABO_Invisible_DATE=0
BOriz_DATE=1
BVert_DATE=0
BMP_DATE=?
TIPDESIGN_DATE=@TIP@
TITLEBAR_DATE=1
COLOR_FLFontDATE=1
COLOR_FLSELFontDATE=16777215
COLOR_MODULFontDATE=15047949
COLOR_ModulSELFontDATE=15707648
BOLD_FLFONT_DATE=1
BOLD_MODULFONT_DATE=1
NAME_FLFONT_DATE=Segoe UI
NAME_MODULFONT_DATE=Segoe UI
SIZE_FLFONT_DATE=8
SIZE_ModulFONT_DATE=8
NAME_MENUFONT_DATE=Segoe UI
BOLD_MENUFONT_DATE=1
SIZE_MENUFONT_DATE=8
COLOR_MENUFONT_DATE=1
NAME_TAB_DATE=Segoe UI
BOLD_TAB_DATE=1
SIZE_TAB_DATE=8
COLOR_TAB_DATE=14590721
COLOR_TABINACTIV_DATE=16777215
COLOR_MODULE_DATE=0
COLOR_ACTIVI_DATE=0
COLOR_TABASORT_DATE=1
TipBulinaF_DATE=4
TipBulinaD_DATE=0
COLOR_DATE_START=8289918
COLOR_DATE_END=6052956
COLOR_TABDATE_START=7500402
COLOR_TABDATE_END=7500402
COLOR_TABINACTIVDATE_START=15047949
COLOR_TABINACTIVDATE_END=15047949
COLOR_MENUSELFONT_DATE=3573502
COLOR_SUBMENU_DATE=13619151
COLOR_SUBMENUSEL_DATE=15724527
COLOR_SUBMENUFONT_DATE=0
COLOR_SUBMENUSELFONT_DATE=0
COLOR_LTITDATE_START=14590721
COLOR_LTITDATE_END=14590721
COLOR_LTITFontDATE=16777215
NAME_LTITFONT_DATE=Segoe UI
BOLD_LTITFONT_DATE=8
SIZE_LTITFONT_DATE=1
BFColorDATE_START=11974326
BFFColorDATE_START=16777215
BDColorDATE_START=10263709
BDFColorDATE_START=16777215
SubunitFColorDATE_START=0
UserFColorDATE_START=0
COLOR_BARA_DATE=8289918
COLOR_BUTBARA_DATE=9079434
COLOR_BARAFONT_DATE=0
BOLD_BARA_DATE=1
SIZE_BARA_DATE=8
NAME_BARA_DATE=Segoe UI)kvzpreset",
    R"kvzpreset([KVZ_DESIGN]
Cfg_User=
ABO_Invisible_DATE=0
BOriz_DATE=0
BVert_DATE=0
BMP_DATE=?
TIPDESIGN_DATE=@TIP@
TITLEBAR_DATE=0
COLOR_FLFontDATE=0
COLOR_FLSELFontDATE=16777215
COLOR_MODULFontDATE=15047949
COLOR_ModulSELFontDATE=15707648
BOLD_FLFONT_DATE=1
BOLD_MODULFONT_DATE=1
NAME_FLFONT_DATE=Segoe UI
NAME_MODULFONT_DATE=Segoe UI
SIZE_FLFONT_DATE=8
SIZE_ModulFONT_DATE=8
NAME_MENUFONT_DATE=Segoe UI
BOLD_MENUFONT_DATE=1
SIZE_MENUFONT_DATE=8
COLOR_MENUFONT_DATE=1
NAME_TAB_DATE=Segoe UI
BOLD_TAB_DATE=1
SIZE_TAB_DATE=8
COLOR_TAB_DATE=16777215
COLOR_TABINACTIV_DATE=1
COLOR_MODULE_DATE=8553090
COLOR_ACTIVI_DATE=8553090
COLOR_TABASORT_DATE=1
TipBulinaF_DATE=4
TipBulinaD_DATE=0
COLOR_DATE_START=9079434
COLOR_DATE_END=10790052
COLOR_TABDATE_START=9934743
COLOR_TABDATE_END=9934743
COLOR_TABINACTIVDATE_START=12950682
COLOR_TABINACTIVDATE_END=15134962
COLOR_MENUSELFONT_DATE=4633081
COLOR_SUBMENU_DATE=4934475
COLOR_SUBMENUSEL_DATE=1447446
COLOR_SUBMENUFONT_DATE=12500670
COLOR_SUBMENUSELFONT_DATE=12500670
COLOR_LTITDATE_START=13421772
COLOR_LTITDATE_END=13421772
COLOR_LTITFontDATE=1
NAME_LTITFONT_DATE=Segoe UI
BOLD_LTITFONT_DATE=8
SIZE_LTITFONT_DATE=1
BFColorDATE_START=11974326
BFFColorDATE_START=16777215
BDColorDATE_START=10263709
BDFColorDATE_START=16777215
SubunitFColorDATE_START=13624039
UserFColorDATE_START=0
COLOR_BARA_DATE=9079434
COLOR_BUTBARA_DATE=9934743
COLOR_BARAFONT_DATE=1
BOLD_BARA_DATE=0
SIZE_BARA_DATE=8
NAME_BARA_DATE=Segoe UI
COLOR_VIEW_DATE=13029371)kvzpreset",
    R"kvzpreset([KVZ_DESIGN]
Cfg_User=
ABO_Invisible_DATE=0
BOriz_DATE=1
BVert_DATE=0
TIPDESIGN_DATE=@TIP@
TITLEBAR_DATE=0
COLOR_FLFontDATE=1
COLOR_FLSELFontDATE=16777215
COLOR_MODULFontDATE=13676718
COLOR_ModulSELFontDATE=15707648
BOLD_FLFONT_DATE=1
BOLD_MODULFONT_DATE=1
NAME_FLFONT_DATE=Segoe UI
NAME_MODULFONT_DATE=Segoe UI
SIZE_FLFONT_DATE=8
SIZE_ModulFONT_DATE=8
NAME_MENUFONT_DATE=Segoe UI
BOLD_MENUFONT_DATE=1
SIZE_MENUFONT_DATE=8
COLOR_MENUFONT_DATE=1
NAME_TAB_DATE=Segoe UI
BOLD_TAB_DATE=1
SIZE_TAB_DATE=8
COLOR_TAB_DATE=14590721
COLOR_TABINACTIV_DATE=16777215
COLOR_MODULE_DATE=0
COLOR_ACTIVI_DATE=0
COLOR_TABASORT_DATE=1
TipBulinaF_DATE=4
TipBulinaD_DATE=0
COLOR_DATE_START=14804970
COLOR_DATE_END=11780040
COLOR_TABDATE_START=16777215
COLOR_TABDATE_END=16777215
COLOR_TABINACTIVDATE_START=15047949
COLOR_TABINACTIVDATE_END=15047949
COLOR_MENUSELFONT_DATE=3573502
COLOR_SUBMENU_DATE=13619151
COLOR_SUBMENUSEL_DATE=15724527
COLOR_SUBMENUFONT_DATE=0
COLOR_SUBMENUSELFONT_DATE=0
COLOR_LTITDATE_START=14590721
COLOR_LTITDATE_END=14590721
COLOR_LTITFontDATE=16777215
NAME_LTITFONT_DATE=Segoe UI
BOLD_LTITFONT_DATE=8
SIZE_LTITFONT_DATE=1
BFColorDATE_START=11974326
BFFColorDATE_START=16777215
BDColorDATE_START=10263709
BDFColorDATE_START=16777215
SubunitFColorDATE_START=0
UserFColorDATE_START=0
COLOR_BARA_DATE=15527148
COLOR_BUTBARA_DATE=15527148
COLOR_BARAFONT_DATE=0
BOLD_BARA_DATE=1
SIZE_BARA_DATE=8
NAME_BARA_DATE=Segoe UI
BMP_DATERAC=?)kvzpreset",
    R"kvzpreset([KVZ_DESIGN]
Cfg_User=Zuvra
ABO_Invisible_DATE=0
BOriz_DATE=0
BVert_DATE=0
BMP_DATE=?
TIPDESIGN_DATE=@TIP@
TITLEBAR_DATE=1
COLOR_FLFontDATE=0
COLOR_FLSELFontDATE=13144576
COLOR_MODULFontDATE=0
COLOR_ModulSELFontDATE=13144576
BOLD_FLFONT_DATE=1
BOLD_MODULFONT_DATE=1
NAME_FLFONT_DATE=Segoe UI
NAME_MODULFONT_DATE=Segoe UI
SIZE_FLFONT_DATE=8
SIZE_ModulFONT_DATE=8
NAME_MENUFONT_DATE=Segoe UI
BOLD_MENUFONT_DATE=0
SIZE_MENUFONT_DATE=8
COLOR_MENUFONT_DATE=0
NAME_TAB_DATE=Segoe UI
BOLD_TAB_DATE=1
SIZE_TAB_DATE=8
COLOR_TAB_DATE=16777215
COLOR_TABINACTIV_DATE=6710886
COLOR_MODULE_DATE=8553090
COLOR_ACTIVI_DATE=8553090
COLOR_TABASORT_DATE=1
COLOR_DATE_START=13027014
COLOR_DATE_END=4473924
COLOR_TABDATE_START=11974326
COLOR_TABDATE_END=9408399
COLOR_TABINACTIVDATE_START=10724259
COLOR_TABINACTIVDATE_END=10724259
COLOR_MENUSELFONT_DATE=13144576
COLOR_SUBMENU_DATE=4934475
COLOR_SUBMENUSEL_DATE=1447446
COLOR_SUBMENUFONT_DATE=12500670
COLOR_SUBMENUSELFONT_DATE=12500670
COLOR_LTITDATE_START=16777215
COLOR_LTITDATE_END=16777215
COLOR_LTITFontDATE=0
NAME_LTITFONT_DATE=Segoe UI
BOLD_LTITFONT_DATE=8
SIZE_LTITFONT_DATE=1
BFColorDATE_START=7500402
BFFColorDATE_START=16777215
BDColorDATE_START=5000268
BDFColorDATE_START=16777215
SubunitFColorDATE_START=0
UserFColorDATE_START=0
COLOR_BARA_DATE=13816530
COLOR_BUTBARA_DATE=13224393
COLOR_BARAFONT_DATE=7829367
BOLD_BARA_DATE=1
SIZE_BARA_DATE=8
NAME_BARA_DATE=Segoe UI)kvzpreset",
    R"kvzpreset([KVZ_DESIGN]
Cfg_User=Master
ABO_Invisible_DATE=0
BOriz_DATE=0
BVert_DATE=1
TIPDESIGN_DATE=@TIP@
TITLEBAR_DATE=0
COLOR_FLFontDATE=1
COLOR_FLSELFontDATE=4342527
COLOR_MODULFontDATE=4179448
COLOR_ModulSELFontDATE=4342527
BOLD_FLFONT_DATE=1
BOLD_MODULFONT_DATE=0
NAME_FLFONT_DATE=Segoe UI
NAME_MODULFONT_DATE=Segoe UI
SIZE_FLFONT_DATE=8
SIZE_ModulFONT_DATE=8
NAME_MENUFONT_DATE=Segoe UI
BOLD_MENUFONT_DATE=1
SIZE_MENUFONT_DATE=8
COLOR_MENUFONT_DATE=0
NAME_TAB_DATE=Segoe UI
BOLD_TAB_DATE=1
SIZE_TAB_DATE=8
COLOR_TAB_DATE=7767951
COLOR_TABINACTIV_DATE=0
COLOR_MODULE_DATE=16777215
COLOR_ACTIVI_DATE=16777215
COLOR_TABASORT_DATE=1
TipBulinaF_DATE=4
TipBulinaD_DATE=0
COLOR_DATE_START=11645361
COLOR_DATE_END=13624039
COLOR_TABDATE_START=13487565
COLOR_TABDATE_END=13487565
COLOR_TABINACTIVDATE_START=7971824
COLOR_TABINACTIVDATE_END=7971824
COLOR_MENUSELFONT_DATE=255
COLOR_SUBMENU_DATE=16777215
COLOR_SUBMENUSEL_DATE=0
COLOR_SUBMENUFONT_DATE=0
COLOR_SUBMENUSELFONT_DATE=8454143
COLOR_LTITDATE_START=12632256
COLOR_LTITDATE_END=12632256
COLOR_LTITFontDATE=0
NAME_LTITFONT_DATE=Segoe UI
BOLD_LTITFONT_DATE=8
SIZE_LTITFONT_DATE=1
BFColorDATE_START=11974326
BFFColorDATE_START=16777215
BDColorDATE_START=10263709
BDFColorDATE_START=16777215
SubunitFColorDATE_START=0
UserFColorDATE_START=0
COLOR_BARA_DATE=13816530
COLOR_BUTBARA_DATE=12632256
COLOR_BARAFONT_DATE=0
BOLD_BARA_DATE=1
SIZE_BARA_DATE=8
NAME_BARA_DATE=Segoe UI
BMP_DATERAC=?)kvzpreset",
    R"kvzpreset([KVZ_DESIGN]
Cfg_User=Master
ABO_Invisible_DATE=0
BOriz_DATE=0
BVert_DATE=1
TIPDESIGN_DATE=@TIP@
TITLEBAR_DATE=0
COLOR_FLFontDATE=13624039
COLOR_FLSELFontDATE=4342527
COLOR_MODULFontDATE=4179448
COLOR_ModulSELFontDATE=4342527
BOLD_FLFONT_DATE=0
BOLD_MODULFONT_DATE=0
NAME_FLFONT_DATE=Segoe UI
NAME_MODULFONT_DATE=Segoe UI
SIZE_FLFONT_DATE=8
SIZE_ModulFONT_DATE=8
NAME_MENUFONT_DATE=Segoe UI
BOLD_MENUFONT_DATE=1
SIZE_MENUFONT_DATE=8
COLOR_MENUFONT_DATE=1
NAME_TAB_DATE=Segoe UI
BOLD_TAB_DATE=1
SIZE_TAB_DATE=8
COLOR_TAB_DATE=15134962
COLOR_TABINACTIV_DATE=13624039
COLOR_MODULE_DATE=16777215
COLOR_ACTIVI_DATE=16777215
COLOR_TABASORT_DATE=1
TipBulinaF_DATE=4
TipBulinaD_DATE=0
COLOR_DATE_START=10003883
COLOR_DATE_END=10466235
COLOR_TABDATE_START=9943238
COLOR_TABDATE_END=9943238
COLOR_TABINACTIVDATE_START=6710886
COLOR_TABINACTIVDATE_END=6710886
COLOR_MENUSELFONT_DATE=13624039
COLOR_SUBMENU_DATE=16777215
COLOR_SUBMENUSEL_DATE=0
COLOR_SUBMENUFONT_DATE=0
COLOR_SUBMENUSELFONT_DATE=8454143
COLOR_LTITDATE_START=12632256
COLOR_LTITDATE_END=12632256
COLOR_LTITFontDATE=0
NAME_LTITFONT_DATE=Segoe UI
BOLD_LTITFONT_DATE=8
SIZE_LTITFONT_DATE=1
BFColorDATE_START=11974326
BFFColorDATE_START=16777215
BDColorDATE_START=10263709
BDFColorDATE_START=16777215
SubunitFColorDATE_START=0
UserFColorDATE_START=0
COLOR_BARA_DATE=9943238
COLOR_BUTBARA_DATE=10466235
COLOR_BARAFONT_DATE=0
BOLD_BARA_DATE=1
SIZE_BARA_DATE=8
NAME_BARA_DATE=Segoe UI
COLOR_VIEW_DATE=7767951
BMP_DATERAC=?)kvzpreset",
    R"kvzpreset([KVZ_DESIGN]
Cfg_User=Zuvra
ABO_Invisible_DATE=1
BOriz_DATE=0
BVert_DATE=0
BMP_DATE=?
TIPDESIGN_DATE=@TIP@
TITLEBAR_DATE=1
COLOR_FLFontDATE=0
COLOR_FLSELFontDATE=13144576
COLOR_MODULFontDATE=0
COLOR_ModulSELFontDATE=13144576
BOLD_FLFONT_DATE=1
BOLD_MODULFONT_DATE=1
NAME_FLFONT_DATE=Segoe UI
NAME_MODULFONT_DATE=Segoe UI
SIZE_FLFONT_DATE=8
SIZE_ModulFONT_DATE=8
NAME_MENUFONT_DATE=Segoe UI
BOLD_MENUFONT_DATE=1
SIZE_MENUFONT_DATE=8
COLOR_MENUFONT_DATE=16777215
NAME_TAB_DATE=Segoe UI
BOLD_TAB_DATE=1
SIZE_TAB_DATE=10
COLOR_TAB_DATE=0
COLOR_TABINACTIV_DATE=14145495
COLOR_MODULE_DATE=4013373
COLOR_ACTIVI_DATE=4079166
COLOR_TABASORT_DATE=1
COLOR_DATE_START=10132122
COLOR_DATE_END=10132122
COLOR_TABDATE_START=7971824
COLOR_TABDATE_END=7971824
COLOR_TABINACTIVDATE_START=10724259
COLOR_TABINACTIVDATE_END=10724259
COLOR_MENUSELFONT_DATE=723723
COLOR_SUBMENU_DATE=4934475
COLOR_SUBMENUSEL_DATE=1447446
COLOR_SUBMENUFONT_DATE=12500670
COLOR_SUBMENUSELFONT_DATE=12500670
COLOR_LTITDATE_START=16777215
COLOR_LTITDATE_END=16777215
COLOR_LTITFontDATE=0
NAME_LTITFONT_DATE=Segoe UI
BOLD_LTITFONT_DATE=8
SIZE_LTITFONT_DATE=1
BFColorDATE_START=10461087
BFFColorDATE_START=4868424
BDColorDATE_START=9539985
BDFColorDATE_START=16777215
SubunitFColorDATE_START=0
UserFColorDATE_START=0
COLOR_BARA_DATE=9605778
COLOR_BUTBARA_DATE=9539985
COLOR_BARAFONT_DATE=4671303
BOLD_BARA_DATE=1
SIZE_BARA_DATE=8
NAME_BARA_DATE=Segoe UI)kvzpreset",
    R"kvzpreset([KVZ_DESIGN]
Cfg_User=
ABO_Invisible_DATE=0
BOriz_DATE=1
BVert_DATE=0
BMP_DATE=?
TIPDESIGN_DATE=2
TITLEBAR_DATE=0
COLOR_FLFontDATE=14608639
COLOR_FLSELFontDATE=16777215
COLOR_MODULFontDATE=9084407
COLOR_ModulSELFontDATE=16777215
BOLD_FLFONT_DATE=0
BOLD_MODULFONT_DATE=1
NAME_FLFONT_DATE=Segoe UI
NAME_MODULFONT_DATE=Segoe UI
SIZE_FLFONT_DATE=8
SIZE_ModulFONT_DATE=8
NAME_MENUFONT_DATE=Segoe UI
BOLD_MENUFONT_DATE=1
SIZE_MENUFONT_DATE=8
COLOR_MENUFONT_DATE=1
NAME_TAB_DATE=Segoe UI
BOLD_TAB_DATE=1
SIZE_TAB_DATE=8
COLOR_TAB_DATE=1
COLOR_TABINACTIV_DATE=4406584
COLOR_MODULE_DATE=8553090
COLOR_ACTIVI_DATE=8553090
COLOR_TABASORT_DATE=1
TipBulinaF_DATE=5
TipBulinaD_DATE=2
COLOR_DATE_START=14935011
COLOR_DATE_END=13357543
COLOR_TABDATE_START=13029371
COLOR_TABDATE_END=13029371
COLOR_TABINACTIVDATE_START=9084407
COLOR_TABINACTIVDATE_END=9084407
COLOR_MENUSELFONT_DATE=4633081
COLOR_SUBMENU_DATE=13619151
COLOR_SUBMENUSEL_DATE=15724527
COLOR_SUBMENUFONT_DATE=0
COLOR_SUBMENUSELFONT_DATE=0
COLOR_LTITDATE_START=13421772
COLOR_LTITDATE_END=13421772
COLOR_LTITFontDATE=1
NAME_LTITFONT_DATE=Segoe UI
BOLD_LTITFONT_DATE=8
SIZE_LTITFONT_DATE=1
BFColorDATE_START=11974326
BFFColorDATE_START=16777215
BDColorDATE_START=10263709
BDFColorDATE_START=16777215
SubunitFColorDATE_START=13624039
UserFColorDATE_START=0
COLOR_BARA_DATE=13357543
COLOR_BUTBARA_DATE=14870257
COLOR_BARAFONT_DATE=1
BOLD_BARA_DATE=0
SIZE_BARA_DATE=8
NAME_BARA_DATE=Segoe UI
COLOR_VIEW_DATE=13029371)kvzpreset",
};

enum class DK { Int, Name };

struct DesignKey {
  const char* pattern;  // "%S" stands for the key suffix
  DK type;
  int TDesignObj::* num;
  std::string TDesignObj::* name;
  std::function<int(const TDesignObj&, bool liste, bool preset)> def;
};

std::function<int(const TDesignObj&, bool, bool)> Const(int v) {
  return [v](const TDesignObj&, bool, bool) { return v; };
}
std::function<int(const TDesignObj&, bool, bool)> ListOr(int l, int o) {
  return [l, o](const TDesignObj&, bool liste, bool) { return liste ? l : o; };
}
std::function<int(const TDesignObj&, bool, bool)> Framework(const char* name) {
  return [name](const TDesignObj&, bool, bool) { return FrameworkColor(name); };
}

DesignKey I(const char* p, int TDesignObj::* m, std::function<int(const TDesignObj&, bool, bool)> d) {
  return {p, DK::Int, m, nullptr, std::move(d)};
}
DesignKey N(const char* p, std::string TDesignObj::* m) { return {p, DK::Name, nullptr, m, Const(0)}; }

// The keys after the design and title-bar types, in reading order, with their defaults.
const std::vector<DesignKey>& DesignKeys() {
  static const std::vector<DesignKey> keys = {
      N("NAME_MENUFONT_%S", &TDesignObj::MainMenuFontName),
      I("BOLD_MENUFONT_%S", &TDesignObj::MainMenuFontBold, Const(0)),
      I("SIZE_MENUFONT_%S", &TDesignObj::MainMenuFontSIZE, Const(8)),
      I("COLOR_MENUFONT_%S", &TDesignObj::MainMenuFontColor, Const(4208934)),
      I("COLOR_MENUSELFONT_%S", &TDesignObj::MainMenuSelFontColor, Framework("clMenuTracking")),
      I("COLOR_FLFont%S", &TDesignObj::FirmaLunaFontColor, ListOr(0, 8355711)),
      I("COLOR_FLSELFont%S", &TDesignObj::FirmaLunaSelFontColor, ListOr(13144576, 15707648)),
      I("COLOR_MODULFont%S", &TDesignObj::ModulFontColor, ListOr(0, 8355711)),
      I("COLOR_ModulSELFont%S", &TDesignObj::ModulSelFontColor, ListOr(13144576, 15707648)),
      I("BOLD_FLFONT_%S", &TDesignObj::FirmaLunaFontBold, Const(1)),
      I("BOLD_MODULFONT_%S", &TDesignObj::ModulFontBold, Const(1)),
      N("NAME_FLFONT_%S", &TDesignObj::FirmaLunaFontName),
      I("SIZE_FLFONT_%S", &TDesignObj::FirmaLunaFontSIZE, Const(8)),
      N("NAME_ModulFONT_%S", &TDesignObj::ModulFontName),
      I("SIZE_ModulFONT_%S", &TDesignObj::ModulFontSIZE, Const(8)),
      I("COLOR_SUBMENU_%S", &TDesignObj::SubMenuColor, Const(13619151)),
      I("COLOR_SUBMENUSEL_%S", &TDesignObj::SubMenuSelColor, Const(15724527)),
      I("COLOR_SUBMENUFONT_%S", &TDesignObj::SubMenuFontColor, Const(0)),
      I("COLOR_SUBMENUSELFONT_%S", &TDesignObj::SubMenuSelFontColor, Const(0)),
      I("COLOR_BARA_%S", &TDesignObj::BaraColor, Framework("clPaper")),
      I("COLOR_BUTBARA_%S", &TDesignObj::ButoaneBaraColor, Framework("cl3")),
      I("COLOR_BARAFONT_%S", &TDesignObj::BaraMenuFontColor, Const(0)),
      N("NAME_BARA_%S", &TDesignObj::BaraMenuFontName),
      I("BOLD_BARA_%S", &TDesignObj::BaraMenuFontBold, Const(1)),
      I("SIZE_BARA_%S", &TDesignObj::BaraMenuFontSIZE, Const(8)),
      N("NAME_TAB_%S", &TDesignObj::TabFontNAME),
      I("BOLD_TAB_%S", &TDesignObj::TabFontBOLD, Const(1)),
      I("SIZE_TAB_%S", &TDesignObj::TabFontSIZE, Const(10)),
      I("COLOR_TAB_%S", &TDesignObj::TabFontColor, Const(0)),
      I("COLOR_MODULE_%S", &TDesignObj::ClaimModuleFontColor, Const(0)),
      I("COLOR_ACTIVI_%S", &TDesignObj::LUsersFontColor, Const(0)),
      I("COLOR_TABASORT_%S", &TDesignObj::InactiveAsort, Const(1)),
      I("TipBulinaF_%S", &TDesignObj::TipBulinaF, Const(4)),
      I("TipBulinaD_%S", &TDesignObj::TipBulinaD, Const(0)),
      I("COLOR_TAB%S_START", &TDesignObj::StartTabColor, ListOr(13421772, 9923112)),
      I("COLOR_TAB%S_END", &TDesignObj::EndTabColor, ListOr(13421772, 9923112)),
      I("COLOR_VIEWSEL_%S", &TDesignObj::ViewSelColor, Const(10474072)),
      I("COLOR_VIEW_%S", &TDesignObj::ViewColor, Const(11644033)),
      I("COLOR_VIEWGRID_%S", &TDesignObj::ViewGColor, Const(12632256)),
      I("COLOR_LTIT%S_START", &TDesignObj::StartVTitleColor,
        [](const TDesignObj& d, bool, bool) { return d.StartTabColor; }),
      I("COLOR_LTIT%S_END", &TDesignObj::EndVTitleColor, [](const TDesignObj& d, bool, bool) { return d.EndTabColor; }),
      I("COLOR_LTITFont%S", &TDesignObj::VTitleFontColor,
        [](const TDesignObj&, bool, bool preset) { return preset ? 0 : 16777215; }),
      N("NAME_LTITFONT_%S", &TDesignObj::VTitleFontName),
      // The two title-font keys hold their values crossed: the "BOLD" key carries the size.
      I("BOLD_LTITFONT_%S", &TDesignObj::VTitleFontSIZE, Const(8)),
      I("SIZE_LTITFONT_%S", &TDesignObj::VTitleFontBold, Const(1)),
      I("COLOR_TABINACTIV%S_START", &TDesignObj::StartTabInactivColor,
        [](const TDesignObj& d, bool, bool) { return DarkenColor(d.StartTabColor, 5); }),
      I("COLOR_TABINACTIV%S_END", &TDesignObj::EndTabInactivColor,
        [](const TDesignObj& d, bool, bool) { return DarkenColor(d.EndTabColor, 5); }),
      I("BFColor%S_START", &TDesignObj::BFColor, Framework("clPaper")),
      I("BFFColor%S_START", &TDesignObj::BFFColor, Const(15790320)),
      I("BDColor%S_START", &TDesignObj::BDColor, Framework("cl1")),
      I("BDFColor%S_START", &TDesignObj::BDFColor, Const(15790320)),
      I("SubunitFColor%S_START", &TDesignObj::SubunitFColor, Const(0)),
      I("UserFColor%S_START", &TDesignObj::UserFColor, Const(0)),
      I("COLOR_TABINACTIV_%S", &TDesignObj::TabInactivFontColor,
        [](const TDesignObj& d, bool, bool) { return ShadeForContrast(d.EndTabInactivColor, 20, 2); }),
      I("COLOR_%S_START", &TDesignObj::StartBkColor, ListOr(12040119, 12566463)),
      I("COLOR_%S_END", &TDesignObj::EndBkColor, ListOr(12040119, 12566463)),
  };
  return keys;
}

// The order in which an own scheme is written (after the design type).
const char* const kWriteOrder[] = {
    "COLOR_FLFont%S", "COLOR_FLSELFont%S", "COLOR_MODULFont%S", "COLOR_ModulSELFont%S", "BOLD_FLFONT_%S",
    "BOLD_MODULFONT_%S", "NAME_FLFONT_%S", "NAME_ModulFONT_%S", "SIZE_FLFONT_%S", "SIZE_ModulFONT_%S",
    "NAME_MENUFONT_%S", "BOLD_MENUFONT_%S", "SIZE_MENUFONT_%S", "COLOR_MENUFONT_%S", "NAME_TAB_%S", "BOLD_TAB_%S",
    "SIZE_TAB_%S", "COLOR_TAB_%S", "COLOR_TABINACTIV_%S", "COLOR_MODULE_%S", "COLOR_ACTIVI_%S", "COLOR_TABASORT_%S",
    "TipBulinaF_%S", "TipBulinaD_%S", "COLOR_%S_START", "COLOR_%S_END", "COLOR_TAB%S_START", "COLOR_TAB%S_END",
    "COLOR_TABINACTIV%S_START", "COLOR_TABINACTIV%S_END", "COLOR_MENUSELFONT_%S", "COLOR_SUBMENU_%S",
    "COLOR_SUBMENUSEL_%S", "COLOR_SUBMENUFONT_%S", "COLOR_SUBMENUSELFONT_%S", "COLOR_VIEWSEL_%S", "COLOR_VIEW_%S",
    "COLOR_VIEWGRID_%S", "COLOR_LTIT%S_START", "COLOR_LTIT%S_END", "COLOR_LTITFont%S", "NAME_LTITFONT_%S",
    "BOLD_LTITFONT_%S", "SIZE_LTITFONT_%S", "BFColor%S_START", "BFFColor%S_START", "BDColor%S_START",
    "BDFColor%S_START", "SubunitFColor%S_START", "UserFColor%S_START", "COLOR_BARA_%S", "COLOR_BUTBARA_%S",
    "COLOR_BARAFONT_%S", "BOLD_BARA_%S", "SIZE_BARA_%S", "NAME_BARA_%S"};

std::string KeyOf(const char* pattern, const std::string& s) {
  std::string k = pattern;
  std::size_t p = k.find("%S");
  if (p != std::string::npos) k.replace(p, 2, s);
  return k;
}

std::string FontName(const std::string& stored) { return pf::rtl::utf8::left(ApplyFontPolicy(stored), 100); }

std::string ModuleLetter() {
  switch (g_ModuleKind) {
    case 0: return "s";
    case 2: return "x";
    case 3: return "y";
    case 4: return "z";
    case 5: return "w";
    case 6: return "q";
    default: return "";
  }
}

std::string BackgroundSuffix() {
  switch (g_ModuleKind) {
    case 0: return "SERV";
    case 5: return "RAC";
    case 6: return "SAuto";
    default: return "";
  }
}

bool IsDesignNew(const std::string& name) { return pf::rtl::upperCase(name) == "DESIGNNEW.INI"; }

void ReadKey(TDesignObj& d, const KalvIni& ini, const std::string& section, const DesignKey& k, const std::string& s,
             bool liste, bool preset) {
  std::string key = KeyOf(k.pattern, s);
  if (k.type == DK::Name)
    d.*k.name = FontName(ini.ReadString(section, key, "Segoe UI"));
  else
    d.*k.num = ini.ReadInteger(section, key, k.def(d, liste, preset));
}

}  // namespace

void SetDesignNotice(DesignNoticeFn fn) { g_DesignNotice = std::move(fn); }

TDesignObj::TDesignObj() {
  DesignPath = pf::os::programDir();
  SetDark();
  fModul = "?";
}

TDesignObj::~TDesignObj() = default;

std::string TDesignObj::Modul() {
  if (fModul == "?") fModul = ModuleLetter();
  return fModul;
}

namespace {
void SchemeFonts(TDesignObj& d) {
  d.MainMenuFontName = d.TabFontNAME = d.BaraMenuFontName = d.VTitleFontName = d.FirmaLunaFontName = d.ModulFontName =
      "Segoe UI";
  d.MainMenuFontBold = 0;
  d.TabFontBOLD = d.BaraMenuFontBold = d.VTitleFontBold = d.FirmaLunaFontBold = d.ModulFontBold = 1;
  d.MainMenuFontSIZE = d.TabFontSIZE = d.BaraMenuFontSIZE = d.VTitleFontSIZE = d.FirmaLunaFontSIZE = d.ModulFontSIZE = 8;
}
}  // namespace

void TDesignObj::SetDark() {
  SchemeFonts(*this);
  TipTitleBAR = 0;
  BFColor = 7500402, BFFColor = 15790320, BDColor = 5000268, BDFColor = 15790320;
  MainMenuFontColor = 9737364, MainMenuSelFontColor = 15707648;
  SubMenuColor = 13619151, SubMenuSelColor = 15724527, SubMenuFontColor = 0, SubMenuSelFontColor = 0;
  FirmaLunaFontColor = 9737364, FirmaLunaSelFontColor = 15707648;
  ModulFontColor = 9737364, ModulSelFontColor = 15707648;
  BaraColor = 5723991, ButoaneBaraColor = 7105644, BaraMenuFontColor = 0;
  TabFontColor = 15707648, TabInactivFontColor = 6908265;
  ClaimModuleFontColor = 8553090, LUsersFontColor = 8553090;
  InactiveAsort = 1, TipBulinaF = 4, TipBulinaD = 0;
  SubunitFColor = 0, UserFColor = 0;
  StartTabColor = EndTabColor = 4276545;
  StartTabInactivColor = EndTabInactivColor = DarkenColor(4276545, 5);
  ViewSelColor = 10474072, ViewColor = 11644033, ViewGColor = 12632256;
  StartVTitleColor = EndVTitleColor = StartTabColor;
  VTitleFontColor = 16777215;
  StartBkColor = EndBkColor = 6184542;
}

void TDesignObj::SetLight() {
  SchemeFonts(*this);
  TipTitleBAR = 1;
  BFColor = 11974326, BFFColor = 16777215, BDColor = 10263709, BDFColor = 16777215;
  MainMenuFontColor = 0, MainMenuSelFontColor = 13144576;
  SubMenuColor = 4934475, SubMenuSelColor = 1447446, SubMenuFontColor = 12500670, SubMenuSelFontColor = 12500670;
  FirmaLunaFontColor = 0, FirmaLunaSelFontColor = 13144576;
  ModulFontColor = 0, ModulSelFontColor = 13144576;
  BaraColor = 13816530, ButoaneBaraColor = 13224393, BaraMenuFontColor = 7829367;
  TabFontColor = 13144576, TabInactivFontColor = 6710886;
  ClaimModuleFontColor = 8553090, LUsersFontColor = 8553090;
  InactiveAsort = 1, TipBulinaF = 4, TipBulinaD = 0;
  SubunitFColor = 0, UserFColor = 0;
  StartTabColor = EndTabColor = 13421772;
  StartTabInactivColor = EndTabInactivColor = DarkenColor(13421772, 5);
  StartVTitleColor = EndVTitleColor = StartTabColor;
  VTitleFontColor = 0;
  StartBkColor = EndBkColor = 12040119;
}

void TDesignObj::SetCustom(TKalvModuleKind kind, int aTip, bool isDesignState) {
  const bool liste = kind == mListe;
  KalvIni ini;
  if (aTip >= 3 && aTip <= 10) {
    std::string text = kPresetTexts[aTip - 3];
    std::size_t p = text.find("@TIP@");
    if (p != std::string::npos) text.replace(p, 5, std::to_string(aTip));
    ini.SetText(text);
  }
  const std::string sec = "KVZ_DESIGN";
  if (!isDesignState) {
    if (DesignObjs[kind]) ini.WriteInteger(sec, "ABO_Invisible_DATE", DesignObjs[kind]->ABO_Invisible);
    Cfg_UserID = 0;
    Cfg_sUser = ini.ReadString(sec, "Cfg_User", "");
    ABO_Invisible = ini.ReadInteger(sec, "ABO_Invisible_DATE", 0);
    BOriz = ini.ReadInteger(sec, "BOriz_DATE", 0);
    BVert = ini.ReadInteger(sec, "BVert_DATE", 0);
    sBMP = ini.ReadString(sec, "BMP_DATE" + BackgroundSuffix(), "?");
  }
  TipDesign = ini.ReadInteger(sec, "TIPDESIGN_DATE", liste ? 4 : 3);
  TipTitleBAR = ini.ReadInteger(sec, "TITLEBAR_DATE", liste ? 1 : 0);
  for (const DesignKey& k : DesignKeys()) ReadKey(*this, ini, sec, k, "DATE", liste, true);
}

void TDesignObj::ReadDesignValues(TKalvModuleKind kind, const std::string& designName) {
  fModul = "?";
  const bool designNew = IsDesignNew(designName);
  const bool liste = kind == mListe;
  std::string file = designNew ? DesignPath + designName : designName;
  std::string section = designNew ? "KVZ_DESIGN" + Modul() : "KVZ_DESIGN";
  std::string s = designNew && liste ? "LISTE" : "DATE";
  std::string e = designNew ? BackgroundSuffix() : "";
  IniFile = std::make_unique<KalvIni>(file);
  struct Release {
    TDesignObj* d;
    ~Release() { d->IniFile.reset(); }
  } release{this};
  KalvIni& ini = *IniFile;
  Cfg_UserID = 0;
  Cfg_sUser = ini.ReadString(section, "Cfg_User", "");
  ABO_Invisible = ini.ReadInteger(section, "ABO_Invisible_" + s, 0);
  BOriz = ini.ReadInteger(section, "BOriz_" + s, 0);
  BVert = ini.ReadInteger(section, "BVert_" + s, 0);
  sBMP = ini.ReadString(section, "BMP_" + s + e, "?");
  if (designNew) {
    TipDesign = ini.ReadInteger(section, "TIPDESIGN_" + s, -1);
    if (TipDesign == -1) {
      NewEntry = true;
      TipDesign = liste ? 5 : 3;
    }
    TipTitleBAR = ini.ReadInteger(section, "TITLEBAR_" + s, liste ? 1 : 0);
  }
  if (TipDesign == 0)
    SetDark();
  else if (TipDesign == 1)
    SetLight();
  else if (TipDesign >= 3 && TipDesign <= 13)
    SetCustom(kind, TipDesign, false);
  else
    for (const DesignKey& k : DesignKeys()) ReadKey(*this, ini, section, k, s, liste, false);
  EndTabColor = StartTabColor;
  EndTabInactivColor = StartTabInactivColor;
  IniFile.reset();
  ThemeValues();
}

bool TDesignObj::WriteDesignValues(TKalvModuleKind kind, const std::string& designName) {
  if (IsThemeModeActive()) {
    const std::string text = "Designul ferestrei principale se salveaza doar cand tema este Normal.";
    if (g_DesignNotice)
      g_DesignNotice(text, "Design");
    else
      pf::ui::Dialogs::provider().messageBox({text, "Design", pf::ui::mtInformation, pf::ui::mbOK});
    return false;
  }
  const bool designNew = IsDesignNew(designName);
  const bool liste = kind == mListe;
  std::string file = designNew ? DesignPath + designName : designName;
  std::string section = designNew ? "KVZ_DESIGN" + Modul() : "KVZ_DESIGN";
  std::string s = designNew && liste ? "LISTE" : "DATE";
  std::string e = designNew ? BackgroundSuffix() : "";
  // One section per module and design in a file every program of the folder writes: read again and written under the
  // folder's lock, so another program's section saved meanwhile stays.
  const pf::os::FolderLock locked = pf::os::lockFolderOf(file);
  IniFile = std::make_unique<KalvIni>(file);
  struct Release {
    TDesignObj* d;
    ~Release() { d->IniFile.reset(); }
  } release{this};
  KalvIni& ini = *IniFile;
  ini.WriteString(section, "Cfg_User", Cfg_sUser);
  ini.WriteInteger(section, "ABO_Invisible_" + s, ABO_Invisible);
  ini.WriteInteger(section, "BOriz_" + s, BOriz);
  ini.WriteInteger(section, "BVert_" + s, BVert);
  ini.WriteString(section, "BMP_" + s + e, sBMP);
  ini.WriteInteger(section, "TIPDESIGN_" + s, TipDesign);
  if (TipDesign == 2) {
    ini.WriteInteger(section, "TITLEBAR_" + s, TipTitleBAR);
    for (const char* pattern : kWriteOrder)
      for (const DesignKey& k : DesignKeys())
        if (KalvSameText(k.pattern, pattern)) {
          std::string key = KeyOf(k.pattern, s);
          if (k.type == DK::Name)
            ini.WriteString(section, key, this->*k.name);
          else
            ini.WriteInteger(section, key, this->*k.num);
        }
  }
  EndTabColor = StartTabColor;
  EndTabInactivColor = StartTabInactivColor;
  if (!ini.UpdateFile()) throw pf::rtl::EOSError("Cannot write " + file);
  return true;
}

void TDesignObj::SetDesignValues(int aTip, TKalvModuleKind kind, const std::string& aCustomDesign) {
  TipDesign = aTip;
  if (aTip == 0)
    SetDark();
  else if (aTip == 1)
    SetLight();
  else if (aTip == 2)
    ReadDesignValues(kind, aCustomDesign.empty() ? std::string("DesignNew.ini") : aCustomDesign);
  else if (aTip >= 3 && aTip <= 13)
    SetCustom(kind, aTip, false);
  if (aTip != 2) ThemeValues();
}

void TDesignObj::ThemeValues() {
  if (!IsThemeModeActive()) return;
  for (TColor* c : {&MarginColor, &ViewSelColor, &ViewColor, &ViewGColor, &BaraColor, &ButoaneBaraColor, &SubMenuColor,
                    &SubMenuSelColor, &StartBkColor, &EndBkColor, &StartVTitleColor, &EndVTitleColor, &StartTabColor,
                    &EndTabColor, &StartTabInactivColor, &EndTabInactivColor, &BFColor, &BDColor})
    *c = TransformThemeColor(*c, 0);
  auto fix = [](TColor& text, TColor back, double ratio) { text = EnsureContrast(text, back, ratio); };
  fix(ClaimModuleFontColor, StartBkColor, 0);
  fix(LUsersFontColor, StartBkColor, 0);
  fix(UserFColor, StartBkColor, 0);
  fix(SubunitFColor, EndBkColor, 0);
  fix(MainMenuFontColor, StartTabColor, 0);
  fix(MainMenuSelFontColor, StartTabColor, 0);
  fix(FirmaLunaFontColor, StartTabInactivColor, 7.0);
  fix(FirmaLunaSelFontColor, StartTabInactivColor, 7.0);
  fix(TabFontColor, StartTabColor, 0);
  fix(TabInactivFontColor, StartTabInactivColor, 0);
  fix(BaraMenuFontColor, ButoaneBaraColor, 0);
  fix(SubMenuFontColor, SubMenuColor, 0);
  fix(SubMenuSelFontColor, SubMenuSelColor, 0);
  fix(BFFColor, BFColor, 0);
  fix(BDFColor, BDColor, 0);
  fix(VTitleFontColor, StartVTitleColor, 0);
}

std::string BackgroundFolder() { return pf::rtl::resolveCase(pf::os::programDir() + "Fundal") + "/"; }

void InitNewDesign(TKalvImageSource& store, int mainWindowKind) {
  if (mainWindowKind >= 0 && mainWindowKind < KalvModuleKindCount && DesignObjs[std::size_t(mainWindowKind)])
    DesignObjs[std::size_t(mainWindowKind)]->ReadDesignValues(mDate, "DesignNew.ini");
  if (DesignObjs[mDate]) DesignObjs[mDate]->ReadDesignValues(mDate, "DesignNew.ini");
  if (DesignObjs[mListe]) DesignObjs[mListe]->ReadDesignValues(mListe, "DesignNew.ini");
  LoadFormsPalette();
  if (DesignObjs[mDate] && DesignObjs[mDate]->sBMP != "?")
    store.FacesImg()->ChangeFaceBmp(faceMain, pf::rtl::resolveCase(BackgroundFolder() + DesignObjs[mDate]->sBMP));
  if (DesignObjs[mListe] && DesignObjs[mListe]->sBMP != "?")
    store.FacesImg()->ChangeFaceBmp(faceListe, pf::rtl::resolveCase(BackgroundFolder() + DesignObjs[mListe]->sBMP));
}

void DesignExecute(TKalvImageSource& store, pf::ui::Control* sender, TKalvFacesKindType btnKind,
                   const PictureChooserFn& chooseFile, const LookErrorFn& showError, std::string& sBMP) {
  auto doubled = [](std::string s) { return pf::rtl::stringReplace(s, "\\", "\\\\", pf::rtl::rfReplaceAll); };
  auto error = [&](const std::string& item, const std::string& arg) {
    std::string text = pf::rtl::format(item, doubled(arg));
    if (showError)
      showError(text);
    else
      pf::ui::messageDlg(pf::rtl::stringReplace(text, "#", "\n"), pf::ui::mtError, pf::ui::mbCancel);
  };
  // Written as "FUNDAL"; an existing folder of that name in any case is the same folder.
  std::string folder = pf::rtl::resolveCase(pf::os::programDir() + "FUNDAL");
  if (!KalvDirectoryExists(folder)) {
    sBMP = "?";
    if (!pf::rtl::forceDirectories(folder)) {
      error(MLCtrl32 ? MLCtrl32->mlNuPotCreaDirectorulS.Text() : "Nu pot crea directorul # %s", folder);
      return;
    }
    KalvIni def(folder + "/Default.bmp");
    def.WriteString("KVZ", "BMP", "Forteaza BMP implicit");
    def.UpdateFile();
  }
  std::string fileName = sBMP != "?" ? sBMP : "*.bmp";
  bool chosen;
  if (chooseFile) {
    chosen = chooseFile(folder, fileName);
  } else {
    pf::ui::OpenDialog dlg(nullptr);
    dlg.setFilter("Imagini (*.bmp)|*.bmp|Toate fisierele (*.*)|*.*");
    dlg.setInitialDir(folder);
    dlg.setFileName(fileName);
    chosen = dlg.execute();
    if (chosen) fileName = dlg.fileName();
  }
  if (!chosen) return;
  std::string f = pf::rtl::upperCase(fileName);
  try {
    // Only the default picture's own file resets the face; a name that merely contains it is a picture.
    if (pf::rtl::upperCase(pf::rtl::extractFileName(f)) == "DEFAULT.BMP") f = "?";
    store.FacesImg()->ChangeFaceBmp(btnKind, f == "?" ? f : fileName);
    if (sender) {
      if (auto* w = dynamic_cast<pf::ui::WinControl*>(sender)) pf::ui::postMessage(w, pf::ui::WM_ERASEBKGND);
      sender->invalidate();
    }
    if (f != "?") {
      sBMP = pf::rtl::extractFileName(f);
      std::string target = folder + "/" + sBMP;
      std::error_code ec;
      bool inFolder = std::filesystem::equivalent(std::filesystem::path(fileName).parent_path(), folder, ec);
      if (!inFolder) {
        pf::ui::Picture pic;
        if (!pic.loadFromFile(fileName) || !pic.bitmap().saveToFile(target)) throw pf::rtl::EOSError("save");
      }
    } else {
      sBMP = "?";
    }
  } catch (...) {
    sBMP = "?";
    error(Ml ? Ml->mlNuPotIncarcaSFormatNecunoscut.Text() : "Nu pot incarca # %s #Format necunoscut", f);
  }
}

// =====================================================================================================================
// Unit start and end

void ThemeUnitStart() {
  InitTheme();
  SetDarkExplorerTheme(0);  // the native parts follow the mode read at start
}

void ThemeUnitEnd() { ClearProtectedColors(); }

void ColorNamesUnitStart() {
  g_SuppressColorPick = true;
  RegisterFrameworkColorNames();
}

void ColorNamesUnitEnd() { UnregisterFrameworkColorNames(); }

void LookUnitStart() {
  for (std::size_t k = 0; k < DesignObjs.size(); ++k)
    if (!DesignObjs[k]) DesignObjs[k] = new TDesignObj();
  if (!ImageSource) ImageSource = new TKalvImageSource();
  g_GradientLook = true;
  if (g_GradientLook) {
    g_HintColor = 0xE6E2D9;
  } else {
    ClassicFrameworkColors();
    g_HintColor = 0x00FFFF;
  }
  if (pf::ui::Application::exists()) pf::ui::Application::instance().setHintColor(g_HintColor);
}

void LookUnitEnd() {
  FreeCornerDib();
  for (TDesignObj*& d : DesignObjs) {
    delete d;
    d = nullptr;
  }
  delete ImageSource;
  ImageSource = nullptr;
  ReleasePictureNameTables();
  ReleaseCornerMasks();
  ReleaseTokenTable();
}

void RegisterLookUnits() {
  pf::rtl::Startup::add(300, "theme.mode", ThemeUnitStart, ThemeUnitEnd);
  pf::rtl::Startup::add(310, "theme.colornames", ColorNamesUnitStart, ColorNamesUnitEnd);
  pf::rtl::Startup::add(320, "theme.look", LookUnitStart, LookUnitEnd);
}

namespace {
[[maybe_unused]] const bool lookUnitsRegistered = (RegisterLookUnits(), true);
}  // namespace

// =====================================================================================================================
// Window hooks

namespace {

bool InheritsFromName(const pf::rtl::Component* c, std::string_view name) {
  return c && (c->inheritsFrom(name) || KalvSameText(c->className(), std::string(name)));
}

const pf::ui::Panel* AsPanel(const pf::ui::Control* c) { return pf::ui::asPanel(c); }
bool IsPanel(const pf::ui::Control* c) { return pf::ui::isPanel(c); }
bool Lowered(const pf::ui::Control* c) { return AsPanel(c) && AsPanel(c)->bevelOuter() == pf::ui::bvLowered; }

std::string PropText(const pf::rtl::Persistent& o, std::string_view name, const std::string& def) {
  try {
    return pf::rtl::getPropText(o, name);
  } catch (...) {
    return def;
  }
}

int PropInt(const pf::rtl::Persistent& o, std::string_view name, int def) {
  try {
    return pf::rtl::getPropValue(o, name).asInteger();
  } catch (...) {
    return def;
  }
}

}  // namespace

TModernCornerHook::TModernCornerHook(pf::ui::WinControl* c) : pf::rtl::Component(c), FCtrl(c) {}

TModernCornerHook* TModernCornerHook::CreateFor(pf::ui::WinControl* c, int aRadius, bool aAlNoneOnly,
                                                TModernCorners aCorners, bool aFrame) {
  auto* h = new TModernCornerHook(c);
  h->FRadius = aRadius;
  h->FAlNoneOnly = aAlNoneOnly;
  h->FCorners = aCorners;
  h->FFrame = aFrame;
  h->wndHook_ = c->addWndProcHook([h](pf::ui::Message& m, const pf::ui::WndProcNext& next) {
    using namespace pf::ui;
    if (m.msg == KVZ_STYLEPOPUP) {
      // The calendar, styled once more now that it stands on the screen.
      if (h->CanPatch()) {
        try {
          h->StyleDatePopup();
        } catch (...) {
        }
      }
      m.result = 0;
      return;
    }
    if ((m.msg == WM_PAINT || m.msg == WM_NCPAINT) && h->CanPatch()) {
      // The control's own painting, apart from the patch that follows it.
      std::int64_t stamp = PerfStamp();
      next(m);
      PerfStopClass(m.msg == WM_PAINT ? "ctl.paint." : "ctl.ncpaint.", h->FCtrl, stamp);
      return;
    }
    if (m.msg == CM_MOUSEENTER) h->FHot = true;
    if (m.msg == CM_MOUSELEAVE) h->FHot = false;
    next(m);
    switch (m.msg) {
      case CN_NOTIFY:
        if (auto* picker = dynamic_cast<pf::ui::DateTimePicker*>(h->FCtrl);
            picker && static_cast<int>(m.wParam) == DTN_DROPDOWN && h->CanPatch()) {
          try {
            h->StyleDatePopup();
          } catch (...) {
          }
          postMessage(picker, KVZ_STYLEPOPUP, 0, 0);
        }
        break;
      case CN_COMMAND:
        if (auto* combo = dynamic_cast<pf::ui::ComboBox*>(h->FCtrl); combo && h->CanPatch()) {
          const int code = static_cast<int>((static_cast<std::uintptr_t>(m.wParam) >> 16) & 0xFFFF);
          if (code == CBN_DROPDOWN) {
            try {
              h->StyleComboPopup();
            } catch (...) {
            }
          }
          // The chevron turns with the list.
          if (code == CBN_DROPDOWN || code == CBN_CLOSEUP) combo->invalidate();
        }
        break;
      case WM_SETFOCUS:
      case WM_KILLFOCUS:
      case CM_ENABLEDCHANGED:
      case CM_MOUSEENTER:
      case CM_MOUSELEAVE:
      case CM_ENTER:
      case CM_EXIT:
        // The frame follows focus, hover and the enabled state at once.
        if (h->FFrame && !IsPanel(h->FCtrl) && h->FCorners == mcAll && h->CanPatch()) h->FCtrl->invalidate();
        break;
      default: break;
    }
  });
  h->paintHook_ = c->addPaintHook([h](pf::ui::Canvas& canvas, pf::ui::PaintStage stage, const Rect& update) {
    if (!h->CanPatch()) return;
    const bool client = stage == pf::ui::PaintStage::Client;
    std::int64_t stamp = PerfStamp();
    try {
      h->Patch(canvas, client, update);
    } catch (...) {
      h->FFailed = true;
    }
    PerfStopClass(client ? "ctl.patch." : "ctl.ncpatch.", h->FCtrl, stamp);
  });
  return h;
}

TModernCornerHook::~TModernCornerHook() {
  // While the control itself goes, its hooks go with it; otherwise they are taken out here.
  if (FCtrl && !FCtrl->hasState(pf::rtl::csDestroying)) {
    FCtrl->removeWndProcHook(wndHook_);
    FCtrl->removePaintHook(paintHook_);
  }
}

void TModernCornerHook::StyleDatePopup() {
  auto* picker = dynamic_cast<pf::ui::DateTimePicker*>(FCtrl);
  // Only while the calendar's window is there to be styled.
  if (!picker || !picker->droppedDown()) return;
  const TColor back = ColorToRGB(picker->color());
  picker->setDropDownFrame(BlendColor(back, GetTextColorFor(back), 34), std::max(2, ResolveRadiusToken(FRadius)));
}

void TModernCornerHook::StyleComboPopup() {
  auto* combo = dynamic_cast<pf::ui::ComboBox*>(FCtrl);
  if (!combo) return;
  // Rounded corners and a border of the field's text mixed into its colour.
  combo->setDropDownFrame(BlendColor(combo->color(), combo->font().color(), 34), std::max(2, ResolveRadiusToken(FRadius)));
}

bool TModernCornerHook::CanPatch() const {
  return !FFailed && FCtrl && !FCtrl->hasState(pf::rtl::csDestroying) && IsModernLook();
}

int TModernCornerHook::FrameMix() const {
  if (IsPanel(FCtrl)) return Lowered(FCtrl) ? FRAME_PANEL_LOWERED : FRAME_PANEL;
  if (!FCtrl->enabled()) return FRAME_DISABLED;
  if (FCtrl->containsFocus()) return FRAME_FOCUS;
  if (FHot) return FRAME_HOVER;
  return FRAME_NEUTRAL;
}

TColor TModernCornerHook::FrameColor() const { return BlendColor(FCtrl->color(), FCtrl->font().color(), FrameMix()); }

TCornerFrame TModernCornerHook::BuildFrame(bool client, int ox, int oy, const Rect& update) const {
  TCornerFrame f{};
  if (!FFrame || FCorners != mcAll) return f;
  const TColor back = FCtrl->color(), text = FCtrl->font().color();
  int width = 0;
  const bool panel = IsPanel(FCtrl);
  if (panel) {
    if (ox == 0 && oy == 0) {
      if (!client) return f;
      const pf::ui::Panel* p = AsPanel(FCtrl);
      int bevel = p ? p->bevelWidth() : PropInt(*FCtrl, "BevelWidth", 1);
      if (p ? p->bevelOuter() != pf::ui::bvNone : PropText(*FCtrl, "BevelOuter", "bvRaised") != "bvNone") width = bevel;
      if (p ? p->bevelInner() != pf::ui::bvNone : PropText(*FCtrl, "BevelInner", "bvNone") != "bvNone")
        width += (p ? p->borderWidth() : PropInt(*FCtrl, "BorderWidth", 0)) + bevel;
      f.ClipRgn.rects.push_back(update);
    } else {
      if (client) return f;
      width = std::min(ox, oy);
    }
    f.DrawLines = true;
  } else if (ox == 0 && oy == 0) {
    // A field without a border of its own (a borderless memo, a combo whose button covers its native frame):
    // the frame is drawn on the edge of its client area, last, over whatever the control painted there.
    if (!client) return f;
    width = 1;
    f.ClipRgn.rects.push_back(update);
    f.DrawLines = true;
  } else {
    width = std::min(ox, oy);
    f.DrawLines = !client;
  }
  if (width <= 0) return TCornerFrame{};
  f.On = true;
  f.Width = width;
  f.FillColor = back;
  f.FrameColor = f.FrameColor2 = FrameColor();
  if (IsThemeTokenOn()) {
    f.TwoTone = true;
    if (panel) {
      f.FrameColor = BlendColor(back, clWhite, 62);
      f.FrameColor2 = BlendColor(back, clBlack, 16);
    } else {
      f.FrameColor2 = BlendColor(back, text, FrameMix() / 3);
      f.InnerShade = true;
    }
  }
  return f;
}

void TModernCornerHook::Patch(pf::ui::Canvas& canvas, bool client, const Rect& update) {
  const int w = FCtrl->width(), h = FCtrl->height();
  const bool aligned = FCtrl->align() != pf::ui::alNone;
  const int base = ResolveRadiusToken(FRadius);
  int r = base;
  if (FAlNoneOnly && aligned) {
    r = 0;
  } else if (IsThemeTokenOn()) {
    r = 2 * base;
    while (r > base && (w < 4 * r || h < 2 * r + 4)) --r;
  }
  const Rect nc = FCtrl->ncMargins();
  const int ox = nc.left, oy = nc.top, cw = FCtrl->clientWidth(), ch = FCtrl->clientHeight();
  // The update area in window coordinates.
  const Rect upd = client ? update.offset(ox, oy) : Rect(0, 0, w, h);
  TCornerFrame frame = BuildFrame(client, ox, oy, upd);
  if (frame.On && !frame.ClipRgn.empty()) frame.ClipRgn.rects[0] = upd;
  if (aligned && FAlNoneOnly && !frame.On) return;
  auto* combo = dynamic_cast<pf::ui::ComboBox*>(FCtrl);
  auto* picker = dynamic_cast<pf::ui::DateTimePicker*>(FCtrl);
  if (!frame.On && !(client && (combo || picker))) {
    if (r < 2 || w < 4 * r || h < 2 * r + 4) return;
    if (client) {
      const Rect tiles[4] = {Rect(0, 0, r, r), Rect(w - r, 0, w, r), Rect(0, h - r, r, h), Rect(w - r, h - r, w, h)};
      bool meets = false;
      for (int i = 0; i < 4; ++i)
        if ((FCorners & (1u << i)) && tiles[i].intersects(upd)) meets = true;
      if (!meets) return;
    } else if (ox == 0 && oy == 0 && cw == w && ch == h) {
      return;
    }
  }
  canvas.setOrigin(0, 0);
  const Rect clientArea = Rect::fromBounds(ox, oy, cw, ch);
  if (client && combo) {
    if (FBadge && combo->style() == pf::ui::csSimple)
      PatchBadgeCombo(canvas, upd, ox, oy);
    else
      PatchCombo(canvas, upd, ox, oy);
  }
  if (client && picker) PatchDatePicker(canvas, upd, ox, oy);
  TCornerPixelFilter filter = [&](int x, int y) {
    bool inside = clientArea.contains({x, y});
    return client ? inside && upd.contains({x, y}) : !inside;
  };
  PaintRoundedCorners(canvas, w, h, r, GetParentBackColor(FCtrl), FCorners, filter, &frame);
}

void TModernCornerHook::PatchCombo(pf::ui::Canvas& canvas, const Rect& update, int ox, int oy) {
  auto* combo = dynamic_cast<pf::ui::ComboBox*>(FCtrl);
  if (!combo) return;
  const Rect button = combo->buttonRect().offset(ox, oy);
  if (button.width() < 6 || button.height() < 6) return;
  const Rect clientArea = Rect::fromBounds(ox, oy, FCtrl->clientWidth(), FCtrl->clientHeight());
  const bool list = combo->style() == pf::ui::csDropDownList;
  const bool whole = list && update.intersects(clientArea);
  if (!whole && !update.intersects(button)) return;
  const TColor back = ColorToRGB(FCtrl->color()), text = ColorToRGB(FCtrl->font().color());
  const bool enabled = FCtrl->enabled();
  canvas.intersectClipRect(update);
  if (whole) {
    canvas.brush().setStyle(pf::ui::bsSolid);
    canvas.brush().setColor(back);
    canvas.fillRect(clientArea);
    canvas.brush().setColor(FrameColor());
    canvas.frameRect(clientArea);
    canvas.font().assign(FCtrl->font());
    canvas.font().setColor(enabled ? text : BlendColor(back, text, 45));
    canvas.brush().setStyle(pf::ui::bsClear);
    Rect item = combo->editRect().offset(ox + 2, oy);
    canvas.drawText(pf::rtl::utf8::left(FCtrl->text(), 255), item,
                    pf::ui::DT_SINGLELINE | pf::ui::DT_VCENTER | pf::ui::DT_NOPREFIX | pf::ui::DT_END_ELLIPSIS);
    canvas.brush().setStyle(pf::ui::bsSolid);
  }
  // The drop-down button, drawn four times larger and reduced: a flat face with a smooth chevron.
  const bool dropped = combo->droppedDown();
  TMdSurface s(button.width(), button.height(),
               enabled && (FHot || dropped) ? BlendColor(back, text, 9) : back);
  const int cx = 2 * button.width(), cy = 2 * button.height();
  const int d = dropped ? -1 : 1;
  s.Canvas().polyline({{cx - 16, cy - 6 * d}, {cx, cy + 6 * d}, {cx + 16, cy - 6 * d}},
                      BlendColor(back, text, enabled ? 70 : 30), 6);
  CommitSurface(s, canvas, button.left, button.top);
}

void TModernCornerHook::PatchDatePicker(pf::ui::Canvas& canvas, const Rect& update, int ox, int oy) {
  auto* picker = dynamic_cast<pf::ui::DateTimePicker*>(FCtrl);
  if (!picker) return;
  const int cw = FCtrl->clientWidth(), ch = FCtrl->clientHeight();
  const Rect clientArea = Rect::fromBounds(ox, oy, cw, ch);
  if (cw < 12 || ch < 8 || !update.intersects(clientArea)) return;
  // The field's own face as the control painted it, so the button sits on what the user sees.
  TColor back = ColorToRGB(FCtrl->color());
  try {
    const TColor read = canvas.pixel(ox + cw / 2, oy + 2);
    if (read >= 0 && read < 0x1000000) back = read;
  } catch (...) {
  }
  const TColor text = GetTextColorFor(back);
  const bool enabled = FCtrl->enabled();
  canvas.intersectClipRect(update);
  const Rect button = picker->buttonRect().offset(ox, oy);
  if (button.width() > 7 && button.height() > 7 && button.intersects(update)) {
    const TColor face = enabled && (FHot || picker->buttonPressed()) ? BlendColor(back, text, 9) : back;
    canvas.brush().setStyle(pf::ui::bsSolid);
    canvas.brush().setColor(face);
    canvas.fillRect(button);
    DrawChevron(canvas, button, BlendColor(back, text, enabled ? 70 : 30), face, 0, 1.5);
  }
  if (ox == 0 && oy == 0) {
    canvas.brush().setStyle(pf::ui::bsSolid);
    canvas.brush().setColor(FrameColor());
    canvas.frameRect(clientArea);
  }
}

void TModernCornerHook::PatchBadgeCombo(pf::ui::Canvas& canvas, const Rect& update, int ox, int oy) {
  const Rect clientArea = Rect::fromBounds(ox, oy, FCtrl->clientWidth(), FCtrl->clientHeight());
  if (clientArea.width() <= 7 || clientArea.height() <= 7 || !update.intersects(clientArea)) return;
  const TColor back = ColorToRGB(FCtrl->color()), text = ColorToRGB(FCtrl->font().color());
  canvas.intersectClipRect(update);
  canvas.brush().setStyle(pf::ui::bsSolid);
  canvas.brush().setColor(back);
  canvas.fillRect(clientArea);
  if (ox == 0 && oy == 0) {
    canvas.brush().setColor(FrameColor());
    canvas.frameRect(clientArea);
  }
  canvas.font().assign(FCtrl->font());
  canvas.font().setColor(FCtrl->enabled() ? text : BlendColor(back, text, 45));
  canvas.brush().setStyle(pf::ui::bsClear);
  Rect r = clientArea;
  canvas.drawText(pf::rtl::trim(pf::rtl::utf8::left(FCtrl->text(), 255)), r,
                  pf::ui::DT_CENTER | pf::ui::DT_VCENTER | pf::ui::DT_SINGLELINE | pf::ui::DT_NOPREFIX);
  canvas.brush().setStyle(pf::ui::bsSolid);
}

TModernCornerHook* AttachModernCorners(pf::rtl::Component* c, int aRadius, bool aAlNoneOnly, TModernCorners aCorners,
                                       bool aFrame) {
  auto* ctl = dynamic_cast<pf::ui::WinControl*>(c);
  if (!ctl) return nullptr;
  for (pf::rtl::Component* k : ctl->componentList())
    if (auto* h = dynamic_cast<TModernCornerHook*>(k)) {
      h->FRadius = aRadius;
      h->FAlNoneOnly = aAlNoneOnly;
      h->FCorners = aCorners;
      h->FFrame = aFrame;
      return h;
    }
  return TModernCornerHook::CreateFor(ctl, aRadius, aAlNoneOnly, aCorners, aFrame);
}

void AttachComboCorners(pf::ui::WinControl* combo) {
  if (!combo) return;
  if (TModernCornerHook* h = AttachModernCorners(combo, -1, false, mcAll, true)) h->FBadge = true;
  combo->invalidate();
}

// ---- splitters

TModernSplitterHook::TModernSplitterHook(pf::ui::Control* c) : pf::rtl::Component(c), FCtl(c) {}

TModernSplitterHook* TModernSplitterHook::CreateFor(pf::ui::Control* splitter) {
  auto* h = new TModernSplitterHook(splitter);
  h->wndHook_ = splitter->addWndProcHook([h](pf::ui::Message& m, const pf::ui::WndProcNext& next) {
    using namespace pf::ui;
    if (m.msg == WM_PAINT && m.wParam != 0 && IsModernLook()) {
      h->PaintSplitter(*reinterpret_cast<Canvas*>(m.wParam));
      m.result = 0;
      return;
    }
    if (m.msg == CM_MOUSEENTER || m.msg == CM_MOUSELEAVE) {
      h->FHot = m.msg == CM_MOUSEENTER;
      h->FCtl->invalidate();
    }
    next(m);
  });
  return h;
}

TModernSplitterHook::~TModernSplitterHook() {
  if (FCtl && !FCtl->hasState(pf::rtl::csDestroying)) FCtl->removeWndProcHook(wndHook_);
}

void TModernSplitterHook::PaintSplitter(pf::ui::Canvas& canvas) {
  const int w = FCtl->width(), h = FCtl->height();
  const TColor b = ColorToRGB(FBack == clNone ? GetParentBackColor(FCtl) : FBack);
  canvas.brush().setColor(b);
  canvas.fillRect(Rect(0, 0, w, h));
  const TColor g = BlendColor(b, GetTextColorFor(b), FHot ? 44 : 16);
  const int t = FHot ? 2 : 1;
  const pf::ui::Align a = FCtl->align();
  const bool vertical = a == pf::ui::alLeft || a == pf::ui::alRight || (a == pf::ui::alNone && w < h);
  canvas.brush().setColor(g);
  if (vertical)
    canvas.fillRect(Rect((w - t) / 2, 0, (w - t) / 2 + t, h));
  else
    canvas.fillRect(Rect(0, (h - t) / 2, w, (h - t) / 2 + t));
}

void SetSplitterBackColor(pf::ui::Control* splitter, TColor color) {
  if (!splitter) return;
  TModernSplitterHook* hook = nullptr;
  for (pf::rtl::Component* k : splitter->componentList())
    if (auto* h = dynamic_cast<TModernSplitterHook*>(k)) hook = h;
  if (!hook) hook = TModernSplitterHook::CreateFor(splitter);
  hook->FBack = color;
  splitter->invalidate();
}

namespace {
template <class H>
bool OwnsHook(const pf::rtl::Component* c) {
  for (pf::rtl::Component* k : c->componentList())
    if (dynamic_cast<H*>(k)) return true;
  return false;
}
}  // namespace

void AttachModernHooks(pf::rtl::Component* owner) {
  if (!owner) return;
  for (pf::rtl::Component* c : std::vector<pf::rtl::Component*>(owner->componentList())) {
    if (dynamic_cast<pf::ui::Splitter*>(c) || InheritsFromName(c, "TSplitter")) {
      if (auto* s = dynamic_cast<pf::ui::Control*>(c); s && !OwnsHook<TModernSplitterHook>(s))
        TModernSplitterHook::CreateFor(s);
    } else if (InheritsFromName(c, "TDateTimePicker")) {
      AttachModernCorners(c, -1, false, mcAll, true);
    } else if (InheritsFromName(c, "TFrame")) {
      AttachModernHooks(c);
    }
  }
}

// ---- window frame attributes

int g_IsWin11Look = -1;

namespace {
int g_SystemMajor = 0, g_SystemBuild = 0;
}

void SetDwmRoundCorners(std::intptr_t, TColor, bool) {}
void SetDwmCaptionColor(std::intptr_t, TColor, bool) {}
bool GetDwmFrameBounds(std::intptr_t, Rect&) { return false; }

void SetSystemVersionForLook(int major, int build) {
  g_SystemMajor = major;
  g_SystemBuild = build;
  g_IsWin11Look = -1;
}

bool IsWindows11Look() {
  if (g_IsWin11Look < 0) {
    bool look = g_SystemMajor >= 10 && g_SystemBuild >= 22000 && pf::os::getEnv("KVZ_WIN10") != "1";
    g_IsWin11Look = look ? 1 : 0;
  }
  return g_IsWin11Look == 1;
}

bool DisableDwmNcRendering(std::intptr_t wnd) {
  if (wnd == 0 || IsWindows11Look()) return false;
  // No window manager service to ask: the call fails as it does where the service is missing.
  return false;
}

}  // namespace kvz
