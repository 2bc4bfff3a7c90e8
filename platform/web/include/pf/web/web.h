#pragma once
// The web engine for pf::ui::WebView. Call install() once at start-up, before the application object exists.

namespace pf::web {

// Gives web views their engine. Programs keep the engine's sandbox; a test run as root turns it off with
// QTWEBENGINE_DISABLE_SANDBOX=1 in its environment.
void install();
// Whether install() ran.
bool installed();

}  // namespace pf::web
