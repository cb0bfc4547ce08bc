#pragma once
// Printing and saving the console windows' texts: the print chooser and the one text
// printer, and the save chooser with the extension always appended.
#include <string>

class ZafWindow;

// Prints text (CR LF lines) as the document; singlePage keeps it to one page a copy.
// Answers the pages put out, 0 when the user cancelled, below 0 on failure (reported).
int PrintConsoleText(ZafWindow* owner, const std::string& document, const std::string& text, bool singlePage);

// Asks for a name (filter from filterFormat with the pattern "*" + extension, in the
// text directory), appends the extension, writes the text atomically and reports the
// result. False when cancelled or failed.
bool SaveConsoleText(ZafWindow* owner, const char* filterFormat, const char* extension, const std::string& text);
