// Edits the program fills show the beginning of their text. A line edit leaves its cursor at the
// end of a text it is given, and a text wider than the edit then shows only its end ("enance
// requise" for "Maintenance requise").
#pragma once

class QWidget;

// Every line edit below root (spin-box and combo-box fields aside) shows a text the program sets
// from its first character on; what the user types keeps the cursor where the typing left it.
// Calling it again for the same form changes nothing.
void showProgramTextsFromTheirStart(QWidget& root);
