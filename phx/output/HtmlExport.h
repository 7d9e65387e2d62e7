// RunHtmlExport: the album window's "save as HTML" command. The user chooses a template,
// title, format, folder and size limit (HtmlDialog); every file of the template is
// expanded into the folder (ConvertHtml) over the pane's marked photos, or all of them
// when none is marked; the list file names what was written, so that a failed export
// removes exactly that and nothing else. At the end the user may open the index page.
#pragma once
#include <windows.h>

#include <string>

class PhxPane;

void RunHtmlExport(PhxPane& pane);

// Opens "index.htm" of the folder in the browser when the user asks for it, the
// confirmation centred on (x, y).
void OpenHtmlIndex(const std::string& folder, int x, int y);
