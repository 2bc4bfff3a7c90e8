#include "../kernel_p.h"

#include <pf/ui/testing_windows.h>

#include <QGuiApplication>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace pf::ui::test {

std::uint64_t nativeWindowId(const Form& form) {
  QWidget* w = detail::widgetOf(&form);
  if (!w || !w->isWindow()) return 0;
  return static_cast<std::uint64_t>(w->winId());
}

bool askManagerToClose(const Form& form) {
  const std::uint64_t id = nativeWindowId(form);
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  xcb_connection_t* c = x11 ? x11->connection() : nullptr;
  if (!id || !c) return false;
  const char* name = "_NET_CLOSE_WINDOW";
  xcb_intern_atom_reply_t* atom =
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
  if (!atom) return false;
  xcb_client_message_event_t ev;
  std::memset(&ev, 0, sizeof ev);
  ev.response_type = XCB_CLIENT_MESSAGE;
  ev.format = 32;
  ev.window = static_cast<xcb_window_t>(id);
  ev.type = atom->atom;
  std::free(atom);
  ev.data.data32[0] = XCB_CURRENT_TIME;
  ev.data.data32[1] = 2;  // sent for the user by a pager or taskbar
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  xcb_send_event(c, 0, screen->root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                 reinterpret_cast<const char*>(&ev));
  xcb_flush(c);
  return true;
}

}  // namespace pf::ui::test
