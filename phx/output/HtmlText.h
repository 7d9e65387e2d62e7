// Text written into the pages of an HTML album: the full-width katakana that the pages
// carry, and the outside texts (titles, names, memos, Exif text) made safe to stand in a
// page. All texts are code page 932 bytes.
#pragma once
#include <string>

// Half-width katakana become their full-width characters; a voiced or semi-voiced mark
// after a letter that has a combined form joins it (ﾊﾟ is パ); the half-width middle dot
// becomes the full-width full stop. Double-byte characters and other bytes stay.
std::string ToFullWidthKatakana(const std::string& text);

// '&', '<', '>' and '"' as entities, so that an outside text shows as text and never adds
// markup to the page; double-byte characters are copied whole.
std::string EscapeHtml(const std::string& text);
// A memo for a page: escaped, each CR LF pair the line-break tag.
std::string HtmlMemoText(const std::string& memo);
// Exif text for a page: escaped, every TAB ':', every CR ','; LF bytes stay.
std::string HtmlExifText(const std::string& exif);
