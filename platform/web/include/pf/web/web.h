#pragma once
// The web engine for pf::ui::WebView. Call install() once at start-up, before the application object exists.

namespace pf::web {

// Gives web views their engine. Programs keep the engine's sandbox: run by root with the sandbox on, the engine
// is not started (it would end the program) and each web view shows why and the way out
// (pf::ui::WebView::engineFault).
void install();
// Whether install() ran.
bool installed();

}  // namespace pf::web
