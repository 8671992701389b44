#ifndef FITNESS_UPDATE_KEPT_TEXT_H_
#define FITNESS_UPDATE_KEPT_TEXT_H_

#include <string>
#include <string_view>

// The spreadsheet formula by which an exported cell keeps its text as it
// stands, byte for byte, and --import takes it back: ="TEXT", a quote in
// TEXT doubled. A byte that cannot stand in a UTF-8 cell (a control byte,
// or every byte above 127 of text that is not UTF-8, as a Windows-1252
// name) is CHAR(N), joined to the rest by &: ="Fern"&CHAR(225)&"ndez",
// which a spreadsheet on a Windows-1252 computer shows as "Fernández".

// The formula for `bytes`; ="" for none.
std::string kept_text_formula(std::string_view bytes);
// The same formula appended to *out.
void append_kept_text_formula(std::string_view bytes, std::string* out);

// Whether `cell` is such a formula (as kept_text_formula() writes it, or
// any ="TEXT" of an older export): *bytes then holds its text. Otherwise
// false, and *bytes is left as it was.
bool kept_text_of(std::string_view cell, std::string* bytes);

#endif  // FITNESS_UPDATE_KEPT_TEXT_H_
