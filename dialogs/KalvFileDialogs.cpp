#include "dialogs/KalvFileDialogs.h"

#include <filesystem>

#include "pf/os/folders.h"
#include "pf/ui/application.h"
#include "pf/ui/dialogs.h"

using namespace pf::ui;

namespace {

OpenDialog* g_OpenDialog = nullptr;
SaveDialog* g_SaveDialog = nullptr;

pf::rtl::Component* DialogOwner() { return Application::exists() ? &Application::instance() : nullptr; }

// Position just after the last separator of either kind ("\" from stored Windows paths, "/" here).
std::size_t NameStart(const std::string& path) {
  std::size_t p = path.find_last_of("\\/");
  return p == std::string::npos ? 0 : p + 1;
}

void Prepare(OpenDialog& D, const std::string& Filter, const std::string& FileName, const std::string& Title) {
  const std::size_t nameAt = NameStart(FileName);
  std::string folder = FileName.substr(0, nameAt);
  std::string name = FileName.substr(nameAt);
  if (folder.empty() || folder == "\\" || folder == "/") folder = pf::os::programDir();
  std::string ext;
  if (std::size_t dot = name.rfind('.'); dot != std::string::npos) ext = name.substr(dot);
  D.setInitialDir(folder);
  D.setFileName(name);
  D.setDefaultExt(ext);
  D.setFilterIndex(1);
  D.setFilter(Filter);
  D.setTitle(Title);
}

bool ExistingFile(const std::string& path) {
  std::error_code ec;
  return !path.empty() && std::filesystem::exists(std::filesystem::path(path), ec);  // follows links
}

}  // namespace

bool AskOpenFileName(const std::string& Filter, std::string& FileName) {
  if (!g_OpenDialog) g_OpenDialog = new OpenDialog(DialogOwner());
  g_OpenDialog->setOptions(ofReadOnly | ofOverwritePrompt | ofHideReadOnly | ofShowHelp | ofNoValidate |
                           ofAllowMultiSelect | ofPathMustExist | ofFileMustExist | ofCreatePrompt | ofShareAware |
                           ofNoReadOnlyReturn | ofNoDereferenceLinks | ofEnableIncludeNotify | ofEnableSizing |
                           ofDontAddToRecent);
  Prepare(*g_OpenDialog, Filter, FileName, "Deschide fisier");
  for (;;) {
    if (!g_OpenDialog->execute()) return false;
    const auto& files = g_OpenDialog->files();
    FileName = files.count() > 0 ? files[0] : g_OpenDialog->fileName();
    if (ExistingFile(FileName)) return true;
    showMessage("File not found!\r" + FileName);
  }
}

bool AskSaveFileName(const std::string& Filter, std::string& FileName) {
  if (!g_SaveDialog) {
    g_SaveDialog = new SaveDialog(DialogOwner());
    g_SaveDialog->setOptions(ofOverwritePrompt | ofHideReadOnly | ofEnableSizing);
  }
  Prepare(*g_SaveDialog, Filter, FileName, "Salveaza fisier");
  if (!g_SaveDialog->execute()) return false;
  std::string name = g_SaveDialog->fileName();
  for (std::size_t p; (p = name.find("\\\\")) != std::string::npos;) name.replace(p, 2, 1, '\\');
  FileName = name;
  return true;
}
