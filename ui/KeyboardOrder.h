// Keyboard use of forms laid out by coordinates: Tab moves through the controls in reading
// order, and leaves a memo instead of typing into it.
#pragma once

class QPlainTextEdit;
class QWidget;

// Tab and Shift+Tab move on from the memo; Ctrl+Tab types a tab character into it.
void letTabLeave(QPlainTextEdit& memo);

// Chains the controls inside root that take the focus by Tab in reading order: top to bottom,
// left to right, the controls of a group or page together at the group's place. Controls whose
// tops lie within a few pixels count as one row.
void setReadingTabOrder(QWidget& root);
