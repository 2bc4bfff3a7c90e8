/*
 * Fills a table with pointers to the functions that install the framework's parts and returns it
 * by value; no installer runs here. Taking each address also makes the program link the code
 * behind it.
 */
#pragma once
// Every part a framework program can name, but the web engine.

#include "designer/DesignSurface.h"
#include "dialogs/DialogForms.h"
#include "grid/SelCol.h"
#include "mainwindow/MainWindowForms.h"
#include "ora2pg/OraToPGTools.h"
#include "services/KalvTradText.h"
#include "startup/FrameworkStart.h"
#include "theme/SelColor.h"

inline kvz::TFrameworkParts AllParts() {
  kvz::TFrameworkParts p;
  p.Grid = &kvz::InstallGridForms;
  p.Dialogs = &kvz::InstallDialogForms;
  p.MainWindowForms = &kvz::InstallMainWindowForms;
  p.Designer = &kvz::InstallDesignSurface;
  p.TranslationEditors = &RegisterKalvTradForms;
  p.ColourPicker = &kvz::RegisterSelColor;
  p.OraToPG = &InstallOraToPGTranslation;
  return p;
}
