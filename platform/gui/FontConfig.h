// Fontconfig's set-up, and Qt's font database, on a thread of their own during start-up.
#pragma once

class QFont;

namespace gui {

// Fontconfig reads its configuration files and font caches when text is first laid out, a large
// part of a start. StartFontConfig has a thread read them while the program builds its window;
// StartFontDatabase, once the application object exists, has that thread go on to fill Qt's font
// database and find the fallback fonts of `font` (the font most text uses). WaitForFontConfig,
// called before the first document text is laid out, waits for both, so fontconfig never sets
// itself up twice. Each may be called any number of times; without a start the wait returns at
// once. A thread still running when the application object is destroyed, or when the program
// ends, is waited for.
void StartFontConfig();
void StartFontDatabase(const QFont& font);
void WaitForFontConfig();

} // namespace gui
