// ScreenCapture.cpp: the display's pixels through a connection of its own.
#include "ScreenCapture.h"

// Xlib's macros (None, Bool, Status, ...) stay in this file.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace kovtest {

namespace {

// The 8-bit channel of aPixel under aMask.
unsigned char channel(unsigned long aPixel, unsigned long aMask) {
  if (aMask == 0) return 0;
  int shift = 0;
  while (((aMask >> shift) & 1) == 0) ++shift;
  unsigned long value = (aPixel & aMask) >> shift;
  unsigned long top = aMask >> shift;
  return static_cast<unsigned char>(value * 255 / top);
}

}  // namespace

wxImage captureScreen(const wxRect& anArea) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return wxImage();
  wxImage picture;
  // Xlib ends the program on a request outside the screen: keep within it.
  int screen = DefaultScreen(display);
  wxRect area = anArea.Intersect(
      wxRect(0, 0, DisplayWidth(display, screen), DisplayHeight(display, screen)));
  XImage* pixels = area.IsEmpty() ? nullptr
                                  : XGetImage(display, DefaultRootWindow(display), area.x, area.y,
                                              static_cast<unsigned>(area.width),
                                              static_cast<unsigned>(area.height), AllPlanes,
                                              ZPixmap);
  if (pixels != nullptr) {
    picture.Create(area.width, area.height);
    for (int y = 0; y < area.height; ++y) {
      for (int x = 0; x < area.width; ++x) {
        unsigned long pixel = XGetPixel(pixels, x, y);
        picture.SetRGB(x, y, channel(pixel, pixels->red_mask), channel(pixel, pixels->green_mask),
                       channel(pixel, pixels->blue_mask));
      }
    }
    XDestroyImage(pixels);
  }
  XCloseDisplay(display);
  return picture;
}

}  // namespace kovtest
