#pragma once
// The window side of the data views (kvz_data_ui): installs g_ViewFormServices with the application's forms. It is
// registered with the ordered start-up when this unit is linked; a program that uses the views' forms without
// referring to anything else of the unit calls InstallViewFormServices once after start-up.

void InstallViewFormServices();
