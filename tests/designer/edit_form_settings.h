#pragma once
// Data-editing forms keep their places and states in the settings folder: a test of them runs over a folder of its
// own, with the persistence reader and writer let go after it.

#include <gtest/gtest.h>

#include "services/KalvCtrl32Global.h"
#include "services/KalvPersistent.h"
#include "temp_program_folder.h"

struct EditFormSettingsTest : ::testing::Test {
  void SetUp() override {
    InitGlobals();
    g_SettingsFolder = folder.path();
    TKalvPersistenceConfig::SetPersistencePath("");
  }
  void TearDown() override {
    TKalvPersistenceConfig::ReleaseReader();
    TKalvPersistenceConfig::ReleaseWriter();
    TKalvPersistenceConfig::SetPersistencePath("");
    g_SettingsFolder.clear();
  }
  TempProgramFolder folder;
};
