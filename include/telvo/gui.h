/* Exports of the interface library: window classes, the main window, the
   message window factory, default alert handling and the drawing helpers. */
#pragma once

#include <stdint.h>

#include "telvo/types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Status strips: 49 cells of 16 x 16 (cell n at x = 16n), plain and highlighted;
   mark strips: 5 cells of 10 x 15, plain and highlighted; the logo. */
#define ICQ_BMP_LOGO 90
#define ICQ_BMP_STATUS 200
#define ICQ_BMP_STATUS_HILITE 201
#define ICQ_BMP_MARKS 202
#define ICQ_BMP_MARKS_HILITE 203
#define ICQ_STATUS_CELLS 49
#define ICQ_MARK_CELLS 5

/* Control id of the main window's contact list. */
#define ICQ_ID_CONTACTLIST 106

/* Registers the interface's window classes and hands the core its window host
   (positions, fonts, the interface thread). Call once on the interface thread,
   after the QApplication exists. anchor is unused. 0. */
int ICQRegisterClasses(void* anchor);
/* Creates the main window (hidden) and sets it up; it registers itself with the
   core (ICQRegister) and shows itself. The client window, 0 on failure. */
TelvoWindow ICQCreateMainWindow(ICQSession* session, TelvoProfile profile);
/* The user record of the selected contact row of the window holding control 106. */
ICQUser* ICQQuerySelected(TelvoWindow window);
/* Default handling of character messages and core alerts (5206 to 5209):
   1 when handled. Alert boxes never block: they are window-modal to window.
   A fatal alert closes the main window once the user pressed Ok; after the
   refused-password alert (7502) the logon-again hook runs instead, when set. */
int ICQDefMsgProc(ICQSession* session, TelvoWindow window, uint32_t message, TelvoParam first,
                  TelvoParam second);
/* Called on the interface thread after the refused-password alert: asks for
   the password again and logs on, or closes the main window. */
typedef void (*ICQLogonAgainHook)(ICQSession* session);
void ICQSetLogonAgainHook(ICQLogonAgainHook hook);
/* The message window factory given to ICQRegister: a hidden message window of
   type; its client handle, 0 on failure. */
TelvoWindow ICQCreateMsgWindow(ICQSession* session, int type, void* data);
/* Draws one 16 x 16 cell (or 10 x 15 mark) of strip at (x, y) = its lower left
   corner in a painter whose origin is the top left; painter is a QPainter*.
   1 when drawn. */
int DrawICQBitmap(void* painter, int strip, int cell, int x, int y);
/* Moves, sizes and shows the child control id of parent, or hides it when cx or
   cy is not above 0. Coordinates have their origin at the parent's bottom left. */
void ICQPlaceOrHide(TelvoWindow parent, int id, int x, int y, int cx, int cy);

#ifdef __cplusplus
}

class QWidget;
class QPixmap;

namespace telvo::gui {

// The strip bitmap of an id above (generated once, shared).
const QPixmap& stripPixmap(int strip);
// placeOrHide for widgets: the child with the dynamic property "controlId" == id.
void placeOrHide(QWidget* parent, int id, int x, int y, int cx, int cy);
// The child of parent carrying "controlId" == id, or null.
QWidget* controlById(QWidget* parent, int id);

}  // namespace telvo::gui

#endif /* __cplusplus */
