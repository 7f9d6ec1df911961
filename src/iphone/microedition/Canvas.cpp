/*
 * Translates between keypad codes and game actions, and passes repaint requests to the display
 * this canvas is attached to. While it is detached, those requests are dropped.
 */
#include "iphone/microedition/Canvas.h"

#include "iphone/microedition/Display.h"
#include "iphone/microedition/String.h"

namespace midp {

MIDP_CLASS_IMPL(Canvas, CanvasClass, "javax.microedition.lcdui.Canvas", nullptr)

int Canvas::getGameAction(int keyCode) const {
  switch (keyCode) {
    case '2':
      return 1;
    case '4':
      return 2;
    case '5':
      return 8;
    case '6':
      return 5;
    case '8':
      return 6;
    // Values that are already action codes pass through unchanged.
    case 1:
    case 2:
    case 5:
    case 6:
    case 8:
    case 9:
    case 10:
    case 11:
    case 12:
      return keyCode;
    default:
      return 0;
  }
}

int Canvas::getKeyCode(int gameAction) const {
  switch (gameAction) {
    case 1:
      return '2';
    case 2:
      return '4';
    case 5:
      return '6';
    case 6:
      return '8';
    // Fire and the four letter actions share one key, so the mapping does not round-trip: 9 gives
    // '5', which maps back to 8.
    case 8:
    case 9:
    case 10:
    case 11:
    case 12:
      return '5';
    case '#':
    case '*':
      return gameAction;
    default:
      return gameAction >= '0' && gameAction <= '9' ? gameAction : 0;
  }
}

void Canvas::repaint() { repaint(0, 0, getWidth(), getHeight()); }

void Canvas::repaint(int x, int y, int w, int h) {
  if (Display* d = getDisplay()) d->repaint(x, y, w, h);
}

void Canvas::serviceRepaints() {
  if (Display* d = getDisplay()) d->serviceRepaints();
}

}  // namespace midp
