// The toolkit's own dialogs and controls (file, font and colour dialogs, message boxes, calendars, context menus)
// in the program's language. The distribution carries no Romanian translation of the toolkit, so the texts they
// show are kept here; names of months and days come from the default locale.

#include <pf/ui/application.h>

#include "qt_p.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTranslator>

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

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
      {{"QFileDialog", "Files"}, "Fisiere"},
      {{"QFileDialog", "List of places and bookmarks"}, "Lista locurilor si a semnelor de carte"},
      // The file list's column menu: "Show " and the column's name.
      {{"QFileDialog", "Show "}, "Arata "},
      // The keys of the back, forward and parent buttons: the toolkit reads them as keys, in every language.
      {{"QFileDialog", "Alt+Left"}, "Alt+Left"},
      {{"QFileDialog", "Alt+Right"}, "Alt+Right"},
      {{"QFileDialog", "Alt+Up"}, "Alt+Up"},
      // The descriptions of the picture formats in the picture dialogs' filters.
      {{"FileFilter", "All (*.jpg;*.jpeg;*.png;*.bmp;*.gif;*.tif;*.tiff;*.ico)"},
       "Toate (*.jpg;*.jpeg;*.png;*.bmp;*.gif;*.tif;*.tiff;*.ico)"},
      {{"FileFilter", "JPEG Image File (*.jpg;*.jpeg)"}, "Fisier imagine JPEG (*.jpg;*.jpeg)"},
      {{"FileFilter", "Portable Network Graphics (*.png)"}, "Imagine PNG (*.png)"},
      {{"FileFilter", "Bitmaps (*.bmp)"}, "Imagini bitmap (*.bmp)"},
      // The kinds of the file list's entries.
      {{"QAbstractFileIconProvider", "Folder"}, "Folder de fisiere"},
      {{"QAbstractFileIconProvider", "Drive"}, "Unitate"},
      {{"QAbstractFileIconProvider", "File"}, "Fisier"},
      {{"QAbstractFileIconProvider", "%1 File"}, "Fisier %1"},
      {{"QFileIconProvider", "Folder"}, "Folder de fisiere"},
      {{"QFileIconProvider", "Drive"}, "Unitate"},
      {{"QFileIconProvider", "File"}, "Fisier"},
      {{"QFileIconProvider", "%1 File"}, "Fisier %1"},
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
      // The web engine that cannot start.
      {{"WebEngine",
        "The web engine does not start: the program runs as root, where the engine's sandbox cannot run. Start the "
        "program as a normal user, or start it with --no-sandbox, or set QTWEBENGINE_DISABLE_SANDBOX=1, to run the "
        "engine without its sandbox."},
       "Motorul web nu porneste: programul ruleaza ca root, unde sandbox-ul motorului nu poate rula. Porniti "
       "programul ca utilizator obisnuit, sau porniti-l cu --no-sandbox, sau setati QTWEBENGINE_DISABLE_SANDBOX=1, "
       "ca motorul sa ruleze fara sandbox."},
      // The captions of the message boxes by their kind.
      {{"QMessageBox", "Warning"}, "Atentie"},
      {{"QMessageBox", "Error"}, "Eroare"},
      {{"QMessageBox", "Information"}, "Informatie"},
      {{"QMessageBox", "Confirm"}, "Confirmare"},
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
      {{"QFontDatabase", "Syriac"}, "Siriac"},
      {{"QFontDatabase", "Thaana"}, "Thaana"},
      {{"QFontDatabase", "Devanagari"}, "Devanagari"},
      {{"QFontDatabase", "Bengali"}, "Bengalez"},
      {{"QFontDatabase", "Gurmukhi"}, "Gurmukhi"},
      {{"QFontDatabase", "Gujarati"}, "Gujarati"},
      {{"QFontDatabase", "Oriya"}, "Oriya"},
      {{"QFontDatabase", "Tamil"}, "Tamilez"},
      {{"QFontDatabase", "Telugu"}, "Telugu"},
      {{"QFontDatabase", "Kannada"}, "Kannada"},
      {{"QFontDatabase", "Malayalam"}, "Malayalam"},
      {{"QFontDatabase", "Sinhala"}, "Singalez"},
      {{"QFontDatabase", "Thai"}, "Thailandez"},
      {{"QFontDatabase", "Lao"}, "Laotian"},
      {{"QFontDatabase", "Tibetan"}, "Tibetan"},
      {{"QFontDatabase", "Myanmar"}, "Birman"},
      {{"QFontDatabase", "Georgian"}, "Georgian"},
      {{"QFontDatabase", "Khmer"}, "Khmer"},
      {{"QFontDatabase", "Simplified Chinese"}, "Chinezesc simplificat"},
      {{"QFontDatabase", "Traditional Chinese"}, "Chinezesc traditional"},
      {{"QFontDatabase", "Japanese"}, "Japonez"},
      {{"QFontDatabase", "Korean"}, "Coreean"},
      {{"QFontDatabase", "Vietnamese"}, "Vietnamez"},
      {{"QFontDatabase", "Ogham"}, "Ogham"},
      {{"QFontDatabase", "Runic"}, "Runic"},
      {{"QFontDatabase", "N'Ko"}, "N'Ko"},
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
      // The words of the style names the fonts give themselves ("Bold Italic", "SemiBold Condensed").
      {{"QFontDatabase", "Regular"}, "Normal"},
      {{"QFontDatabase", "Book"}, "Obisnuit"},
      {{"QFontDatabase", "Roman"}, "Drept"},
      {{"QFontDatabase", "Heavy"}, "Foarte aldin"},
      {{"QFontDatabase", "Semibold"}, "Semialdin"},
      {{"QFontDatabase", "SemiBold"}, "Semialdin"},
      {{"QFontDatabase", "DemiBold"}, "Semialdin"},
      {{"QFontDatabase", "Demibold"}, "Semialdin"},
      {{"QFontDatabase", "ExtraBold"}, "Extra aldin"},
      {{"QFontDatabase", "UltraBold"}, "Ultra aldin"},
      {{"QFontDatabase", "ExtraLight"}, "Extra subtire"},
      {{"QFontDatabase", "UltraLight"}, "Ultra subtire"},
      {{"QFontDatabase", "Semilight"}, "Semisubtire"},
      {{"QFontDatabase", "SemiLight"}, "Semisubtire"},
      {{"QFontDatabase", "Condensed"}, "Condensat"},
      {{"QFontDatabase", "SemiCondensed"}, "Semicondensat"},
      {{"QFontDatabase", "ExtraCondensed"}, "Extra condensat"},
      {{"QFontDatabase", "Expanded"}, "Extins"},
      {{"QFontDatabase", "SemiExpanded"}, "Semiextins"},
      {{"QFontDatabase", "Narrow"}, "Ingust"},
      {{"QFontDatabase", "Wide"}, "Lat"},
      {{"QFontDatabase", "Semi"}, "Semi"},
      {{"QFontDatabase", "Demi"}, "Semi"},
      {{"QFontDatabase", "Extra"}, "Extra"},
      {{"QFontDatabase", "Ultra"}, "Ultra"},
      {{"QFontDatabase", "Inclined"}, "Inclinat"},
      {{"QFontDatabase", "Slanted"}, "Inclinat"},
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

// The print and page set-up dialogs: their texts are spread over the contexts of the widgets they are built of, so
// they are looked up by the text alone.
const std::map<std::string, const char*>& romanianPrintTexts() {
  static const std::map<std::string, const char*> texts = {
      {"Print", "Tiparire"},
      {"Printer", "Imprimanta"},
      {"&Name:", "&Nume:"},
      {"Print to File (PDF)", "Tiparire in fisier (PDF)"},
      {"Print To File ...", "Tiparire in fisier..."},
      {"P&roperties", "P&roprietati"},
      {"Properties", "Proprietati"},
      {"Printer Properties", "Proprietatile imprimantei"},
      {"Location:", "Locatie:"},
      {"Local file", "Fisier local"},
      {"Preview", "Previzualizare"},
      {"Type:", "Tip:"},
      {"Write PDF file", "Scrie fisier PDF"},
      {"Output &file:", "&Fisier rezultat:"},
      {"Color Mode", "Mod culoare"},
      {"Color", "Culori"},
      {"Grayscale", "Tonuri de gri"},
      {"Double Sided Printing", "Tiparire fata-verso"},
      {"Duplex Printing", "Tiparire fata-verso"},
      {"Off", "Oprit"},
      {"None", "Nimic"},
      {"Long side", "Latura lunga"},
      {"Short side", "Latura scurta"},
      {"Long side binding", "Legare pe latura lunga"},
      {"Short side binding", "Legare pe latura scurta"},
      {"Print range", "Domeniu de tiparire"},
      {"Print all", "Tot"},
      {"Pages from", "Paginile de la"},
      {"to", "la"},
      {"Pages", "Pagini"},
      {"Specify pages or ranges separated by commas. Ranges are specified by two numbers separated by a hyphen. "
       "E.g: 3,5-7,9 prints pages 3, 5, 6, 7 and 9.",
       "Specificati pagini sau intervale separate prin virgula. Un interval se scrie ca doua numere separate prin "
       "cratima. De ex.: 3,5-7,9 tipareste paginile 3, 5, 6, 7 si 9."},
      {"Current Page", "Pagina curenta"},
      {"Selection", "Selectia"},
      {"Page Set:", "Setul de pagini:"},
      {"All Pages", "Toate paginile"},
      {"Odd Pages", "Paginile impare"},
      {"Even Pages", "Paginile pare"},
      {"Output Settings", "Setari tiparire"},
      {"Copies", "Copii"},
      {"Copies:", "Copii:"},
      {"Collate", "Asamblare"},
      {"Reverse", "Ordine inversa"},
      {"Options", "Optiuni"},
      {"Advanced", "Avansat"},
      {"Job", "Lucrare"},
      {"Automatic", "Automat"},
      {"&Print", "&Tipareste"},
      {"&Options >>", "&Optiuni >>"},
      {"&Options <<", "&Optiuni <<"},
      {"Page Setup", "Configurare pagina"},
      {"Paper", "Hartie"},
      {"Page size:", "Dimensiune pagina:"},
      {"Width:", "Latime:"},
      {"Height:", "Inaltime:"},
      {"Paper source:", "Sursa hartiei:"},
      {"Millimeters (mm)", "Milimetri (mm)"},
      {"Inches (in)", "Inci (in)"},
      {"Points (pt)", "Puncte (pt)"},
      {"Didot (DD)", "Puncte Didot (DD)"},
      {"Cicero (CC)", "Unitati cicero (CC)"},
      {"Pica (P\xcc\xb8)", "Unitati pica (P\xcc\xb8)"},
      {"Orientation", "Orientare"},
      {"Portrait", "Portret"},
      {"Landscape", "Peisaj"},
      {"Reverse landscape", "Peisaj inversat"},
      {"Reverse portrait", "Portret inversat"},
      {"Margins", "Margini"},
      {"top margin", "marginea de sus"},
      {"left margin", "marginea din stanga"},
      {"right margin", "marginea din dreapta"},
      {"bottom margin", "marginea de jos"},
      {"Page Layout", "Asezare in pagina"},
      {"Page order:", "Ordinea paginilor:"},
      {"Left to Right, Top to Bottom", "De la stanga la dreapta, de sus in jos"},
      {"Left to Right, Bottom to Top", "De la stanga la dreapta, de jos in sus"},
      {"Right to Left, Bottom to Top", "De la dreapta la stanga, de jos in sus"},
      {"Right to Left, Top to Bottom", "De la dreapta la stanga, de sus in jos"},
      {"Bottom to Top, Left to Right", "De jos in sus, de la stanga la dreapta"},
      {"Bottom to Top, Right to Left", "De jos in sus, de la dreapta la stanga"},
      {"Top to Bottom, Left to Right", "De sus in jos, de la stanga la dreapta"},
      {"Top to Bottom, Right to Left", "De sus in jos, de la dreapta la stanga"},
      {"Pages per sheet:", "Pagini pe foaie:"},
      {"Custom", "Personalizat"},
      // The printer's properties (the print dialog's "Properties"): its page, its job and its advanced options.
      {"Page", "Pagina"},
      {"Page setup", "Configurare pagina"},
      {"Job Options", "Optiunile lucrarii"},
      {"Job Control", "Controlul lucrarii"},
      {"Scheduled printing:", "Tiparire programata:"},
      {"Print Immediately", "Tipareste imediat"},
      {"Hold Indefinitely", "Retine pe termen nedefinit"},
      {"Day (06:00 to 17:59)", "Zi (06:00 - 17:59)"},
      {"Night (18:00 to 05:59)", "Noapte (18:00 - 05:59)"},
      {"Second Shift (16:00 to 23:59)", "Schimbul doi (16:00 - 23:59)"},
      {"Third Shift (00:00 to 07:59)", "Schimbul trei (00:00 - 07:59)"},
      {"Weekend (Saturday to Sunday)", "Sfarsit de saptamana (sambata - duminica)"},
      {"Specific Time", "La ora data"},
      {"Billing information:", "Informatii de facturare:"},
      {"Job priority:", "Prioritatea lucrarii:"},
      {"Banner Pages", "Pagini de separare"},
      {"Start:", "La inceput:"},
      {"End:", "La sfarsit:"},
      {"Standard", "Standard"},
      {"Unclassified", "Neclasificat"},
      {"Confidential", "Confidential"},
      {"Classified", "Clasificat"},
      {"Secret", "Secret"},
      {"Top Secret", "Strict secret"},
      {"Advanced Option Conflicts", "Conflicte intre optiunile avansate"},
      {"Page Setup Conflicts", "Conflicte in configurarea paginii"},
      {"Duplex Settings Conflicts", "Conflicte in tiparirea fata-verso"},
      {"There are conflicts in some options. Please fix them.",
       "Unele optiuni sunt in conflict. Corectati-le."},
      {"There are conflicts in page setup options. Do you want to fix them?",
       "Unele optiuni ale paginii sunt in conflict. Doriti sa le corectati?"},
      {"There are conflicts in some advanced options. Do you want to fix them?",
       "Unele optiuni avansate sunt in conflict. Doriti sa le corectati?"},
      {"Please turn one of those options off.", "Opriti una dintre aceste optiuni."},
      {"Options 'Pages Per Sheet' and 'Page Set' cannot be used together.",
       "Optiunile \"Pagini pe foaie\" si \"Setul de pagini\" nu pot fi folosite impreuna."},
      {"Invalid Pages Definition", "Pagini scrise gresit"},
      {"%1 does not follow the correct syntax. Please use ',' to separate ranges and pages, '-' to define ranges and "
       "make sure ranges do not intersect with each other.",
       "%1 nu e scris corect. Separati intervalele si paginile prin ',', scrieti intervalele cu '-' si aveti grija "
       "ca intervalele sa nu se suprapuna."},
      // The output file's checks ask each question as one text of two lines.
      {"%1 already exists.\nDo you want to overwrite it?", "%1 exista deja.\nDoriti sa il inlocuiti?"},
      {"%1 is a directory.\nPlease choose a different file name.", "%1 este un folder.\nAlegeti alt nume de fisier."},
      {"File %1 is not writable.\nPlease choose a different file name.",
       "In fisierul %1 nu se poate scrie.\nAlegeti alt nume de fisier."},
      {"Print Preview", "Previzualizare tiparire"},
      // The title of the dialogs' inner pages and the unit of their margins.
      {"Form", "Formular"},
      {"mm", "mm"},
      {"...", "..."},
      // Pages per sheet: numbers only.
      {"1 (1x1)", "1 (1x1)"},
      {"2 (2x1)", "2 (2x1)"},
      {"4 (2x2)", "4 (2x2)"},
      {"6 (2x3)", "6 (2x3)"},
      {"9 (3x3)", "9 (3x3)"},
      {"16 (4x4)", "16 (4x4)"},
  };
  return texts;
}

// The words of the names of paper sizes ("Envelope C5", "Letter Small"); the names of the formats themselves (A4,
// Letter, Ledger, JIS B5) are kept.
const std::map<std::string, const char*>& romanianPaperWords() {
  static const std::map<std::string, const char*> words = {
      {"Envelope", "Plic"},  {"Extra", "extra"},       {"Plus", "plus"},        {"Small", "mic"},
      {"Big", "mare"},       {"Architect", "Arhitect"}, {"Note", "Nota"},        {"Statement", "Extras"},
      {"Postcard", "Carte postala"}, {"Double", "dubla"}, {"Fan-fold", "Hartie continua"}, {"German", "germana"},
      {"US", "SUA"},         {"Personal", "personal"},  {"Invite", "invitatie"}, {"Italian", "italian"},
      {"Custom", "Personalizat"},
  };
  return words;
}

bool printContext(const char* context) {
  const std::string c = context;
  return c.rfind("QPrint", 0) == 0 || c.rfind("QPage", 0) == 0 || c.rfind("QUnixPrint", 0) == 0 ||
         c.rfind("QCups", 0) == 0 || c.rfind("QPPD", 0) == 0;
}

QString paperName(const char* source) {
  QStringList words = QString::fromUtf8(source).split(QLatin1Char(' '));
  bool changed = false;
  for (int i = 0; i < words.size(); ++i) {
    auto it = romanianPaperWords().find(words[i].toStdString());
    if (it == romanianPaperWords().end()) continue;
    words[i] = QString::fromUtf8(it->second);
    changed = true;
  }
  // "Double Postcard": the adjective after its noun.
  const int d = words.indexOf(QStringLiteral("dubla"));
  if (d >= 0 && d + 1 < words.size()) words.move(d, words.size() - 1);
  return changed ? words.join(QLatin1Char(' ')) : QString();
}

// The texts the toolkit asked in a context the program translates and found no entry for: shown in English among
// Romanian ones. The toolkit may ask from its worker threads (the file list's kinds).
struct MissingTexts {
  std::mutex lock;
  std::set<Key> texts;
};

MissingTexts& missingTexts() {
  static MissingTexts m;
  return m;
}

// The names of paper sizes are kept, only their words translated: no entry is missing there.
constexpr const char* kPaperNames = "QPageSize";

class TextTable : public QTranslator {
public:
  explicit TextTable(const std::map<Key, const char*>& texts) : texts_(texts) {
    for (const auto& [key, text] : texts_) contexts_.insert(key.first);
  }
  QString translate(const char* context, const char* sourceText, const char*, int) const override {
    if (!context || !sourceText) return {};
    QString t = lookUp(context, sourceText);
    if (t.isNull() && *sourceText && translated(context)) {
      std::lock_guard<std::mutex> hold(missingTexts().lock);
      missingTexts().texts.insert({context, sourceText});
    }
    return t;
  }
  bool isEmpty() const override { return false; }

private:
  QString lookUp(const char* context, const char* sourceText) const {
    auto it = texts_.find({context, sourceText});
    if (it != texts_.end()) return QString::fromUtf8(it->second);
    if (!printContext(context)) return {};
    auto p = romanianPrintTexts().find(sourceText);
    if (p != romanianPrintTexts().end()) return QString::fromUtf8(p->second);
    return paperName(sourceText);
  }
  bool translated(const char* context) const {
    return contexts_.count(context) || (printContext(context) && std::string(context) != kPaperNames);
  }
  const std::map<Key, const char*>& texts_;
  std::set<std::string> contexts_;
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

QString localStyleName(const QString& style) {
  QStringList words = style.split(QLatin1Char(' '), Qt::SkipEmptyParts);
  for (QString& w : words) w = QCoreApplication::translate("QFontDatabase", w.toUtf8().constData());
  return words.join(QLatin1Char(' '));
}

std::vector<std::string> untranslatedToolkitTexts() {
  std::lock_guard<std::mutex> hold(missingTexts().lock);
  std::vector<std::string> out;
  for (const auto& [context, source] : missingTexts().texts) out.push_back(context + ": " + source);
  return out;
}

void forgetUntranslatedToolkitTexts() {
  std::lock_guard<std::mutex> hold(missingTexts().lock);
  missingTexts().texts.clear();
}

std::string Application::toolkitText(const std::string& context, const std::string& source) {
  return QCoreApplication::translate(context.c_str(), source.c_str()).toStdString();
}

}  // namespace pf::ui
