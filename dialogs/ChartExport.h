#pragma once
// The chart export: a chart as a picture file (PNG, JPEG, BMP) or a PDF page, on the clipboard, or attached to a
// new mail of the desktop's mail program, in a framework-styled window.

#include <string>

#include "designer/KalvDBEditForm.h"
#include "dialogs/KalvChartSource.h"
#include "pf/ui/comctrls.h"
#include "pf/ui/extctrls.h"
#include "pf/ui/imaging.h"
#include "pf/ui/stdctrls.h"

enum class TChartExportFormat { Png, Jpeg, Bmp, Pdf };

class TFrmChartExport : public TKalvChartShell {
public:
  explicit TFrmChartExport(pf::rtl::Component* AOwner);
  std::string className() const override { return "TFrmChartExport"; }

  kvz::TKalvTouchButton* BClose = nullptr;
  kvz::TKalvGlassButton *BPreview = nullptr, *BSend = nullptr, *BCopy = nullptr, *BSave = nullptr;
  // The working controls: formats and size on one page, the picture on the other.
  pf::ui::PageControl* PageControl1 = nullptr;
  pf::ui::TabSheet *PageOptions = nullptr, *PageDataOptions = nullptr;
  pf::ui::ListBox* LBFormat = nullptr;
  pf::ui::Edit *EWidth = nullptr, *EHeight = nullptr;
  pf::ui::Panel* PanelPreview = nullptr;
  pf::ui::Image* ImagePreview = nullptr;

  // The chart exported (not owned).
  TKalvChartSource* Chart = nullptr;
  TChartExportFormat Format() const;
  void SetFormat(TChartExportFormat F);
  int PictureWidth() const;
  int PictureHeight() const;
  // The chart drawn at the chosen size.
  void RenderChart(pf::ui::Bitmap& Out) const;
  // Writes the chart in the chosen format; false when it could not be written.
  bool ExportTo(const std::string& FileName) const;

  void KalvDBEditFormShow(pf::rtl::Component* Sender);
  void BPreviewClick(pf::rtl::Component* Sender);
  void BSendClick(pf::rtl::Component* Sender);
  void BCopyClick(pf::rtl::Component* Sender);
  void BSaveClick(pf::rtl::Component* Sender);
  void BCloseClick(pf::rtl::Component* Sender);
};

// The extension of a format, with its dot.
std::string ChartExportExtension(TChartExportFormat F);
