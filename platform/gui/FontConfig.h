// Fontconfig's set-up on a thread of its own during start-up.
#pragma once

namespace gui {

// Fontconfig reads its configuration files and font caches when text is first laid out, a large
// part of a start. StartFontConfig has a thread read them while the program builds its window;
// WaitForFontConfig, called before the first text is laid out, waits for that thread so the
// two never read them both. Either may be called any number of times; without a start the wait
// returns at once. A thread still running when the program ends is waited for.
void StartFontConfig();
void WaitForFontConfig();

} // namespace gui
