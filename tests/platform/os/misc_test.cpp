// Clock, random numbers, environment and threads.

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

#include "pf/os/clock.h"
#include "pf/os/env.h"
#include "pf/os/random.h"
#include "pf/os/thread.h"
#include "pf/rtl/exceptions.h"

using namespace pf::os;

TEST(ClockTest, DeadlinesCountMonotonicTime) {
  EXPECT_TRUE(Deadline(0).expired());
  Deadline later(60'000);
  EXPECT_FALSE(later.expired());
  EXPECT_LE(later.remainingMs(), 60'000);

  const std::int64_t start = nowMs();
  const std::int64_t startTicks = perfCounter();
  sleepMs(20);
  EXPECT_GE(nowMs() - start, 20);
  EXPECT_GE(perfCounter() - startTicks, 20 * perfFrequency() / 1000);
}

TEST(RandomTest, TheSameSeedGivesTheSameSequence) {
  Random a(12345), b(12345), c(54321);
  std::vector<int> sa, sb, sc;
  for (int i = 0; i < 50; ++i) {
    sa.push_back(a.random(4000));
    sb.push_back(b.random(4000));
    sc.push_back(c.random(4000));
  }
  EXPECT_EQ(sa, sb);
  EXPECT_NE(sa, sc);
}

TEST(RandomTest, FollowsThePascalGenerator) {
  // seed' = seed * 0x08088405 + 1, result = seed' * n >> 32
  Random r(0);
  EXPECT_EQ(r.random(100), 0);  // seed 1
  EXPECT_EQ(r.seed(), 1u);
  EXPECT_EQ(r.random(1000), static_cast<int>((std::uint64_t{0x08088406} * 1000) >> 32));
  EXPECT_EQ(r.random(0), 0);
  EXPECT_EQ(r.random(-5), 0);
}

TEST(RandomTest, ValuesStayInRangeAndCoverIt) {
  Random r;
  r.randomize();
  std::set<int> seen, secure;
  for (int i = 0; i < 2000; ++i) {
    const int v = r.random(7);
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 7);
    seen.insert(v);
    const std::uint32_t s = secureUniform(7);
    ASSERT_LT(s, 7u);
    secure.insert(static_cast<int>(s));
    const double f = r.random();
    ASSERT_GE(f, 0.0);
    ASSERT_LT(f, 1.0);
  }
  EXPECT_EQ(seen.size(), 7u);
  EXPECT_EQ(secure.size(), 7u);
  EXPECT_EQ(secureUniform(1), 0u);
  EXPECT_EQ(secureUniform(0), 0u);
  EXPECT_LT(secureUniform(0xFFFFFFFFu), 0xFFFFFFFFu);
}

TEST(EnvTest, SetReadAndRemove) {
  setEnv("PF_OS_TEST_VAR", "a=b c");
  EXPECT_TRUE(hasEnv("PF_OS_TEST_VAR"));
  EXPECT_EQ(getEnv("PF_OS_TEST_VAR"), "a=b c");
  unsetEnv("PF_OS_TEST_VAR");
  EXPECT_FALSE(hasEnv("PF_OS_TEST_VAR"));
  EXPECT_EQ(getEnv("PF_OS_TEST_VAR"), "");
  EXPECT_THROW(setEnv("BAD=NAME", "x"), pf::rtl::EOSError);
}

namespace {

class FnThread : public Thread {
public:
  explicit FnThread(std::function<void(FnThread&)> body) : body_(std::move(body)) {}
  ~FnThread() override { waitFor(); }
  using Thread::terminated;

protected:
  void execute() override { body_(*this); }

private:
  std::function<void(FnThread&)> body_;
};

}  // namespace

TEST(ThreadTest, TheEscapingExceptionIsKeptForTheWaiter) {
  FnThread t([](FnThread&) { throw std::runtime_error("worker failed"); });
  EXPECT_FALSE(t.started());
  t.start();
  t.waitFor();
  EXPECT_TRUE(t.finished());
  ASSERT_TRUE(t.fatalException());
  try {
    std::rethrow_exception(t.fatalException());
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "worker failed");
  }
  EXPECT_THROW(t.start(), pf::rtl::EInvalidOperation);
}

TEST(ThreadTest, TerminateIsSeenByExecute) {
  std::atomic<int> loops{0};
  FnThread t([&](FnThread& self) {
    while (!self.terminated()) {
      ++loops;
      sleepMs(1);
    }
  });
  t.start();
  while (loops == 0) sleepMs(1);
  t.terminate();
  t.waitFor();
  EXPECT_TRUE(t.finished());
  EXPECT_FALSE(t.fatalException());
}

TEST(ThreadTest, SynchronizeGoesThroughTheHookOnlyFromWorkers) {
  EXPECT_TRUE(isMainThread());
  int hookCalls = 0;
  bool ranOnWorker = true;
  Thread::setSynchronizeHook([&](const std::function<void()>& fn) {
    ++hookCalls;
    fn();
  });
  Thread::synchronize([] {});
  EXPECT_EQ(hookCalls, 0);

  FnThread t([&](FnThread&) {
    ranOnWorker = !isMainThread();
    Thread::synchronize([] {});
  });
  t.start();
  t.waitFor();
  Thread::setSynchronizeHook({});
  EXPECT_TRUE(ranOnWorker);
  EXPECT_EQ(hookCalls, 1);
}
