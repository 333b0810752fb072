// Length-limited edits. An edit's length limit is there to stop the user typing more; a value the
// program shows (a six-digit counter in a five-character edit, the 255s of a failed warranty read,
// "Service fällig") must appear whole, or taking it back would change it.
#pragma once

#include <QString>

class QLineEdit;

// Shows text in edit in full; the edit's typing limit grows to the text's length while it is longer
// and returns to the form's limit with the next shorter text. For edits whose form limit stays
// visible (maxLength) and that the program fills through this function.
void setShownText(QLineEdit* edit, const QString& text);

// Turns the edit's form limit into a limit on typing alone: any text the program sets, by whatever
// path, arrives whole, while keystrokes beyond the form's length are refused. For edits that
// several features fill directly.
void limitTypingOnly(QLineEdit* edit);
