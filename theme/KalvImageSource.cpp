#include "theme/KalvImageSource.h"

#include <algorithm>
#include <cstdio>
#include <typeinfo>
#include <filesystem>
#include <sstream>
#include <unistd.h>

#include "pf/os/env.h"
#include "pf/os/folders.h"
#include "pf/rtl/strings.h"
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

pf::ui::Bitmap* TKalvDlgImageProvider::DlgGetImage(int dlgType) const {
  return dlgType >= 0 && dlgType < kMsgDlgTypeCount ? DlgImageList[std::size_t(dlgType)] : nullptr;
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
  const char* saved = btnKind == faceListe ? "XImageListe" : btnKind == faceMain ? "XImageDate"
                                                           : btnKind == faceService ? "XImageService" : nullptr;
  if (!saved || !Parent) return;
  if (TKalvImage* img = Parent->FindImage(saved)) FacesImageList[std::size_t(btnKind)] = AsBitmap(*img);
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

}  // namespace kvz
