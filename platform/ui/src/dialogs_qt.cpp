// The system dialogs: Qt's (non-native) file, colour and font dialogs and message boxes.

#include "qt_p.h"

#include <pf/rtl/datetime.h>
#include <pf/rtl/files.h>
#include <pf/rtl/format.h>
#include <pf/ui/application.h>
#include <pf/ui/dialogs.h>

#include <cstdio>

#include <QApplication>
#include <QGuiApplication>
#include <QColorDialog>
#include <QCoreApplication>
#include <QLocale>
#include <QFileDialog>
#include <QHeaderView>
#include <QScreen>
#include <QTreeView>
#include <QWindow>
#include <QFileSystemModel>
#include <QFontDialog>
#include <QGridLayout>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QStyledItemDelegate>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>

namespace pf::ui {

QPrinter& processQPrinter();

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

// "Text|*.txt;*.log" -> "Text (*.txt *.log)".
QStringList qtFilters(const std::string& filter) {
  QStringList out;
  for (auto& f : parseFilter(filter)) {
    QStringList pats;
    for (auto& p : f.patterns) pats << (p == "*.*" ? QString("*") : q(p));
    // The descriptions of the formats the platform knows are spoken in the program's language.
    QString desc = QCoreApplication::translate("FileFilter", f.description.c_str());
    if (desc.isEmpty()) desc = pats.join(' ');
    out << QString("%1 (%2)").arg(desc, pats.join(' '));
  }
  return out;
}

// Without a screen (offscreen test runs) a dialog would wait for an answer nobody can give: message
// boxes are written to stderr and take their first answer, the other dialogs are cancelled.
bool headless() {
  QString p = QGuiApplication::platformName();
  return p == "offscreen" || p == "minimal";
}

// A dialog opened while one of our windows stays on top (the message stack, or the dialog it was opened from) is put
// above it: otherwise the window manager leaves the dialog's buttons under that window. The flag is set without
// recreating the window, so that it holds also for a window the toolkit is about to show.
void keepAboveTopmost(QWidget& dlg) {
  if (dlg.windowFlags() & Qt::WindowStaysOnTopHint) return;
  for (QWidget* t : QApplication::topLevelWidgets())
    if (t != &dlg && t->isVisible() && (t->windowFlags() & Qt::WindowStaysOnTopHint)) {
      dlg.overrideWindowFlags(dlg.windowFlags() | Qt::WindowStaysOnTopHint);
      if (QWindow* w = dlg.windowHandle()) w->setFlags(dlg.windowFlags());
      return;
    }
}

// The toolkit's file dialog opens too narrow for its detail columns (name, size, type, date), which it then cuts:
// it opens wide enough, in the detail view, the name taking the room the other columns leave.
void showWholeColumns(QFileDialog& dlg) {
  dlg.setViewMode(QFileDialog::Detail);
  QSize size(860, 520);
  if (QScreen* s = dlg.screen()) size = size.boundedTo(s->availableGeometry().size() * 9 / 10);
  dlg.resize(size.expandedTo(dlg.sizeHint()));
  for (QTreeView* view : dlg.findChildren<QTreeView*>()) {
    QHeaderView* h = view->header();
    h->setStretchLastSection(false);
    h->setMinimumSectionSize(60);
    for (int i = 1; i < h->count(); ++i) h->setSectionResizeMode(i, QHeaderView::ResizeToContents);
    h->setSectionResizeMode(0, QHeaderView::Stretch);
  }
}

// The toolkit's dialogs open with no parent window: each is then the transient of all our windows, which the window
// manager keeps it above whichever of them is clicked (the stack kept on top too), as it is modal for all of them.
QWidget* dialogParent() { return nullptr; }

// The file list's dates as the program writes them (its short date and time formats) and its sizes in the program's
// language: the toolkit writes them in the system's language, dates with the month's name.
class ProgramDates : public QIdentityProxyModel {
public:
  using QIdentityProxyModel::QIdentityProxyModel;
  QVariant data(const QModelIndex& index, int role) const override {
    if (role == Qt::DisplayRole && index.column() == 1)
      if (auto* files = qobject_cast<QFileSystemModel*>(sourceModel()); files && !files->isDir(mapToSource(index)))
        return QLocale().formattedDataSize(files->size(mapToSource(index)));
    if (role == Qt::DisplayRole && index.column() == 3)
      if (auto* files = qobject_cast<QFileSystemModel*>(sourceModel())) {
        const QDateTime t = files->lastModified(mapToSource(index));
        if (t.isValid()) {
          const QDate d = t.date();
          const QTime h = t.time();
          const rtl::FormatSettings& fs = rtl::formatSettings();
          return QString::fromStdString(rtl::formatDateTime(
              fs.shortDateFormat + " " + fs.shortTimeFormat,
              rtl::encodeDateTime(d.year(), d.month(), d.day(), h.hour(), h.minute(), h.second(), 0)));
        }
      }
    return QIdentityProxyModel::data(index, role);
  }
};

// The fonts name their styles in English ("Bold Italic"): the style list and the box above it show them in the
// program's language, while the dialog goes on choosing by the fonts' own names.
class LocalStyleNames : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QString displayText(const QVariant& value, const QLocale& locale) const override {
    return localStyleName(QStyledItemDelegate::displayText(value, locale));
  }
};

void showLocalStyleNames(QFontDialog& dlg) {
  auto* grid = qobject_cast<QGridLayout*>(dlg.layout());
  const QString title = QFontDialog::tr("Font st&yle");
  for (QLabel* label : dlg.findChildren<QLabel*>()) {
    auto* list = qobject_cast<QListView*>(label->buddy());
    if (label->text() != title || !list) continue;
    list->setItemDelegate(new LocalStyleNames(list));
    // The box above the list repeats the chosen style.
    const int at = grid ? grid->indexOf(list) : -1;
    if (at < 0) return;
    int row = 0, column = 0, rows = 0, columns = 0;
    grid->getItemPosition(at, &row, &column, &rows, &columns);
    QLayoutItem* above = row > 0 ? grid->itemAtPosition(row - 1, column) : nullptr;
    if (auto* box = above ? qobject_cast<QLineEdit*>(above->widget()) : nullptr) {
      QObject::connect(box, &QLineEdit::textChanged, box, [box](const QString& text) {
        const QString local = localStyleName(text);
        if (local == text) return;
        const QSignalBlocker quiet(box);
        box->setText(local);
      });
      box->setText(localStyleName(box->text()));
    }
    return;
  }
}

// What every toolkit dialog gets before it shows, ours and those the toolkit opens from them alike (the print
// dialog's printer properties and its output file chooser): above our windows, file lists with the program's dates
// and sizes. Done once per dialog.
void dressToolkitDialog(QDialog& dlg) {
  static const char* const dressed = "pfDressed";
  if (dlg.property(dressed).toBool()) return;
  dlg.setProperty(dressed, true);
  keepAboveTopmost(dlg);
  if (auto* files = qobject_cast<QFileDialog*>(&dlg)) {
    if (!dynamic_cast<ProgramDates*>(files->proxyModel())) files->setProxyModel(new ProgramDates(files));
    showWholeColumns(*files);
  }
  if (auto* fonts = qobject_cast<QFontDialog*>(&dlg)) showLocalStyleNames(*fonts);
}

// While a toolkit dialog runs, each dialog the toolkit opens from it is dressed as it shows.
class SubDialogs : public QObject {
public:
  SubDialogs() { QApplication::instance()->installEventFilter(this); }
  ~SubDialogs() override { QApplication::instance()->removeEventFilter(this); }
  SubDialogs(const SubDialogs&) = delete;
  SubDialogs& operator=(const SubDialogs&) = delete;

protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::Show)
      if (auto* dlg = qobject_cast<QDialog*>(o); dlg && dlg->isWindow()) dressToolkitDialog(*dlg);
    return false;
  }
};

int firstAnswer(MsgDlgButtons b) {
  if (b & mbOK) return mrOk;
  if (b & mbYes) return mrYes;
  if (b & mbRetry) return mrRetry;
  if (b & mbAbort) return mrAbort;
  if (b & mbClose) return mrClose;
  return mrCancel;
}

class SystemProvider : public IDialogProvider {
public:
  bool executeFileDialog(const FileDialogRequest& r, FileDialogResult& out) override {
    if (headless()) return false;
    QFileDialog dlg(dialogParent(), q(r.title));
    dlg.setOption(QFileDialog::DontUseNativeDialog, true);
    dlg.setAcceptMode(r.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    if (r.save) {
      dlg.setFileMode(QFileDialog::AnyFile);
      dlg.setOption(QFileDialog::DontConfirmOverwrite, !(r.options & ofOverwritePrompt));
    } else if (r.options & ofAllowMultiSelect) {
      dlg.setFileMode(QFileDialog::ExistingFiles);
    } else {
      dlg.setFileMode((r.options & ofFileMustExist) ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    }
    if (r.options & ofForceShowHidden) dlg.setFilter(dlg.filter() | QDir::Hidden);
    QStringList filters = qtFilters(r.filter);
    if (!filters.isEmpty()) {
      dlg.setNameFilters(filters);
      int i = r.filterIndex - 1;
      if (i >= 0 && i < filters.size()) dlg.selectNameFilter(filters[i]);
    }
    std::string dir = r.initialDir;
    std::string name = r.fileName;
    if (!name.empty() && !rtl::extractFilePath(name).empty()) {
      if (dir.empty()) dir = rtl::extractFilePath(name);
      name = rtl::extractFileName(name);
    }
    if (!dir.empty()) dlg.setDirectory(q(dir));
    if (!name.empty()) dlg.selectFile(q(name));
    std::string ext = r.defaultExt;
    if (!ext.empty() && ext[0] == '.') ext.erase(0, 1);
    if (!ext.empty()) dlg.setDefaultSuffix(q(ext));
    if (runToolkitDialog(dlg) != QDialog::Accepted) return false;
    for (const QString& f : dlg.selectedFiles()) out.files.push_back(f.toStdString());
    int idx = filters.indexOf(dlg.selectedNameFilter());
    out.filterIndex = idx >= 0 ? idx + 1 : 0;
    return !out.files.empty();
  }

  bool executeColorDialog(Color& color, std::vector<Color>& custom, ColorDialogOptions) override {
    if (headless()) return false;
    for (int i = 0; i < QColorDialog::customCount() && i < static_cast<int>(custom.size()); ++i)
      QColorDialog::setCustomColor(i, toQColor(custom[static_cast<size_t>(i)]));
    QColorDialog dlg(toQColor(color), dialogParent());
    dlg.setOption(QColorDialog::DontUseNativeDialog, true);
    const bool chosen = runToolkitDialog(dlg) == QDialog::Accepted;
    for (int i = 0; i < QColorDialog::customCount() && i < static_cast<int>(custom.size()); ++i)
      custom[static_cast<size_t>(i)] = fromQColor(QColorDialog::customColor(i));
    const QColor c = dlg.selectedColor();
    if (!chosen || !c.isValid()) return false;
    color = fromQColor(c);
    return true;
  }

  bool executeFontDialog(Font& font, FontDialogOptions options) override {
    if (headless()) return false;
    bool ok = false;
    QFontDialog::FontDialogOptions o = QFontDialog::DontUseNativeDialog;
    if (options & fdScalableOnly) o |= QFontDialog::ScalableFonts;
    if (options & fdFixedPitchOnly) o |= QFontDialog::MonospacedFonts;
    QFontDialog dlg(toQFont(font), dialogParent());
    dlg.setOptions(o);
    ok = runToolkitDialog(dlg) == QDialog::Accepted;
    if (!ok) return false;
    const QFont chosen = dlg.selectedFont();
    font.setName(chosen.family().toStdString());
    if (chosen.pixelSize() > 0) font.setHeight(-chosen.pixelSize());
    else font.setSize(static_cast<int>(chosen.pointSizeF() + 0.5));
    FontStyles st = 0;
    if (chosen.bold()) st |= fsBold;
    if (chosen.italic()) st |= fsItalic;
    if (chosen.underline()) st |= fsUnderline;
    if (chosen.strikeOut()) st |= fsStrikeOut;
    font.setStyle(st);
    return true;
  }

  bool executePrintDialog(PrintRequest& r) override {
    if (headless()) return false;
    QPrinter& p = processQPrinter();
    if (r.pageSetup) {
      QPageSetupDialog dlg(&p, dialogParent());
      return runToolkitDialog(dlg) == QDialog::Accepted;
    }
    p.setCopyCount(r.copies);
    QPrintDialog dlg(&p, dialogParent());
    if (runToolkitDialog(dlg) != QDialog::Accepted) return false;
    r.copies = p.copyCount();
    r.fileName = p.outputFormat() == QPrinter::PdfFormat ? p.outputFileName().toStdString() : std::string();
    return true;
  }

  int messageBox(const MessageRequest& r) override {
    if (headless()) {
      std::fprintf(stderr, "%s\n", r.text.c_str());
      return firstAnswer(r.buttons);
    }
    QMessageBox box(dialogParent());
    box.setWindowTitle(q(r.caption));
    box.setText(q(r.text));
    switch (r.type) {
      case mtWarning: box.setIcon(QMessageBox::Warning); break;
      case mtError: box.setIcon(QMessageBox::Critical); break;
      case mtInformation: box.setIcon(QMessageBox::Information); break;
      case mtConfirmation: box.setIcon(QMessageBox::Question); break;
      default: box.setIcon(QMessageBox::NoIcon); break;
    }
    struct Map {
      unsigned flag;
      QMessageBox::StandardButton qt;
      int result;
    };
    static const Map map[] = {
        {mbYes, QMessageBox::Yes, mrYes},       {mbNo, QMessageBox::No, mrNo},
        {mbOK, QMessageBox::Ok, mrOk},          {mbCancel, QMessageBox::Cancel, mrCancel},
        {mbAbort, QMessageBox::Abort, mrAbort}, {mbRetry, QMessageBox::Retry, mrRetry},
        {mbIgnore, QMessageBox::Ignore, mrIgnore}, {mbAll, QMessageBox::YesToAll, mrAll},
        {mbNoToAll, QMessageBox::NoToAll, mrNoToAll}, {mbYesToAll, QMessageBox::YesToAll, mrYesToAll},
        {mbHelp, QMessageBox::Help, mrHelp},    {mbClose, QMessageBox::Close, mrClose},
    };
    for (auto& m : map)
      if (r.buttons & m.flag) box.addButton(m.qt);
    if (r.x >= 0 && r.y >= 0) box.move(r.x, r.y);
    runToolkitDialog(box);
    QMessageBox::StandardButton pressed = box.standardButton(box.clickedButton());
    for (auto& m : map)
      if ((r.buttons & m.flag) && m.qt == pressed) return m.result;
    // Closed without a button (Esc, the window's close box).
    return (r.buttons & mbCancel) ? mrCancel : (r.buttons & mbOK) ? mrOk : firstAnswer(r.buttons);
  }
};

}  // namespace

int runToolkitDialog(QDialog& dlg) {
  dressToolkitDialog(dlg);
  SubDialogs sub;
  return dlg.exec();
}

IDialogProvider& systemDialogProvider() {
  static SystemProvider p;
  return p;
}

void beep() { QApplication::beep(); }
void messageBeep() { QApplication::beep(); }

}  // namespace pf::ui
