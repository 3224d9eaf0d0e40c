#pragma once

namespace tuvek {

// What assistive technologies (and any other program on the accessibility bus) read of a password field
// is what the screen shows: the dots, never the password. Qt Quick's own accessible text field reports
// the real text as its value, its text and in its text-change events whatever the echo mode, and in
// Qt 6.4 loses a password field's name; this replaces it for every text input with one that reports the
// text shown, the "password" state while the text is hidden (screen readers then say "password text")
// and the field's accessible name, and masks the text-change events of fields that hide their text. Built on Qt's public accessibility interfaces only, so the same
// code serves AT-SPI on Linux and UI Automation on Windows. Installed by loadRoot(); later calls do nothing
// more than keep it first in line.
void installPasswordAccessibility();

} // namespace tuvek
