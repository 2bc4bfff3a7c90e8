// The toolkit's own dialogs (file dialog, message boxes, their buttons and warnings) in the program's language.
// The distribution carries no Romanian translation of the toolkit, so the texts those dialogs show are kept here.

#include <pf/ui/application.h>

#include <QCoreApplication>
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

}  // namespace

void Application::setToolkitLanguage(const std::string& code) {
  if (installed()) {
    QCoreApplication::removeTranslator(installed().get());
    installed().reset();
  }
  if (code != "RO" && code != "ro") return;
  installed() = std::make_unique<TextTable>(romanianTexts());
  QCoreApplication::installTranslator(installed().get());
}

std::string Application::toolkitText(const std::string& context, const std::string& source) {
  return QCoreApplication::translate(context.c_str(), source.c_str()).toStdString();
}

}  // namespace pf::ui
