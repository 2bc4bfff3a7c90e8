// Installs a structure archive into PostgreSQL the way an administrator does - login form, password dialog, file
// dialog, then the install button - with the windows offscreen and the dialogs scripted, and prints the wall time
// of the install, the load's stage times from its trace and the process's peak resident memory.
//
//   bench_install ARCHIVE.zip DATABASE [SESSIONS]    (server from PF_TEST_PG_HOST/PORT/USER/PASSWORD)
//
// SESSIONS goes into DBParams.ini [DB] LoadSessions= beside the program; without it the installer's default.

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>
#include <memory>
#include <string>

#include "answering_message_host.h"
#include "data/KalvSQLConnection.h"
#include "installer/FileUtils.h"
#include "installer/LoginInstallFrm.h"
#include "installer/MainInstallFrm.h"
#include "installer/PasswConfirmFrm.h"
#include "pf/os/folders.h"
#include "pf/ui/dialogs.h"
#include "pf/ui/testing.h"
#include "services/KalvCtrl32Global.h"
#include "services/KalvHolder.h"
#include "services/KalvMultiLangDlg.h"
#include "services/Texte.h"

namespace fs = std::filesystem;

namespace {


kvz::testing::AnsweringMessageHost g_Answers;
std::vector<std::string>& g_Shown = g_Answers.shown;

std::string Env(const char* Name) {
  const char* v = std::getenv(Name);
  return v ? v : "";
}

long PeakRssKb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: %s ARCHIVE.zip DATABASE [SESSIONS]\n", argv[0]);
    return 2;
  }
  const std::string zip = fs::absolute(argv[1]).string();
  const std::string database = argv[2];
  pf::ui::test::initApplication(argc, argv);
  CreateTextModules();

  const fs::path dir = fs::temp_directory_path() / ("kvz-bench-install-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  pf::os::setProgramDir(dir.string() + "/");
  pf::os::setDataDir(dir.string() + "/");
  if (argc == 4) std::ofstream(dir / "DBParams.ini") << "[DB]\nPOSTGRES=1\nLoadSessions=" << argv[3] << "\n";
  // The load's stage lines, as the message stack shows them.
  std::vector<std::string> stages;
  g_TraceListener = std::make_unique<TKalvTraceListener>();
  g_TraceListener->OnTraceMessage = [&stages](const std::string& Line) {
    if (Line.rfind(" time ", 0) == 0) stages.push_back(Line.substr(6));
  };
  g_InteractiveUI = true;
  g_PostgreSQL = true;
  kvz::testing::AnsweringMessageHost& host = g_Answers;
  SetKalvMessageHost(&host);

  g_DBName = database;
  g_ServerAlias = "BENCH";
  g_ServerHost = Env("PF_TEST_PG_HOST");
  g_ServerPort = Env("PF_TEST_PG_PORT");
  FrmMainInstall = new TFrmMainInstall(nullptr);
  {
    std::unique_ptr<TFrmLoginInstall> login(new TFrmLoginInstall(nullptr));
    pf::ui::test::onNextModal([](pf::ui::Form& F) {
      auto& L = static_cast<TFrmLoginInstall&>(F);
      L.oUsers->setText(Env("PF_TEST_PG_USER"));
      L.oPassw->setText(Env("PF_TEST_PG_PASSWORD"));
      L.oOkClick(&L);
    });
    if (login->showModal() != pf::ui::mrOk) {
      std::fprintf(stderr, "bench_install: login failed\n");
      return 1;
    }
  }
  const long rssBeforeKb = PeakRssKb();

  pf::ui::ScriptedDialogs dialogs;
  dialogs.chooseFile(zip);
  pf::ui::test::onNextModal([](pf::ui::Form& F) {
    auto& D = static_cast<TFrmPasswConfirm&>(F);
    D.oEdPass1->setText("Adm1n#Pa55$x");
    D.oEdPass2->setText("Adm1n#Pa55$x");
    D.oBtOkClick(&D);
  });
  const auto t0 = std::chrono::steady_clock::now();
  FrmMainInstall->oBtnInstallClick(FrmMainInstall);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  const long rssPeakKb = PeakRssKb();

  const std::string done = Ml6->mlInstalareTerminataCuSucces.Text();
  bool ok = false;
  for (const std::string& m : g_Shown) {
    std::fprintf(stderr, "bench_install: message: %s\n", m.c_str());
    ok = ok || m == done;
  }
  const std::string missing = g_InstallConnection
                                  ->execScalar("SELECT count(*) FROM zadazivuz.date_hash WHERE obj_linecount > 0 "
                                               "AND obj_loaded IS DISTINCT FROM obj_linecount")
                                  .asString();
  const std::string rows = g_InstallConnection->execScalar("SELECT sum(obj_loaded) FROM zadazivuz.date_hash").asString();

  delete FrmMainInstall;
  FrmMainInstall = nullptr;
  SetKalvMessageHost(nullptr);
  fs::remove_all(dir);

  g_TraceListener.reset();
  for (const std::string& st : stages) std::printf("stage %s\n", st.c_str());
  std::printf("install_seconds=%.3f\nrows_loaded=%s\ntables_short=%s\nrss_before_install_kb=%ld\npeak_rss_kb=%ld\n",
              seconds, rows.c_str(), missing.c_str(), rssBeforeKb, rssPeakKb);
  if (!ok || missing != "0") {
    std::fprintf(stderr, "bench_install: the install did not finish with every row\n");
    return 1;
  }
  return 0;
}
