/*
 * Initialises the UI application before GoogleTest runs the linked tests.
 */
#include <pf/ui/testing.h>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
  pf::ui::test::initApplication(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
