#pragma once
// A touch on a key of the on-screen keyboard, where the user's finger lands.
#include <gtest/gtest.h>

#include <string>

#include "grid/KalvAlphaKeysForm.h"
#include "pf/ui/testing.h"

inline void PressPadKey(kvz::TFrmAlphaKeys& pad, const std::string& key) {
  kvz::TKalvGlassButton* b = pad.Key(key);
  ASSERT_NE(b, nullptr) << key;
  pf::ui::test::click(*b, pf::ui::test::centre(*b));
  pf::ui::test::pump(1);
}
