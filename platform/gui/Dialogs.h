// Modal message and input dialogs of the program, with a hook through which tests answer them.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace gui {

enum class TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation };

// The standard buttons a message box may offer.
enum class TMsgDlgBtn : unsigned {
    mbYes,
    mbNo,
    mbOK,
    mbCancel,
    mbAbort,
    mbRetry,
    mbIgnore,
    mbAll,
    mbNoToAll,
    mbYesToAll,
    mbHelp,
    mbClose
};

// A set of standard buttons (one bit per `TMsgDlgBtn`).
class TMsgDlgButtons {
public:
    constexpr TMsgDlgButtons() = default;
    constexpr TMsgDlgButtons(TMsgDlgBtn b) : FBits(Bit(b)) {}
    constexpr bool Contains(TMsgDlgBtn b) const { return (FBits & Bit(b)) != 0; }
    constexpr bool Empty() const { return FBits == 0; }
    constexpr TMsgDlgButtons operator|(TMsgDlgButtons o) const { return FromBits(FBits | o.FBits); }
    constexpr bool operator==(const TMsgDlgButtons&) const = default;

private:
    static constexpr unsigned Bit(TMsgDlgBtn b) { return 1u << static_cast<unsigned>(b); }
    static constexpr TMsgDlgButtons FromBits(unsigned bits) {
        TMsgDlgButtons r;
        r.FBits = bits;
        return r;
    }
    unsigned FBits = 0;
};

constexpr TMsgDlgButtons operator|(TMsgDlgBtn a, TMsgDlgBtn b) {
    return TMsgDlgButtons(a) | TMsgDlgButtons(b);
}

// Shows a modal message box (message in UTF-8) and returns the button pressed, or nothing when
// the box was closed without one.
std::optional<TMsgDlgBtn> MessageDialog(TMsgDlgType type, const std::string& message,
                                        TMsgDlgButtons buttons, TMsgDlgBtn defaultButton);

// Error box with the given buttons, OK the default. True when the positive button was pressed:
// Yes when the set holds Yes, otherwise Retry when it holds Retry, otherwise OK.
bool ErrorDialog(const std::string& message, TMsgDlgButtons buttons);
// Error box with OK alone; true when OK was pressed.
bool ErrorDialog(const std::string& message);
// Information box with OK.
void InfoDialog(const std::string& message);
// Confirmation box with Yes and No, Yes the default; true for Yes.
bool ConfDialog(const std::string& message);
// Input box with a caption, one prompt and one edit field starting with `value`. On closing,
// `value` receives the edit field's text whichever button was pressed; true only for OK with a
// non-empty text.
bool InputQueryDialog(const std::string& caption, const std::string& prompt, std::string& value);

// The text of a standard button in the dialogs' language ("Ja"/"Yes", "Nej"/"No", "OK",
// "Avbryt"/"Cancel" …), as every dialog shows it.
std::string StandardButtonText(TMsgDlgBtn button);
// The language of the dialogs' own texts (standard buttons, the file chooser's labels):
// Swedish unless set to English.
void SetDialogsEnglish(bool english);
bool DialogsEnglish();
// The title of message boxes: the program's name ("Quenvo Zorvand" unless set).
void SetDialogTitle(const std::string& title);
std::string DialogTitle();

// Test seams: while a hook is set, the dialogs above ask it instead of showing a window.
using TMessageDialogHook = std::function<std::optional<TMsgDlgBtn>(
    TMsgDlgType, const std::string& message, TMsgDlgButtons, TMsgDlgBtn defaultButton)>;
struct TInputAnswer {
    bool Ok = false;  // closed with OK
    std::string Text; // the edit field's text
};
using TInputQueryHook = std::function<TInputAnswer(
    const std::string& caption, const std::string& prompt, const std::string& value)>;
// Each returns the hook it replaces; an empty function restores the real dialogs.
TMessageDialogHook SetMessageDialogHook(TMessageDialogHook hook);
TInputQueryHook SetInputQueryHook(TInputQueryHook hook);

} // namespace gui
