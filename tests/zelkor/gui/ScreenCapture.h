// ScreenCapture.h: what the X display shows in a rectangle, read from the
// server itself.
//
// The toolkit's screen device context keeps a snapshot of the screen once
// it has been read (its drawing library caches sources that it did not
// draw), so a second screenshot in one process would show the first one's
// picture.  Reading the server's pixels anew each time avoids that.
#ifndef KOV_TESTS_ZELKOR_SCREEN_CAPTURE_H
#define KOV_TESTS_ZELKOR_SCREEN_CAPTURE_H

#include <wx/gdicmn.h>
#include <wx/image.h>

namespace kovtest {

// The pixels in anArea (as far as it lies on the screen) of the display named by $DISPLAY; an invalid image
// when the display or the area cannot be read.
wxImage captureScreen(const wxRect& anArea);

}  // namespace kovtest

#endif
