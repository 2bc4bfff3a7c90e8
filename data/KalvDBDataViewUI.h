#pragma once
// The window side of the data views (kvz_data_ui): installs g_ViewFormServices with the application's forms. The
// dialogs part of the start-up calls it (InstallDialogForms).

void InstallViewFormServices();
