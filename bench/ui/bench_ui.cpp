// Start-up to the first painted frame: a frameless form with 50 kernel controls next to a plain Qt
// window with the same 50 child widgets. Each iteration starts this program again in a child mode, so
// the time includes loading, creating the application object, building the window and painting it.
#include <pf/ui/stdctrls.h>
#include <pf/ui/testing.h>

#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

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

// A key pressed and released on a focused control that draws itself, through the kernel's key road (hooks, the
// form's preview, the control's handlers), the event loop run after each key.
void BM_KernelKeyDownUp(benchmark::State& state) {
  std::unique_ptr<Form> form(new Form(nullptr));
  form->setBounds(0, 0, 320, 200);
  auto* c = new Face(form.get());
  c->setParent(form.get());
  c->setBounds(10, 10, 110, 26);
  c->setTabStop(true);
  int downs = 0;
  c->onKeyDown = [&](pf::rtl::Component*, int&, ShiftState) { ++downs; };
  form->show();
  test::pump();
  c->setFocus();
  for (auto _ : state) {
    test::key(*c, VK_DOWN);
    test::keyUp(*c, VK_DOWN);
  }
  if (downs != static_cast<int>(state.iterations())) state.SkipWithError("a key was not heard once");
}

// A form of N controls built, shown, given the focus, hovered, and freed: what the kernel remembers of its controls
// goes as they go.
void BM_KernelFormOfControlsFreed(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    std::unique_ptr<Form> form(new Form(nullptr));
    form->setBorderStyle(bsNone);
    form->setBounds(0, 0, 640, 480);
    Face* last = nullptr;
    for (int i = 0; i < n; ++i) {
      last = new Face(form.get());
      last->setBounds((i % 20) * 30, (i / 20) * 20 % 460, 28, 18);
      last->setTabStop(true);
      last->setParent(form.get());
    }
    form->show();
    last->setFocus();
    test::moveMouse(*last, {4, 4});
    form.reset();
    test::pump();
  }
}

// A form's controls created as a form description creates them: each one named, owned by the form and placed on
// it, and then the form freed. Each new component is announced to the owner's components, so the cost per control
// must not grow with their number: the time should double with N, freeing included. Freeing is measured two ways
// side by side: the form freed whole (its windows taken down in one pass), and each control first taken out of the
// form's window one by one, the way freeing went before (the toolkit walks every window left at each one).
void BM_FormControlsCreated(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const bool oneByOne = state.range(1) != 0;
  double created = 0, freed = 0;
  for (auto _ : state) {
    std::unique_ptr<Form> form(new Form(nullptr));
    form->setBorderStyle(bsNone);
    form->setBounds(0, 0, 640, 480);
    std::vector<Control*> controls;
    controls.reserve(static_cast<std::size_t>(n));
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < n; ++i) {
      Control* c = nullptr;
      switch (i % 3) {
        case 0: c = new Label(form.get()); break;
        case 1: c = new Edit(form.get()); break;
        default: c = new Face(form.get()); break;
      }
      c->setName("Ctl" + std::to_string(i));
      c->setBounds((i % 20) * 30, (i / 20) * 20 % 460, 28, 18);
      c->setParent(form.get());
      controls.push_back(c);
    }
    const auto made = std::chrono::steady_clock::now();
    // What the toolkit posted for the new windows is delivered first, as a program's event loop does between
    // building a form and freeing it (otherwise each window freed would search the queue for its own events).
    test::pump();
    const auto pumped = std::chrono::steady_clock::now();
    if (oneByOne)
      for (auto it = controls.rbegin(); it != controls.rend(); ++it) (*it)->setParent(nullptr);
    form.reset();
    test::pump();
    const auto stop = std::chrono::steady_clock::now();
    created += std::chrono::duration<double>(made - start).count();
    freed += std::chrono::duration<double>(stop - pumped).count();
    state.SetIterationTime(std::chrono::duration<double>((made - start) + (stop - pumped)).count());
  }
  state.counters["controls"] = n;
  state.counters["create_ms"] = benchmark::Counter(created * 1000, benchmark::Counter::kAvgIterations);
  state.counters["free_ms"] = benchmark::Counter(freed * 1000, benchmark::Counter::kAvgIterations);
  state.SetLabel(oneByOne ? "freed: each control taken out first (before)" : "freed: the form whole");
}

BENCHMARK(BM_KernelKeyDownUp)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FormControlsCreated)
    ->ArgsProduct({{1000, 2000, 4000, 8000, 16000}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KernelFormOfControlsFreed)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KernelFormFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_PlainQtWindowFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--child=kernel") == 0) return runKernelForm(argc, argv);
  if (argc > 1 && std::strcmp(argv[1], "--child=qt") == 0) return runPlainWindow(argc, argv);
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  g_self = n > 0 ? std::string(buf, static_cast<size_t>(n)) : argv[0];
  test::initApplication(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
