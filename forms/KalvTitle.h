#pragma once
// The title strip along the top of the framework's forms: gradient, flat logo strip or picture background, the
// form caption, and on data-editing forms a 3 x 3 palette of form colours in the left corner.

#include <memory>
#include <string>

#include "pf/ui/control.h"
#include "pf/ui/form.h"
#include "pf/ui/imaging.h"

enum TKalvIconStyle { isNone, isHoriz, isDetail, isMain, isVert };

// The palette: [column 1..3][row 1..3], kept by the look unit (read from DESIGN.INI by LoadFormsPalette).
pf::rtl::Color& FormsPalette(int Col, int Row);
// Edge of one palette cell for a strip of that client height: 8, or (h - 2) div 3 below 26; at least 1.
int PaletteCellSize(int ClientHeight);

class TKalvTitleBar : public pf::ui::GraphicControl {
public:
  explicit TKalvTitleBar(pf::rtl::Component* AOwner);
  ~TKalvTitleBar() override;
  std::string className() const override { return "TKalvTitleBar"; }

  bool Grayed() const { return FGrayed; }
  void SetGrayed(bool Value);
  pf::rtl::Color TitleColor() const { return FTitleColor; }
  void SetTitleColor(pf::rtl::Color c);
  TKalvIconStyle IconStyle() const { return FIconStyle; }
  void SetIconStyle(TKalvIconStyle Value);
  const std::string& Caption() const { return text(); }
  void SetCaption(const std::string& s);
  pf::rtl::Color StartColor() const { return FStartColor; }
  void SetStartColor(pf::rtl::Color c);
  pf::rtl::Color EndColor() const { return FEndColor; }
  void SetEndColor(pf::rtl::Color c);

  void setBounds(int l, int t, int w, int h) override;
  pf::rtl::Color PickColor(int X, int Y) const;
  void SaveColor(int X, int Y, pf::rtl::Color C);
  pf::rtl::Color FlatBackColor() const;
  bool InPaletteCentre(int X, int Y) const;
  pf::rtl::Color FormPaletteColor(int Col, int Row) const;
  virtual void CalcCaptionArea();

  int CaptionLeft() const { return IconSpace; }
  int CaptionWidth() const { return FWidth; }
  // The pixels the caption lacks to be drawn whole in its area (0 when it fits): a form sized by its contents
  // widens by them.
  int CaptionShortfall() const;
  double Scale() const { return Scara; }
  // Times Paint ran (a Grayed change paints at once).
  int PaintCount() const { return FPaintCount; }

  bool AllowGrayed = true;
  std::string FontName;
  int FontSize = 8;
  pf::ui::FontStyles FontStyle = 0;
  pf::rtl::Color GrayedFontColor = 0;
  pf::rtl::Color InactiveStartColor = 0, InactiveEndColor = 0;
  pf::rtl::Color FontColor = 0;
  bool Special = false;
  pf::ui::Form* EditForm = nullptr;

  void mouseDown(pf::ui::MouseButton b, pf::ui::ShiftState s, int x, int y) override;
  void mouseUp(pf::ui::MouseButton b, pf::ui::ShiftState s, int x, int y) override;

protected:
  void paint() override;
  void wndProc(pf::ui::Message& m) override;
  void RebuildStripBitmaps();
  void PaintGradient(pf::ui::Canvas& c, const pf::rtl::Rect& r, bool vertical);
  void PaintPalette(pf::ui::Canvas& c);

private:
  bool FGrayed = false;
  int FWidth = 0;
  int IconSpace = 20;
  TKalvIconStyle FIconStyle = isNone;
  pf::rtl::Color FStartColor = 0xA19767, FEndColor = 0x8A4507, FTitleColor = 0xFFFFFF;
  std::unique_ptr<pf::ui::Bitmap> FTitleBitmapGray, FTitleBitmap;
  double Scara = 1.0;
  int LabelLeft = 0;
  int FPaintCount = 0;
};

// The colour dialog the strip's palette opens (start colour in, chosen colour out); installed by the dialogs.
void SetTitleColorDialog(std::function<pf::rtl::Color(pf::rtl::Color start)> fn);

void RegisterKalvTitle();
// The title strip's palette, loaded in the ordered start (the start-up registers it).
void RegisterFormsPaletteUnit();
