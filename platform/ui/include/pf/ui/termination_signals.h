#pragma once
// The termination signals of the process, taken through the application's event loop.

namespace pf::ui {

// From now on SIGTERM, SIGINT and SIGHUP end the run as closing the main form does: the application is told to
// end, open modal forms and the toolkit's dialogs answer Cancel, and the main loop returns to the program, which
// closes what it keeps. The handlers only wake the loop; the first signal gives the three their default action
// back, so a second one ends a program that no longer gets back to its loop. Call once the application object
// exists; later calls do nothing.
void endRunOnTerminationSignals();

}  // namespace pf::ui
