// Recording, scripted prompts for tests.
#include "tests/support/ScriptedPrompts.h"

#include <QDialog>
#include <utility>

namespace {
// The front entry is popped whether or not it holds a value, so a queued nullopt uses up one
// script step and cancels that box. An empty queue also gives nullopt.
std::optional<QString> takeFront(std::deque<std::optional<QString>>& queue)
{
    if (queue.empty() || !queue.front().has_value()) {
        if (!queue.empty())
            queue.pop_front();
        return std::nullopt;
    }
    // The value is copied out before pop_front, because popping destroys the element it was read
    // from.
    const QString value = *queue.front();
    queue.pop_front();
    return value;
}
}  // namespace

// Returns copies in the order shown, so later changes to shown_ or clear() leave the returned
// vector as it was.
std::vector<ScriptedPrompts::Shown> ScriptedPrompts::messages() const
{
    std::vector<Shown> out;
    for (const auto& s : shown_)
        if (s.kind == Kind::Message)
            out.push_back(s);
    return out;
}

bool ScriptedPrompts::scriptDone() const
{
    // Only the five answer queues count here; a pending cancelProgressAfter_ does not keep the
    // script from being done.
    return answers_.empty() && inputs_.empty() && files_.empty() && prints_.empty() && dialogs_.empty();
}

void ScriptedPrompts::message(const QString& caption, const QString& text, PromptIcon icon)
{
    // whileOpen runs before the box is recorded, so a handler reading last() or shown() does not
    // yet see this box.
    opening(Kind::Message);
    shown_.push_back({Kind::Message, caption, text, icon, {}, {}});
}

bool ScriptedPrompts::question(const QString& caption, const QString& text, PromptIcon icon)
{
    opening(Kind::Question);
    shown_.push_back({Kind::Question, caption, text, icon, {}, {}});
    if (answers_.empty())
        return false;
    const bool a = answers_.front();
    answers_.pop_front();
    return a;
}

std::optional<QString> ScriptedPrompts::inputBox(const QString& caption, const QString& prompt, const QString& defaultText)
{
    opening(Kind::Input);
    Shown s{Kind::Input, caption, prompt, PromptIcon::None, {}, {}};
    // Shown has no field for a default text, so it is kept in file.fileName while text holds the
    // prompt.
    s.file.fileName = defaultText;
    shown_.push_back(s);
    return takeFront(inputs_);
}

std::optional<QString> ScriptedPrompts::openFile(const FileDialogRequest& request)
{
    opening(Kind::OpenFile);
    // Open and save dialogs share files_, so answerFile calls must follow the order in which both
    // kinds of dialog appear.
    shown_.push_back({Kind::OpenFile, request.title, request.fileName, PromptIcon::None, request, {}});
    return takeFront(files_);
}

std::optional<QString> ScriptedPrompts::saveFile(const FileDialogRequest& request)
{
    opening(Kind::SaveFile);
    shown_.push_back({Kind::SaveFile, request.title, request.fileName, PromptIcon::None, request, {}});
    return takeFront(files_);
}

bool ScriptedPrompts::printDialog(QPagedPaintDevice&, const PrintDialogRequest& request)
{
    opening(Kind::Print);
    shown_.push_back({Kind::Print, {}, {}, PromptIcon::None, {}, request});
    if (prints_.empty())
        return false;
    const bool a = prints_.front();
    prints_.pop_front();
    return a;
}

int ScriptedPrompts::execDialog(QDialog& dialog)
{
    opening(Kind::Dialog);
    shown_.push_back({Kind::Dialog, dialog.objectName(), dialog.windowTitle(), PromptIcon::None, {}, {}});
    if (dialogs_.empty())
        return 0;
    // The handler is moved out and popped before it runs, so a form it opens in turn takes the
    // next queued handler.
    auto h = std::move(dialogs_.front());
    dialogs_.pop_front();
    return h(dialog);
}

std::unique_ptr<ProgressPrompt> ScriptedPrompts::progress(const QString& caption, const QString& text, const QString&)
{
    // No opening() call here, so whileOpen never runs for a progress window.
    shown_.push_back({Kind::Progress, caption, text, PromptIcon::None, {}, {}});
    struct Scripted final : ProgressPrompt {
        ScriptedPrompts& owner;
        int cancelAfter;
        int seen = 0;
        // The count follows the lifetime of each returned prompt, which holds a reference to this
        // object, so this object must outlive it.
        Scripted(ScriptedPrompts& o, int c) : owner(o), cancelAfter(c) { ++owner.openProgress_; }
        ~Scripted() override { --owner.openProgress_; }
        bool step(int, int) override
        {
            ++owner.progressSteps_;
            ++seen;
            // With cancelAfter 2, steps 1 and 2 return true and step 3 returns false. With 0 the
            // first step cancels; with -1 no step ever does.
            return cancelAfter < 0 || seen <= cancelAfter;
        }
    };
    // std::exchange puts the setting back to -1, so it applies only to the next progress window.
    return std::make_unique<Scripted>(*this, std::exchange(cancelProgressAfter_, -1));
}

void ScriptedPrompts::opening(Kind kind)
{
    // An empty std::function would throw if called, hence the check.
    if (whileOpen)
        whileOpen(kind);
}
