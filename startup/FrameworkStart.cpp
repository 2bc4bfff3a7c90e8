#include "startup/FrameworkStart.h"

#include <cstdlib>

#include "data/KalvDBCtrl32Global.h"
#include "data/KalvDBDataModule.h"
#include "data/KalvErrors.h"
#include "dialogs/KalvProgres.h"
#include "forms/KalvButtonsLink.h"
#include "forms/KalvForms.h"
#include "forms/KalvMessage.h"
#include "forms/KalvTitle.h"
#include "forms/ToolTip.h"
#include "pf/os/process.h"
#include "pf/rtl/startup.h"
#include "pf/ui/application.h"
#include "pf/ui/termination_signals.h"
#include "services/KalvCalcForm.h"
#include "services/KalvCtrl32Global.h"
#include "services/KalvHolderForm.h"
#include "services/KalvMultiLangDlg.h"
#include "services/KalvTranslate.h"
#include "services/KalvUtilsUI.h"
#include "services/KalvUtils.h"
#include "services/OptiuniVizualizare.h"
#include "services/Texte.h"
#include "theme/KalvImageSource.h"

namespace kvz {

namespace {

// Every unit is registered here, not only by its own static start: a unit whose object file nothing else pulls into
// the program would otherwise never start.
void StartUnits() {
  RegisterServicesUnits();
  RegisterMessagesUnit();
  RegisterPerfKeysUnit();
  RegisterDataUnits();
  RegisterLookUnits();
  RegisterBusyClockUnit();
  RegisterFormsPaletteUnit();
  pf::rtl::Startup::runInit();
  CreateTextModules();  // no-op when the ordered start already made them
}

// The forms of the run read their texts from the translation store of the current language.
void ConnectTranslationStore() {
  SetTranslationStore(
      [](const std::string& Name) -> IKalvReader* {
        TKalvPersistenceTrad::SetPersistencePath(Name);
        return TKalvPersistenceTrad::GetReader();
      },
      [] { TKalvPersistenceTrad::ReleaseReader(); });
}

// The services' long work (rebuilding the translation files) shows the progress window and can be cancelled there.
void ConnectProgressWindow() {
  auto& h = KalvProgressHooks();
  h.Start = [](const std::string& Title, const std::string& Text, int Max) {
    StartProgres(nullptr, nullptr, nullptr, Title, true);
    InitProgres(Text, 0, Max, Title);
  };
  // True stops the work: only the window's cancel button does.
  h.Step = [](const std::string& Text) {
    StepProgres(Text);
    return ProgresCancelled();
  };
  h.Stop = [] { StopProgres(); };
}

void ConnectScreenServices() {
  g_PrimaryScreenSizeHook = [] { return pf::rtl::Size(pf::ui::screen().width(), pf::ui::screen().height()); };
  g_DataServices.SetBusyCursor = [](bool Busy) {
    pf::ui::screen().setCursor(Busy ? pf::ui::crHourGlass : pf::ui::crDefault);
  };
  DocumentOpenerHooks().ShowError = [](const std::string& Text) {
    ShowKalvMessage(Text, "", mtError, mbOKOnly, mbOK);
  };
  // A program already running is raised instead of started a second time.
  DocumentOpenerHooks().BringToFront = [](int Pid) { pf::ui::raiseProcessWindows(Pid); };
}

void StartFormFamily(pf::ui::Application& App) {
  LinkButtonsIntoForms();
  InstallKalvMessageHost();
  InstallMsgHolderWindow();
  InstallDataComponentList();
  ConnectTranslationStore();
  // A form's operand goes to the open calculator.
  SetCalculatorAdd([](pf::rtl::Component* Calculator, double X) {
    if (auto* calc = dynamic_cast<TFrmSmartComp*>(Calculator)) calc->SCAdd(X);
  });
  ConnectProgressWindow();
  ConnectScreenServices();
  // The data layer stays free of the user interface: it waits for its stored-procedure worker through this pump
  // and reports through the application's one exception handler.
  g_DataServices.ProcessMessages = [&App] { App.processMessages(); };
  App.onException = [](pf::rtl::Component* Sender, const std::exception& E) {
    if (g_KalvGlobalException)
      g_KalvGlobalException->OnException(Sender, E);
    else
      pf::ui::Application::instance().showException(E);
  };
}

// A restart asked for during the run (a theme change closes the main window for it) is carried out once the program
// ends, after its main loop has returned and its own main has finished what it does after the loop.
void RestartAtProgramEnd() {
  // What the restart reads is made now: it then outlives the routine run at exit.
  (void)pf::os::arguments();
  std::atexit([] { RestartProgram(); });
}

void StartPart(TFrameworkPartStart Start) {
  if (Start) Start();
}

}  // namespace

pf::ui::Application& StartFrameworkProgram(int& argc, char** argv, const TFrameworkParts& Parts) {
  // A framework program has a user in front of it: its messages, questions and progress window are shown.
  g_InteractiveUI = true;
  if (pf::ui::Application::exists()) return pf::ui::Application::instance();
  pf::os::keepFreedMemory();
  StartPart(Parts.Web);
  pf::ui::Application& App = pf::ui::Application::initialize(argc, argv);
  pf::ui::endRunOnTerminationSignals();
  RestartAtProgramEnd();
  // The language is fixed before any text is made or translated: the text modules, the toolkit's own dialogs
  // and every form then speak it.
  FixProgramLanguage();
  StartUnits();
  if (Ml) TranslateTextModule(Ml);
  App.setToolkitLanguage(g_Language.empty() ? "RO" : g_Language);
  StartFormFamily(App);
  // Said once the program runs its first window: the start went on without the local lexicon it could not read.
  App.queue([] { TellUnreadableLocalLexicon(); });
  StartPart(Parts.Grid);
  StartPart(Parts.Dialogs);
  StartPart(Parts.MainWindowForms);
  StartPart(Parts.Designer);
  StartPart(Parts.TranslationEditors);
  StartPart(Parts.ColourPicker);
  StartPart(Parts.OraToPG);
  return App;
}

}  // namespace kvz
