// The picture library by its manifest: every kind resolves, the documented fallbacks hold, the overlay merges, faces can
// be swapped and restored. Leaves a sheet of all pictures in the test output folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "pf/ui/graphics.h"
#include "pf/ui/testing.h"
#include "test_output.h"
#include "theme/KalvImageSource.h"
#include "theme/KalvModernDraw.h"

namespace fs = std::filesystem;
using namespace kvz;

namespace {

// Checks the picture library from its tab-separated manifest up to the providers that turn a
// button, dialog, glife, face or animation kind into a picture. Most tests read one shared
// TKalvImageSource, while those that need a small known set, or that swap faces, build their own
// from a manifest text. Many checks compare pointers, because the point is which stored picture a
// kind shares or falls back to, not just how it looks. The last test draws every picture with its
// name on one sheet for viewing. KindOf reports an unknown name as a failure and goes on with kind
// 0, so the cast never gets a negative value.
TKalvButtonKind KindOf(const std::string& name) {
  int k = ButtonKindFromName(name);
  if (k < 0) ADD_FAILURE() << "no kind " << name;
  return TKalvButtonKind(k < 0 ? 0 : k);
}

// Built on the first call, which comes after main has prepared the application, and kept until the
// program ends. Tests that share it must not change its pictures, as later ones compare pointers
// and the load count.
TKalvImageSource& Store() {
  static TKalvImageSource store;
  return store;
}

}  // namespace

TEST(PictureTables, NamesFollowTheKinds) {
  // The sizes are asserted, not just expected, since the lines below index into these tables.
  ASSERT_EQ(ButtonKindNames().size(), 589u);
  ASSERT_EQ(LibraryPictureNames().size(), 589u);
  EXPECT_EQ(ButtonKindNames()[23], "mkVorbin");
  EXPECT_EQ(LibraryPictureNames()[4], "Add");
  EXPECT_EQ(LibraryPictureNames()[0], "nFirst");
  EXPECT_EQ(LibraryPictureNames()[278], "bZUDA");
  EXPECT_EQ(LibraryPictureNames()[KindOf("mkDocEdit_Orange")], "DocEdit_Orange");
  EXPECT_EQ(StorePictureNames()[107], LibraryPictureNames()[107]);
  EXPECT_EQ(StorePictureNames()[108], "MeniuBlue");
  EXPECT_EQ(StorePictureNames()[111], "?");
  EXPECT_EQ(GlifePictureNames().size(), 28u);
  EXPECT_EQ(FacesPictureNames().size(), 31u);
  EXPECT_EQ(FacesPictureNames()[14], "SiglaKalvorbinImgX");
  // The lookup ignores case and answers with the kind's own spelling; a name it doesn't know
  // becomes mkCustom.
  EXPECT_EQ(TKalvImageSource1::EditDblClick("ok"), "mkOK");
  EXPECT_EQ(TKalvImageSource1::EditDblClick("NoSuchPicture"), "mkCustom");
}

TEST(PictureLibrary, EveryManifestPictureIsReal) {
  TKalvImageSource& s = Store();
  std::istringstream in(BuiltInPictureManifest());
  std::string line;
  int checked = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream ls(line);
    std::string form, name, source;
    std::getline(ls, form, '\t');
    std::getline(ls, name, '\t');
    std::getline(ls, source, '\t');
    // Store entries are in the image source itself. Library and overlay entries are both looked up
    // in the picture source, because the overlay is merged into it.
    TKalvPictureForm* f = form == "store" ? static_cast<TKalvPictureForm*>(&s) : s.GetGrafSource();
    TKalvImage* img = f->FindImage(name);
    ASSERT_NE(img, nullptr) << name;
    // An entry without a source must still be found by name, but its picture may be empty, so it
    // isn't counted.
    if (source == "none") continue;
    ASSERT_FALSE(img->Picture.empty()) << name;
    // With a start position of 0, rfind can match only at the beginning, which makes this a prefix
    // test.
    if (source.rfind("breeze:", 0) == 0) {
      EXPECT_EQ(img->Picture.width(), 22) << name << " " << source;
    }
    ++checked;
  }
  // Without a lower bound, an empty or cut-off manifest would pass with nothing checked.
  EXPECT_GT(checked, 600);
}

TEST(PictureLibrary, EveryButtonKindResolves) {
  TKalvImageSource& s = Store();
  // Vorbin is the picture for kinds that have none of their own, so later lines compare against
  // this pointer.
  pf::ui::Graphic* vorbin = s.BtnGraf()->BtnGetGraphic(mkVorbin);
  ASSERT_NE(vorbin, nullptr);
  for (int i = 0; i < KalvButtonKindCount; ++i) {
    auto k = TKalvButtonKind(i);
    pf::ui::Graphic* g = s.BtnGraf()->BtnGetGraphic(k);
    ASSERT_NE(g, nullptr) << ButtonKindNames()[std::size_t(i)];
    EXPECT_FALSE(g->empty());
    ASSERT_NE(s.BtnImg()->BtnGetImage(k), nullptr);
  }
  for (const char* name : {"mkPivot", "mkSuplim", "mkEtaj", "mkPie", "mkX1", "mkDiskIn1", "mkDiskOut1", "mkMail2",
                           "mkCalendar2Next", "mkPivot3", "mkCustom", "mkIgnore"})
    EXPECT_EQ(s.BtnGraf()->BtnGetGraphic(KindOf(name)), vorbin) << name;
  // Guards against a fallback that is too broad: mkPivot1 has its own picture although mkPivot and
  // mkPivot3 share Vorbin.
  EXPECT_NE(s.BtnGraf()->BtnGetGraphic(KindOf("mkPivot1")), vorbin);
  // The clock kind takes the picture named Ceas, not the one named Clock, and the library holds
  // both. Finding the picture from the kind's name would choose the wrong one.
  EXPECT_EQ(s.BtnGraf()->BtnGetGraphic(mkClock), s.GetGrafSource()->FindImage("Ceas")->Picture.graphic());
  EXPECT_NE(s.BtnGraf()->BtnGetGraphic(mkClock), s.GetGrafSource()->FindImage("Clock")->Picture.graphic());
  // The same picture serves several kinds.
  EXPECT_EQ(s.BtnGraf()->BtnGetGraphic(KindOf("mkOK")), s.BtnGraf()->BtnGetGraphic(KindOf("mkYesToAll")));
  // The colour families come from the overlay, tinted.
  EXPECT_NE(s.BtnGraf()->BtnGetGraphic(KindOf("mkHelp_Red")), s.BtnGraf()->BtnGetGraphic(KindOf("mkHelp_Blue")));
}

TEST(PictureLibrary, StoreProvidersAndTheirFallbacks) {
  TKalvImageSource& s = Store();
  // Here mkCustom and mkIgnore give a bitmap that exists but is empty, while the button graphics
  // above answer Vorbin for the same two kinds.
  pf::ui::Bitmap* empty = s.BtnImg()->BtnGetImage(mkCustom);
  ASSERT_NE(empty, nullptr);
  EXPECT_TRUE(empty->empty());
  EXPECT_EQ(s.BtnImg()->BtnGetImage(mkIgnore), empty);
  EXPECT_EQ(s.BtnImg()->BtnGetImage(mkBlueClose), &s.FindImage("BlueClose")->Picture.bitmap());
  pf::ui::Bitmap* vorbin = &s.FindImage("Vorbin")->Picture.bitmap();
  EXPECT_EQ(s.BtnImg()->BtnGetImage(mkVorbin), vorbin);
  // Kinds without a bitmap in the store fall back to Vorbin, even mkAdd, which has a picture in
  // the library.
  EXPECT_EQ(s.BtnImg()->BtnGetImage(KindOf("mkAdd")), vorbin);
  EXPECT_EQ(s.BtnImg()->BtnGetImage(TKalvButtonKind(400)), vorbin);

  EXPECT_NE(s.DlgImg()->DlgGetImage(pf::ui::mtWarning), nullptr);
  // Error, information and confirmation have no picture here and answer null, so a caller must
  // test the result before using it.
  EXPECT_EQ(s.DlgImg()->DlgGetImage(pf::ui::mtError), nullptr);
  EXPECT_EQ(s.DlgImg()->DlgGetImage(pf::ui::mtInformation), nullptr);
  EXPECT_EQ(s.DlgImg()->DlgGetImage(pf::ui::mtConfirmation), nullptr);
  EXPECT_NE(s.DlgImg()->DlgGetImage(pf::ui::mtCustom), nullptr);

  EXPECT_EQ(s.GlifeImg()->GlifeGetImage(glToolVert), nullptr);  // glToolVert
  EXPECT_EQ(s.GlifeImg()->GlifeGetImage(glBuget), nullptr);  // glBuget
  for (int k : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 16, 24, 25, 26, 27}) EXPECT_NE(s.GlifeImg()->GlifeGetImage(TKalvGlifeKind(k)), nullptr) << k;

  for (int i = 0; i < KalvFacesKindCount; ++i) {
    auto k = TKalvFacesKindType(i);
    // A "?" in the name table means no face, except for the four kinds listed here, which must
    // have one whatever the table says.
    bool named = FacesPictureNames()[std::size_t(i)] != "?" || k == faceButton || k == faceTabCtrl ||
                 k == faceMenuTabCtrl || k == faceMenuTabCtrlL;
    EXPECT_EQ(s.FacesImg()->FacesGetImage(k) != nullptr, named) << i;
  }
  ASSERT_NE(s.AnimatedImg()->AnimatedGetImage(animBuline), nullptr);
  EXPECT_EQ(s.AnimatedImg()->AnimatedGetImage(animBuline)->count(), 8);
  EXPECT_EQ(s.AnimatedImg()->AnimatedGetImage(animLeftHand), nullptr);
}

TEST(PictureLibrary, SecondLoadedDoesNothing) {
  TKalvImageSource& s = Store();
  pf::ui::Graphic* before = s.BtnGraf()->BtnGetGraphic(mkAdd);
  // A second load must neither count nor replace the pictures, since the providers hand out plain
  // pointers that callers may still hold.
  s.Loaded();
  EXPECT_EQ(s.LoadCount(), 1);
  EXPECT_EQ(s.BtnGraf()->BtnGetGraphic(mkAdd), before);
}

TEST(PictureLibrary, OverlayReplacesWithoutRegardToCaseAndAdds) {
  const std::string manifest =
      "store\tVorbin\tglyph:mark:2E79A7\n"
      "store\tImageDate\tglyph:face:A0A0F0:5050A0\n"
      "store\tXImageDate\tglyph:face:A0A0F0:5050A0\n"
      "library\tAdd\tglyph:dot:FF0000\n"
      "library\tVorbin\tglyph:mark:2E79A7\n"
      "overlay\tADD\tglyph:dot:00FF00\n"
      "overlay\tDelete\tglyph:dot:0000FF\n"
      "overlay\tNothing\tnone\n";
  TKalvImageSource s(manifest);
  TKalvImageSource1* lib = s.GetGrafSource();
  // Add and Vorbin come from the library. ADD replaces Add instead of adding a fourth entry,
  // Delete is new, and Nothing has no source and is left out: 3 in all.
  ASSERT_EQ(lib->Images().size(), 3u);
  auto* add = dynamic_cast<pf::ui::PngImage*>(lib->FindImage("Add")->Picture.graphic());
  ASSERT_NE(add, nullptr);
  // Pixel (11, 11) is at the middle of the dot. Green reads the same in RGB and BGR byte order, so
  // the check doesn't depend on it.
  EXPECT_EQ(add->pixel(11, 11), 0x00FF00);  // green came from the overlay
  EXPECT_NE(lib->FindImage("delete"), nullptr);
  EXPECT_EQ(lib->FindImage("Nothing"), nullptr);
  EXPECT_EQ(s.BtnGraf()->BtnGetGraphic(mkAdd), lib->FindImage("Add")->Picture.graphic());
  EXPECT_EQ(s.BtnGraf()->BtnGetGraphic(mkDelete), lib->FindImage("Delete")->Picture.graphic());
  // The manifest has no picture for mkPrint, so the library's Vorbin takes its place.
  EXPECT_EQ(s.BtnGraf()->BtnGetGraphic(mkPrint), lib->FindImage("Vorbin")->Picture.graphic());
}

TEST(PictureLibrary, FacesCanBeSwappedAndRestored) {
  const std::string manifest =
      "store\tImageDate\tglyph:face:A0A0F0:5050A0\n"
      "store\tXImageDate\tglyph:face:FFFFFF:FFFFFF\n";
  TKalvImageSource s(manifest);
  pf::ui::Bitmap* face = s.FacesImg()->FacesGetImage(faceMain);
  ASSERT_NE(face, nullptr);
  EXPECT_EQ(face->width(), 48);
  // The process number in the name keeps test runs going on at the same time from writing the same
  // file.
  fs::path file = fs::temp_directory_path() / ("kvz-face-" + std::to_string(::getpid()) + ".bmp");
  // A width of 10 against the original 48 is enough to tell which face is loaded.
  pf::ui::Bitmap other(10, 7);
  ASSERT_TRUE(other.saveToFile(file.string()));
  s.FacesImg()->ChangeFaceBmp(faceMain, file.string());
  EXPECT_EQ(s.FacesImg()->FacesGetImage(faceMain)->width(), 10);
  // A file that can't be found leaves the present face as it is, here the 10-pixel one, and
  // doesn't bring back the original.
  s.FacesImg()->ChangeFaceBmp(faceMain, (file.string() + ".missing"));
  EXPECT_EQ(s.FacesImg()->FacesGetImage(faceMain)->width(), 10);
  // The name "?" asks for the original, which is taken from the picture with the X prefix.
  s.FacesImg()->ChangeFaceBmp(faceMain, "?");
  pf::ui::Bitmap* restored = s.FacesImg()->FacesGetImage(faceMain);
  EXPECT_EQ(restored->width(), 48);  // the saved copy of the original face
  // Loading again and restoring again still gives the original: the saved copy is never loaded over.
  s.FacesImg()->ChangeFaceBmp(faceMain, file.string());
  s.FacesImg()->ChangeFaceBmp(faceMain, "?");
  EXPECT_EQ(s.FacesImg()->FacesGetImage(faceMain)->width(), 48);
  EXPECT_EQ(s.FindImage("XImageDate")->Picture.bitmap().width(), 48);
  // This manifest has no picture for faceHatch, so restoring it must change nothing and the face
  // stays null.
  s.FacesImg()->ChangeFaceBmp(faceHatch, "?");
  EXPECT_EQ(s.FacesImg()->FacesGetImage(faceHatch), nullptr);
  fs::remove(file);
}

TEST(PictureLibrary, SheetOfAllPictures) {
  TKalvImageSource& s = Store();
  std::vector<std::pair<std::string, pf::ui::Graphic*>> all;
  for (const auto& i : s.Images()) all.push_back({"S:" + i->Name, i->Picture.graphic()});
  for (const auto& i : s.GetGrafSource()->Images()) all.push_back({i->Name, i->Picture.graphic()});
  const int cols = 12, cw = 110, ch = 46;
  // Rounds up, so that a last, partly filled row gets its place: 13 pictures in 12 columns give
  // (13 + 11) / 12 = 2 rows.
  const int rows = int(all.size() + cols - 1) / cols;
  pf::ui::Bitmap sheet(cols * cw, rows * ch);
  pf::ui::Canvas& c = sheet.canvas();
  c.brush().setColor(0xFFFFFF);
  c.fillRect(Rect(0, 0, cols * cw, rows * ch));
  c.font().setSize(7);
  for (std::size_t i = 0; i < all.size(); ++i) {
    int x = int(i % cols) * cw, y = int(i / cols) * ch;
    c.brush().setColor((i / cols + i % cols) % 2 ? 0xF4F4F4 : 0xEAEAEA);
    c.fillRect(Rect(x, y, x + cw, y + ch));
    // An entry can lack a graphic. Its cell then shows only the name, which makes the gap visible
    // on the sheet.
    if (pf::ui::Graphic* g = all[i].second) {
      // Each side is limited by itself, so a large picture may lose its proportions, but it ends
      // at y + 27 at the latest, above the caption that starts at y + 29.
      int w = std::min(g->width(), 48), h = std::min(g->height(), 24);
      c.stretchDraw(Rect(x + (cw - w) / 2, y + 3, x + (cw - w) / 2 + w, y + 3 + h), *g);
    }
    // The text is drawn with a clear brush so that it puts no box over the cell; the solid style
    // must come back before the next cell is filled.
    c.brush().setStyle(pf::ui::bsClear);
    Rect tr(x + 1, y + 29, x + cw - 1, y + ch);
    c.drawText(all[i].first, tr, 0x0001 | 0x0020 | 0x0800 | 0x8000);  // centred, one line, no prefix, ellipsis
    c.brush().setStyle(pf::ui::bsSolid);
  }
  std::string path = kvz::testing::testOutputDir("theme") + "/pictures.png";
  ASSERT_TRUE(sheet.savePng(path));
  EXPECT_TRUE(fs::exists(path));
}

int main(int argc, char** argv) {
  // The application has to be ready before any test runs, as the tests create bitmaps and
  // canvases.
  pf::ui::test::initApplication(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
