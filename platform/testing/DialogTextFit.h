// Whether the texts of a dialog's controls fit them, for the programs' tests that make every
// dialog template of a program (and of the libraries it shows) as the program makes it, under
// the program's own font, and look for texts a user would see cut off.
//
// Each static text, push button, check box, radio button and group box of a made dialog is
// measured in the font the control has (WM_GETFONT) against its client rectangle:
//   - a static text that wraps (SS_LEFT, SS_CENTER, SS_RIGHT) is broken into lines at the
//     control's width as the control breaks Japanese text (between any two double-byte or
//     half-width katakana characters, at the spaces between single-byte words, at each line
//     feed; each piece measured with GetTextExtentPoint32A); it misfits when a word is wider than
//     the control, or when it needs more lines than the control shows whole (lines of the
//     font's height and external leading; a control lower than one line shows one);
//   - a static text of one line (SS_SIMPLE, SS_LEFTNOWORDWRAP) and a button's text misfit when
//     wider than their room: the client width, less the box and its gap for a check box or a
//     radio button, less the frame for a push button, less the frame and indents for a group
//     box's caption. A multi-line button (BS_MULTILINE) wraps as a static does.
// The mnemonic marks ('&') are taken out as the controls do (SS_NOPREFIX keeps them); icons,
// pictures, owner-drawn and empty controls are not looked at.
#pragma once

#include <windows.h>

#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace textfit {

struct Misfit {
  int controlId = 0;
  std::string kind;  // "static", "button", "check box", "radio button", "group box"
  std::string text;  // as the control shows it
  SIZE needed{};     // the text's extent (a wrapped text: its whole block)
  SIZE room{};       // what the control gives it
};

// The integer names of the module's dialog templates, in increasing order.
std::vector<int> DialogTemplateIds(HMODULE module);

// The controls of a made dialog whose texts do not fit them.
std::vector<Misfit> MisfitTexts(HWND dialog);

// The static texts of one line in a made dialog (any kind above, not centred on the height)
// whose letters reach below the control: a static draws from its top, and one lower than its
// font cuts off the letters' feet that are drawn that low. The rows the letters are drawn in
// are measured, not the font's height. Each as a misfit of the kind kCutBelow; needed is the
// text's width and the depth its letters reach.
constexpr const char* kCutBelow = "static cut below";
std::vector<Misfit> StaticsCutBelow(HWND dialog);

// The controls of a made dialog that start inside a group box, below the line its caption
// takes, and do not end inside its frame: the control lies over the frame's line (an etched
// line of two dots inside the group box's rectangle), touches it, or reaches beyond it, and a
// user sees the frame cut. Only the controls the dialog shows (WS_VISIBLE) count, the group
// boxes too. Each as a misfit of the kind kPastItsGroup, with the control's text; needed is
// where the control ends (its right and bottom edges in the dialog's client area), room where
// the frame's inside ends.
constexpr const char* kPastItsGroup = "past its group box";
std::vector<Misfit> ControlsPastTheirGroups(HWND dialog);

// A line for each misfit: "template 5001, control 258 (static) "…": needs 130 x 13, has 120 x 16";
// for a control past its group box "… ends at 120, 98; the frame's inside at 118, 96".
std::string Describe(int templateId, const std::vector<Misfit>& misfits);

// Whether the template makes a child window (a part of a file dialog, a page of a sheet).
bool IsChildTemplate(HMODULE module, int templateId);

// The names of the window classes the template's controls are made of (not the platform's
// predefined ones, which a template names by number).
std::vector<std::string> ControlClassNames(HMODULE module, int templateId);

// For as long as it lives, a plain window class stands in for each control class of the
// template that no one registered (a program's own control, registered by the window that
// shows it): the template can be made and its texts measured; the stand-ins measure nothing
// themselves. They are taken away again when it ends.
class StandInClasses {
 public:
  StandInClasses(HMODULE module, int templateId);
  ~StandInClasses();
  StandInClasses(const StandInClasses&) = delete;
  StandInClasses& operator=(const StandInClasses&) = delete;
  const std::vector<std::string>& Registered() const { return registered_; }

 private:
  std::vector<std::string> registered_;
};

// A dialog template of the module made as it stands, with a dialog procedure that does nothing
// (a library's dialog, shown by the library from its own template and font): a child template
// (WS_CHILD) inside a hidden window of its own. Null when it cannot be made (a control class
// the caller did not register); DestroyMadeDialog ends it with its hidden parent.
HWND MakeTemplateAsItStands(HMODULE module, int templateId);
void DestroyMadeDialog(HWND dialog);

// How a program makes one of its templates as it shows it: 1 with the misfits of the made
// dialog, 0 when it could not be made, -1 to have it made as it stands (a template the
// platform's dialogs make themselves).
using ProgramMaker = std::function<int(int templateId, std::vector<Misfit>* misfits)>;
// Misfits (template, control) noted as ones that cannot be mended within their dialog.
using NotedMisfits = std::set<std::pair<int, int>>;

// How a made dialog is looked at: its misfit texts (MisfitTexts), or more.
using DialogMeasure = std::function<std::vector<Misfit>(HWND dialog)>;

// Measures every template of the module: a child template, and every one when maker is
// null, made as it stands and looked at by measure; the others through the maker. Control
// classes nobody registered get stand-ins meanwhile. Adds a line for each misfit that is not
// noted to *misfits, and the number of each template that could not be made to *notMade.
void MeasureModule(HMODULE module, const ProgramMaker& maker, const NotedMisfits& noted, std::string* misfits,
                   std::string* notMade, const DialogMeasure& measure = MisfitTexts);

}  // namespace textfit
