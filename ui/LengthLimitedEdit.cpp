// Full texts in length-limited edits; limits that bind typing only.
#include "ui/LengthLimitedEdit.h"

#include <QLineEdit>
#include <QValidator>
#include <QVariant>
#include <algorithm>

namespace {
// The limit the form gave the edit, remembered the first time a longer text widens it.
constexpr char FormLimitProperty[] = "pressdiagFormMaxLength";

// A plain maximum length would cut the program's longer texts off without a trace; a validator
// only judges what is typed or pasted.
class TypedLengthLimit final : public QValidator {
public:
    TypedLengthLimit(int maxChars, QObject* parent) : QValidator(parent), maxChars_(maxChars) {}
    State validate(QString& input, int&) const override { return input.size() <= maxChars_ ? Acceptable : Invalid; }

private:
    int maxChars_;
};
}  // namespace

void setShownText(QLineEdit* edit, const QString& text)
{
    QVariant formLimit = edit->property(FormLimitProperty);
    if (!formLimit.isValid()) {
        formLimit = edit->maxLength();
        edit->setProperty(FormLimitProperty, formLimit);
    }
    const int limit = std::max(formLimit.toInt(), static_cast<int>(text.size()));
    if (edit->maxLength() != limit)
        edit->setMaxLength(limit);
    edit->setText(text);
}

void limitTypingOnly(QLineEdit* edit)
{
    const int maxChars = edit->maxLength();
    edit->setMaxLength(32767);
    edit->setValidator(new TypedLengthLimit(maxChars, edit));
}
