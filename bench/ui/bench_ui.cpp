// Start-up to the first painted frame: a frameless form with 50 kernel controls next to a plain Qt
// window with the same 50 child widgets. Each iteration starts this program again in a child mode, so
// the time includes loading, creating the application object, building the window and painting it.
#include <pf/ui/testing.h>

#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace pf::ui;

namespace {

constexpr int kControls = 50;
std::string g_self;

class Face : public CustomControl {
public:
  explicit Face(pf::rtl::Component* owner) : CustomControl(owner) {}

protected:
  void paint() override {
    Canvas& c = canvas();
    Rect r = clientRect();
    c.brush().setColor(0xF0F0F0);
    c.pen().setColor(0xA0A0A0);
    c.rectangle(r);
    c.brush().setStyle(bsClear);
    c.drawText(caption(), r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
};

int runKernelForm(int argc, char** argv) {
  test::initApplication(argc, argv);
  auto* form = new Form(nullptr);
  form->setBorderStyle(bsNone);
  form->setBounds(0, 0, 640, 360);
  bool painted = false;
  form->onPaint = [&](pf::rtl::Component*) { painted = true; };
  for (int i = 0; i < kControls; ++i) {
    auto* c = new Face(form);
    c->setBounds(10 + (i % 5) * 120, 10 + (i / 5) * 30, 110, 26);
    c->setCaption("Item " + std::to_string(i));
    c->setParent(form);
  }
  form->show();
  while (!painted) Application::instance().handleMessage();
  std::_Exit(0);
}

int runPlainWindow(int argc, char** argv) {
  test::initApplication(argc, argv);
  test::showPlainWindow(kControls, 640, 360);
  std::_Exit(0);
}

double timeChild(const char* mode) {
  auto t0 = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    setenv("QT_QPA_PLATFORM", getenv("QT_QPA_PLATFORM") ? getenv("QT_QPA_PLATFORM") : "offscreen", 1);
    execl(g_self.c_str(), g_self.c_str(), mode, static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  auto t1 = std::chrono::steady_clock::now();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return std::chrono::duration<double>(t1 - t0).count();
}

void BM_KernelFormFirstPaint(benchmark::State& state) {
  for (auto _ : state) {
    double s = timeChild("--child=kernel");
    if (s < 0) state.SkipWithError("child failed");
    state.SetIterationTime(s);
  }
}

void BM_PlainQtWindowFirstPaint(benchmark::State& state) {
  for (auto _ : state) {
    double s = timeChild("--child=qt");
    if (s < 0) state.SkipWithError("child failed");
    state.SetIterationTime(s);
  }
}

BENCHMARK(BM_KernelFormFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_PlainQtWindowFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--child=kernel") == 0) return runKernelForm(argc, argv);
  if (argc > 1 && std::strcmp(argv[1], "--child=qt") == 0) return runPlainWindow(argc, argv);
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  g_self = n > 0 ? std::string(buf, static_cast<size_t>(n)) : argv[0];
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
