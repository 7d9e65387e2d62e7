// TemplatePreview: the control of the HTML export dialog that shows a template's sample
// picture ("__sample.jpg" in the template's folder) at its own size, centred when it is
// smaller than the control and scrolled by the bars or the arrow keys when it is larger.
// The control is the dialog's child of class "PhxPreview"; the object lives with it.
#pragma once
#include <windows.h>

#include <string>

class XTDList;

// Registers the window class once, for dialog templates that name it.
void RegisterTemplatePreviewClass();

// Shows the sample of the named template under root in the control; an unreadable or
// missing sample leaves it empty. Nothing happens when that template is already shown.
void SetTemplatePreview(HWND control, XTDList* formats, const std::string& root, const std::string& name,
                        HPALETTE palette);
