// The toolkit's own dialogs and controls (file, font and colour dialogs, message boxes, calendars, context menus)
// in the program's language. The distribution carries no Romanian translation of the toolkit, so the texts they
// show are kept here; names of months and days come from the default locale.

#include <pf/ui/application.h>

#include <QCoreApplication>
#include <QLocale>
#include <QTranslator>

#include <map>
#include <memory>
#include <string>
#include <utility>

namespace pf::ui {

namespace {

using Key = std::pair<std::string, std::string>;  // context, source text

const std::map<Key, const char*>& romanianTexts() {
  static const std::map<Key, const char*> texts = {
      // Standard buttons.
      {{"QPlatformTheme", "OK"}, "OK"},
      {{"QPlatformTheme", "Cancel"}, "Renunt"},
      {{"QPlatformTheme", "&Yes"}, "&Da"},
      {{"QPlatformTheme", "&No"}, "&Nu"},
      {{"QPlatformTheme", "Yes to &All"}, "Da la &toate"},
      {{"QPlatformTheme", "N&o to All"}, "N&u la toate"},
      {{"QPlatformTheme", "Open"}, "Deschide"},
      {{"QPlatformTheme", "Save"}, "Salveaza"},
      {{"QPlatformTheme", "Close"}, "Inchide"},
      {{"QPlatformTheme", "Apply"}, "Aplica"},
      {{"QPlatformTheme", "Reset"}, "Reseteaza"},
      {{"QPlatformTheme", "Help"}, "Ajutor"},
      {{"QPlatformTheme", "Retry"}, "Reincearca"},
      {{"QPlatformTheme", "Ignore"}, "Ignora"},
      {{"QPlatformTheme", "Abort"}, "Abandon"},
      {{"QPlatformTheme", "Discard"}, "Renunta la modificari"},
      // The file dialog.
      {{"QFileDialog", "Look in:"}, "Cauta in:"},
      {{"QFileDialog", "File &name:"}, "&Nume fisier:"},
      {{"QFileDialog", "Files of type:"}, "Fisiere de tipul:"},
      {{"QFileDialog", "&Open"}, "&Deschide"},
      {{"QFileDialog", "&Save"}, "&Salveaza"},
      {{"QFileDialog", "&Choose"}, "&Alege"},
      {{"QFileDialog", "Open"}, "Deschide"},
      {{"QFileDialog", "Save As"}, "Salveaza ca"},
      {{"QFileDialog", "Find Directory"}, "Alege folderul"},
      {{"QFileDialog", "Directory:"}, "Folder:"},
      {{"QFileDialog", "Back"}, "Inapoi"},
      {{"QFileDialog", "Forward"}, "Inainte"},
      {{"QFileDialog", "Parent Directory"}, "Folderul parinte"},
      {{"QFileDialog", "Create New Folder"}, "Folder nou"},
      {{"QFileDialog", "List View"}, "Lista"},
      {{"QFileDialog", "Detail View"}, "Detalii"},
      {{"QFileDialog", "Sidebar"}, "Locuri"},
      {{"QFileDialog", "Recent Places"}, "Locuri recente"},
      {{"QFileDialog", "Go back"}, "Inapoi"},
      {{"QFileDialog", "Go forward"}, "Inainte"},
      {{"QFileDialog", "Go to the parent directory"}, "Folderul parinte"},
      {{"QFileDialog", "Create a New Folder"}, "Creeaza un folder nou"},
      {{"QFileDialog", "Change to list view mode"}, "Afisare ca lista"},
      {{"QFileDialog", "Change to detail view mode"}, "Afisare cu detalii"},
      {{"QFileDialog", "New Folder"}, "Folder nou"},
      {{"QFileDialog", "&New Folder"}, "Folder &nou"},
      {{"QFileDialog", "&Rename"}, "&Redenumeste"},
      {{"QFileDialog", "&Delete"}, "&Sterge"},
      {{"QFileDialog", "Show &hidden files"}, "Arata fisierele &ascunse"},
      {{"QFileDialog", "All Files (*)"}, "Toate fisierele (*)"},
      {{"QFileDialog", "Directories"}, "Foldere"},
      {{"QFileDialog", "My Computer"}, "Calculatorul"},
      {{"QFileDialog", "Computer"}, "Calculatorul"},
      {{"QFileDialog", "Delete"}, "Sterge"},
      {{"QFileDialog", "Are you sure you want to delete '%1'?"}, "Sigur stergeti '%1'?"},
      {{"QFileDialog", "Could not delete directory."}, "Folderul nu a putut fi sters."},
      {{"QFileDialog", "%1 already exists.\nDo you want to replace it?"}, "%1 exista deja.\nIl inlocuiti?"},
      {{"QFileDialog", "%1\nFile not found.\nPlease verify the correct file name was given."},
       "%1\nFisierul nu exista.\nVerificati numele fisierului."},
      {{"QFileDialog", "%1\nDirectory not found.\nPlease verify the correct directory name was given."},
       "%1\nFolderul nu exista.\nVerificati numele folderului."},
      {{"QFileDialog", "'%1' is write protected.\nDo you want to delete it anyway?"},
       "'%1' este protejat la scriere.\nIl stergeti totusi?"},
      // The file list's columns.
      {{"QFileSystemModel", "Name"}, "Nume"},
      {{"QFileSystemModel", "Size"}, "Dimensiune"},
      {{"QFileSystemModel", "Type"}, "Tip"},
      {{"QFileSystemModel", "Kind"}, "Tip"},
      {{"QFileSystemModel", "Date Modified"}, "Data modificarii"},
      {{"QFileSystemModel", "My Computer"}, "Calculatorul"},
      {{"QFileSystemModel", "Computer"}, "Calculatorul"},
      {{"QFileSystemModel", "%1 bytes"}, "%1 octeti"},
      // Message boxes and edit menus of the toolkit's text fields.
      {{"QMessageBox", "Show Details..."}, "Arata detaliile..."},
      {{"QMessageBox", "Hide Details..."}, "Ascunde detaliile..."},
      {{"QWidgetTextControl", "&Undo"}, "&Anuleaza"},
      {{"QWidgetTextControl", "&Redo"}, "&Refa"},
      {{"QWidgetTextControl", "Cu&t"}, "&Taie"},
      {{"QWidgetTextControl", "&Copy"}, "&Copiaza"},
      {{"QWidgetTextControl", "&Paste"}, "&Lipeste"},
      {{"QWidgetTextControl", "Delete"}, "Sterge"},
      {{"QWidgetTextControl", "Select All"}, "Selecteaza tot"},
      {{"QLineEdit", "&Undo"}, "&Anuleaza"},
      {{"QLineEdit", "&Redo"}, "&Refa"},
      {{"QLineEdit", "Cu&t"}, "&Taie"},
      {{"QLineEdit", "&Copy"}, "&Copiaza"},
      {{"QLineEdit", "&Paste"}, "&Lipeste"},
      {{"QLineEdit", "Delete"}, "Sterge"},
      {{"QLineEdit", "Select All"}, "Selecteaza tot"},
      // The font dialog, its writing systems and the style names it builds itself.
      {{"QFontDialog", "Select Font"}, "Alege fontul"},
      {{"QFontDialog", "&Font"}, "&Familie"},
      {{"QFontDialog", "Font st&yle"}, "&Stil"},
      {{"QFontDialog", "&Size"}, "&Marime"},
      {{"QFontDialog", "Effects"}, "Efecte"},
      {{"QFontDialog", "Stri&keout"}, "&Taiat"},
      {{"QFontDialog", "&Underline"}, "S&ubliniat"},
      {{"QFontDialog", "Sample"}, "Exemplu"},
      {{"QFontDialog", "Wr&iting System"}, "Sistem de &scriere"},
      {{"QFontDatabase", "Any"}, "Oricare"},
      {{"QFontDatabase", "Latin"}, "Latin"},
      {{"QFontDatabase", "Greek"}, "Grec"},
      {{"QFontDatabase", "Cyrillic"}, "Chirilic"},
      {{"QFontDatabase", "Armenian"}, "Armean"},
      {{"QFontDatabase", "Hebrew"}, "Ebraic"},
      {{"QFontDatabase", "Arabic"}, "Arab"},
      {{"QFontDatabase", "Symbol"}, "Simboluri"},
      {{"QFontDatabase", "Normal"}, "Normal"},
      {{"QFontDatabase", "Bold"}, "Aldin"},
      {{"QFontDatabase", "Demi Bold"}, "Semialdin"},
      {{"QFontDatabase", "Medium"}, "Mediu"},
      {{"QFontDatabase", "Black"}, "Negru"},
      {{"QFontDatabase", "Extra Bold"}, "Extra aldin"},
      {{"QFontDatabase", "Light"}, "Subtire"},
      {{"QFontDatabase", "Extra Light"}, "Extra subtire"},
      {{"QFontDatabase", "Thin"}, "Fin"},
      {{"QFontDatabase", "Italic"}, "Cursiv"},
      {{"QFontDatabase", "Oblique"}, "Oblic"},
      // The colour dialog.
      {{"QColorDialog", "Select Color"}, "Alege culoarea"},
      {{"QColorDialog", "&Basic colors"}, "Culori de &baza"},
      {{"QColorDialog", "&Custom colors"}, "Culori &proprii"},
      {{"QColorDialog", "&Add to Custom Colors"}, "&Adauga la culorile proprii"},
      {{"QColorDialog", "&Pick Screen Color"}, "&Ia culoarea de pe ecran"},
      {{"QColorDialog", "Hu&e:"}, "&Nuanta:"},
      {{"QColorDialog", "&Sat:"}, "&Saturatie:"},
      {{"QColorDialog", "&Val:"}, "&Valoare:"},
      {{"QColorDialog", "&Red:"}, "&Rosu:"},
      {{"QColorDialog", "&Green:"}, "V&erde:"},
      {{"QColorDialog", "Bl&ue:"}, "&Albastru:"},
      {{"QColorDialog", "A&lpha channel:"}, "&Opacitate:"},
      {{"QColorDialog", "&HTML:"}, "&HTML:"},
      // The calendar (month and day names come from the default locale).
      {{"QCalendarWidget", "Previous Month"}, "Luna anterioara"},
      {{"QCalendarWidget", "Next Month"}, "Luna urmatoare"},
      {{"QCalendarWidget", "Today"}, "Azi"},
      // The context menus of scroll bars and spin boxes.
      {{"QScrollBar", "Scroll here"}, "Deruleaza aici"},
      {{"QScrollBar", "Left edge"}, "Marginea din stanga"},
      {{"QScrollBar", "Top"}, "Sus de tot"},
      {{"QScrollBar", "Right edge"}, "Marginea din dreapta"},
      {{"QScrollBar", "Bottom"}, "Jos de tot"},
      {{"QScrollBar", "Page left"}, "O pagina la stanga"},
      {{"QScrollBar", "Page up"}, "O pagina in sus"},
      {{"QScrollBar", "Page right"}, "O pagina la dreapta"},
      {{"QScrollBar", "Page down"}, "O pagina in jos"},
      {{"QScrollBar", "Scroll left"}, "Deruleaza la stanga"},
      {{"QScrollBar", "Scroll up"}, "Deruleaza in sus"},
      {{"QScrollBar", "Scroll right"}, "Deruleaza la dreapta"},
      {{"QScrollBar", "Scroll down"}, "Deruleaza in jos"},
      {{"QAbstractSpinBox", "&Select All"}, "&Selecteaza tot"},
      {{"QAbstractSpinBox", "&Step up"}, "&Creste"},
      {{"QAbstractSpinBox", "Step &down"}, "&Scade"},
  };
  return texts;
}

class TextTable : public QTranslator {
public:
  explicit TextTable(const std::map<Key, const char*>& texts) : texts_(texts) {}
  QString translate(const char* context, const char* sourceText, const char*, int) const override {
    if (!context || !sourceText) return {};
    auto it = texts_.find({context, sourceText});
    return it == texts_.end() ? QString() : QString::fromUtf8(it->second);
  }
  bool isEmpty() const override { return false; }

private:
  const std::map<Key, const char*>& texts_;
};

std::unique_ptr<TextTable>& installed() {
  static std::unique_ptr<TextTable> t;
  return t;
}

// The locale the process started with, which a language other than Romanian keeps.
const QLocale& startLocale() {
  static const QLocale start;
  return start;
}

}  // namespace

void Application::setToolkitLanguage(const std::string& code) {
  const QLocale& start = startLocale();
  if (installed()) {
    QCoreApplication::removeTranslator(installed().get());
    installed().reset();
  }
  // Names of months and days, the first day of the week and the like come from the default locale; the controls
  // made from now on take it.
  if (code != "RO" && code != "ro") {
    QLocale::setDefault(start);
    return;
  }
  QLocale::setDefault(QLocale(QLocale::Romanian, QLocale::Romania));
  installed() = std::make_unique<TextTable>(romanianTexts());
  QCoreApplication::installTranslator(installed().get());
}

std::string Application::toolkitText(const std::string& context, const std::string& source) {
  return QCoreApplication::translate(context.c_str(), source.c_str()).toStdString();
}

}  // namespace pf::ui
