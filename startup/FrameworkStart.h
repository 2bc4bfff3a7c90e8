#pragma once
// The one start-up of every framework program: the application, the language of the run, the framework's units
// in their fixed order (globals, text modules, messages, data layer, look, form family) and then the parts the
// program names, each wired into the hooks of the layers below it. A part is its library's entry point, so a
// program links only the parts it names; a part left out keeps its hooks unset (see docs/ARCHITECTURE.md).

namespace pf::ui {
class Application;
}

namespace kvz {

using TFrameworkPartStart = void (*)();

// The parts a program may name; started in this order, after the form family. The web engine is the exception:
// it must exist before the application object, so it starts first of all.
struct TFrameworkParts {
  TFrameworkPartStart Grid = nullptr;             // InstallGridForms (grid/SelCol.h)
  TFrameworkPartStart Dialogs = nullptr;          // InstallDialogForms (dialogs/DialogForms.h)
  TFrameworkPartStart MainWindowForms = nullptr;  // InstallMainWindowForms (mainwindow/MainWindowForms.h)
  TFrameworkPartStart Designer = nullptr;         // InstallDesignSurface (designer/DesignSurface.h)
  TFrameworkPartStart TranslationEditors = nullptr;  // RegisterKalvTradForms (services/KalvTradText.h)
  TFrameworkPartStart ColourPicker = nullptr;     // RegisterSelColor (theme/SelColor.h)
  TFrameworkPartStart OraToPG = nullptr;          // InstallOraToPGTranslation (ora2pg/OraToPGTools.h)
  TFrameworkPartStart Web = nullptr;              // pf::web::install (pf/web/web.h)
};

// Creates the application (once per process; a second call returns the same one), fixes the language from
// Defaults.Ini and Traducere.dat beside the program, starts the framework and the named parts. It also arranges the
// restart at program end: when the run asked for one (a theme change, `RestartForTheme`), the program starts again
// with the same parameters once it ends, after its main loop has returned and its main has finished; the program
// itself calls nothing for it.
pf::ui::Application& StartFrameworkProgram(int& argc, char** argv, const TFrameworkParts& Parts = {});

}  // namespace kvz
