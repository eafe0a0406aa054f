#include "win32/DetailsDialog.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "calculator/NotesRoom.h"
#include "platform/windows/WideText.h"
#include "win32/Win32CalculatorFace.h"

namespace lightning::win32 {

namespace {

using lightning::windows::Utf8;
using lightning::windows::Wide;

// The fields in the Linux form's order, with its captions and mnemonics.
struct FieldRow {
    const wchar_t* caption;
    // A pointer to member, so that the same table fills the edits when the form opens and stores
    // them when OK closes it.
    std::string AssessmentDetails::* value;
};
constexpr std::array<FieldRow, 4> Rows = {{{L"&Building or project", &AssessmentDetails::building},
                                           {L"&Address", &AssessmentDetails::address},
                                           {L"&Client", &AssessmentDetails::client},
                                           {L"A&ssessor", &AssessmentDetails::assessor}}};
constexpr wchar_t NotesCaption[] = L"&Notes";

constexpr int FirstEditId = 100;
constexpr int NotesId = FirstEditId + static_cast<int>(Rows.size());
// The line below the notes that says what they could not take.
constexpr int NotesMessageId = NotesId + 1;
// As long as the Linux form lets a field be.
constexpr WPARAM MaxFieldLength = 1000;

// The layout at 96 dpi, in pixels.
constexpr int Margin = 12;
constexpr int CaptionWidth = 130;
constexpr int FieldWidth = 300;
constexpr int RowHeight = 24;
constexpr int RowGap = 8;
constexpr int NotesHeight = 110;
constexpr int ButtonWidth = 80;
constexpr int ButtonHeight = 26;

// The notes hold what an assessment file keeps in a text (NotesRoom.h).
// The edit's own limit counts characters, CR LF two of them: it is set to
// the most a note the file allows can take there, and the bytes are
// counted as text comes in. The edit keeps U+2028 and U+2029 as letters.
constexpr WPARAM NotesCharacters = 2 * MaxAssessmentTextBytes;
constexpr NotesLineBreaks Breaks = NotesLineBreaks::CrLf;

// The edit's text as the calculator counts it: wchar_t is UTF-16 here too.
static_assert(sizeof(wchar_t) == sizeof(char16_t));
std::u16string Units(std::wstring_view text)
{
    return std::u16string(text.begin(), text.end());
}

// The bytes left in the notes, the selection counted as gone: what is
// typed or pasted replaces it.
std::size_t Room(HWND notes)
{
    const std::wstring text = WindowText(notes);
    DWORD start = 0;
    DWORD end = 0;
    SendMessageW(notes, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    start = std::min<DWORD>(start, static_cast<DWORD>(text.size()));
    end = std::clamp<DWORD>(end, start, static_cast<DWORD>(text.size()));
    const std::u16string units = Units(text);
    return NotesRoom(units, std::u16string_view(units).substr(start, end - start), Breaks);
}

// As much of `text`, from its start, as fits in `room` bytes, never half a
// letter or half a line break.
std::wstring_view Fitting(std::wstring_view text, std::size_t room)
{
    return text.substr(0, NotesCutToFit(Units(text), room, Breaks));
}

// The line below the notes says `message`.
void Say(HWND dialog, std::string_view message)
{
    SetDlgItemTextW(dialog, NotesMessageId, Wide(message).c_str());
}

void Tell(HWND notes, std::string_view message)
{
    Say(GetParent(notes), message);
}

std::wstring ClipboardText(HWND owner)
{
    std::wstring text;
    if (!IsClipboardFormatAvailable(CF_UNICODETEXT) || !OpenClipboard(owner))
        return text;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* chars = static_cast<const wchar_t*>(GlobalLock(data))) {
            // Up to its end or its first NUL, whichever comes first.
            text.assign(chars, wcsnlen(chars, GlobalSize(data) / sizeof(wchar_t)));
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

// A note holding a run of letters longer than this, without a blank, is
// shown on lines that scroll sideways rather than wrap. The edit wraps a
// line by measuring the rest of its word for every line the word takes:
// under Wine the 64 KiB the notes hold, pasted on one line, took ten
// seconds to go in, and a few milliseconds unwrapped. A run this long
// wraps nowhere a person would read it anyway.
constexpr std::size_t LongRun = 1000;

bool HasLongRun(std::wstring_view text)
{
    std::size_t run = 0;
    for (const wchar_t c : text) {
        run = c == L' ' || c == L'\t' || c == L'\r' || c == L'\n' ? 0 : run + 1;
        if (run > LongRun)
            return true;
    }
    return false;
}

// The wrapping look is chosen when an edit is made: made again, unwrapped,
// for text with a long run.
HWND MakeNotes(HWND dialog, const std::wstring& text, RECT place, HFONT font);
// Posted to the form with the edit that the new one replaced.
constexpr UINT DestroyReplacedNotes = WM_APP + 1;

// In place of the notes edit's procedure (GWLP_WNDPROC, the edit's own in
// GWLP_USERDATA): a paste goes in cut to the room left, and a letter that
// does not fit is refused, each with a word below the notes. Ctrl+V,
// Shift+Insert and the edit's menu all paste through WM_PASTE.
LRESULT CALLBACK NotesProcedure(HWND notes, UINT message, WPARAM wParam, LPARAM lParam)
{
    const auto own = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(notes, GWLP_USERDATA));
    switch (message) {
    case WM_PASTE: {
        if ((GetWindowLongPtrW(notes, GWL_STYLE) & ES_READONLY) != 0)
            break;
        const std::wstring text = ClipboardText(notes);
        if (text.empty())
            return 0;
        const std::wstring kept(Fitting(text, Room(notes)));
        const bool wraps = (GetWindowLongPtrW(notes, GWL_STYLE) & ES_AUTOHSCROLL) == 0;
        HWND dialog = GetParent(notes);
        if (wraps && HasLongRun(kept)) {
            // The notes with the paste in, in an unwrapped edit in this one's
            // place; this one goes once its message is done.
            const std::wstring before = WindowText(notes);
            DWORD start = 0;
            DWORD end = 0;
            SendMessageW(notes, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
            start = std::min<DWORD>(start, static_cast<DWORD>(before.size()));
            end = std::clamp<DWORD>(end, start, static_cast<DWORD>(before.size()));
            RECT place{};
            GetWindowRect(notes, &place);
            MapWindowPoints(HWND_DESKTOP, dialog, reinterpret_cast<POINT*>(&place), 2);
            const auto font = reinterpret_cast<HFONT>(SendMessageW(notes, WM_GETFONT, 0, 0));
            HWND fresh = MakeNotes(dialog, before.substr(0, start) + kept + before.substr(end), place, font);
            if (fresh != nullptr) {
                SetWindowLongPtrW(notes, GWLP_ID, 0);
                ShowWindow(notes, SW_HIDE);
                SetWindowPos(fresh, notes, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
                SetWindowPos(notes, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
                const auto caret = static_cast<WPARAM>(start + kept.size());
                SendMessageW(fresh, EM_SETSEL, caret, static_cast<LPARAM>(caret));
                SendMessageW(fresh, EM_SCROLLCARET, 0, 0);
                if (GetFocus() == notes)
                    SetFocus(fresh);
                PostMessageW(dialog, DestroyReplacedNotes, 0, reinterpret_cast<LPARAM>(notes));
                Say(dialog, kept.size() != text.size() ? NotesPasteCutText : std::string_view());
                return 0;
            }
        }
        SendMessageW(notes, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(kept.c_str()));
        if (kept.size() != text.size())
            Tell(notes, NotesPasteCutText);
        return 0;
    }
    case WM_CHAR:
    case WM_IME_CHAR: {
        // Enter puts in CR LF, one byte; other control characters are the
        // edit's commands, and the second half of a surrogate pair goes
        // with the first.
        const auto typed = static_cast<wchar_t>(wParam);
        std::size_t bytes = 0;
        if (typed == L'\r' || typed == L'\t' || (typed >= 0x20 && typed != 0x7F && (typed < 0xDC00 || typed > 0xDFFF)))
            bytes = typed >= 0xD800 && typed <= 0xDBFF ? 4 : typed < 0x80 ? 1 : typed < 0x800 ? 2 : 3;
        if (bytes > Room(notes)) {
            MessageBeep(MB_OK);
            Tell(notes, NotesFullText);
            return 0;
        }
        break;
    }
    default:
        break;
    }
    return CallWindowProcW(own, notes, message, wParam, lParam);
}

// What Procedure needs to build and read the form. It lives on EditDetails's stack, which outlasts
// the form because the dialog is modal.
struct Session {
    AssessmentDetails* details;
    HFONT font;
    UINT dpi;
};

// MulDiv rounds to the nearest pixel: at 144 dpi a caption's 130 become 195.
int Scaled(int length, UINT dpi) { return MulDiv(length, static_cast<int>(dpi), USER_DEFAULT_SCREEN_DPI); }

// "\n" inside, "\r\n" in a multi-line edit.
std::wstring WithSystemLineEnds(const std::string& text)
{
    std::wstring wide;
    for (const wchar_t c : Wide(text)) {
        // An edit control breaks a line only at the pair, so "a\nb" is handed over as "a\r\nb";
        // NotesText takes the CR out again.
        if (c == L'\n')
            wide += L'\r';
        wide += c;
    }
    return wide;
}

// One line: each line break (CR, LF or both) is a blank.
std::string OneLine(const std::wstring& text)
{
    std::wstring line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The CR of a pair is dropped and its LF becomes the blank, so a pasted "a\r\nb" is "a b"
        // with one blank, not two.
        if (text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n')
            continue;
        line += text[i] == L'\r' || text[i] == L'\n' ? L' ' : text[i];
    }
    return Utf8(line);
}

// The way back from WithSystemLineEnds: a pair becomes one "\n", and so does a CR that stands
// alone.
std::string NotesText(const std::wstring& text)
{
    std::wstring notes;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n')
            continue;
        notes += text[i] == L'\r' ? L'\n' : text[i];
    }
    return Utf8(notes);
}

HWND MakeChild(HWND dialog, const wchar_t* className, const std::wstring& text, DWORD style, DWORD extendedStyle,
               int id, RECT place, HFONT font)
{
    HWND child = CreateWindowExW(extendedStyle, className, text.c_str(), WS_CHILD | WS_VISIBLE | style, place.left,
                                 place.top, place.right - place.left, place.bottom - place.top, dialog,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
    // The template names no font, so each control is given the caller's; it must live as long as
    // the form.
    if (child != nullptr)
        SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return child;
}

HWND MakeNotes(HWND dialog, const std::wstring& text, RECT place, HFONT font)
{
    // Enter in the notes is a line break; Tab leaves them, as the Linux
    // form's notes do.
    const DWORD look = HasLongRun(text) ? ES_AUTOHSCROLL | WS_HSCROLL : 0;
    HWND notes = MakeChild(dialog, L"EDIT", text,
                           ES_LEFT | ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL | WS_VSCROLL | WS_TABSTOP |
                               WS_GROUP | look,
                           WS_EX_CLIENTEDGE, NotesId, place, font);
    if (notes != nullptr) {
        SendMessageW(notes, EM_SETLIMITTEXT, NotesCharacters, 0);
        SetWindowLongPtrW(notes, GWLP_USERDATA, GetWindowLongPtrW(notes, GWLP_WNDPROC));
        SetWindowLongPtrW(notes, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(NotesProcedure));
    }
    return notes;
}

// The controls, each caption just before its field: Tab follows the order
// of making, and Alt+letter of a caption goes to the field after it.
void MakeControls(HWND dialog, const Session& session)
{
    const auto s = [&](int length) { return Scaled(length, session.dpi); };
    int top = Margin;
    const int fieldLeft = Margin + CaptionWidth;
    auto caption = [&](const wchar_t* text, int height) {
        MakeChild(dialog, L"STATIC", text, SS_LEFT | SS_CENTERIMAGE, 0, -1,
                  {s(Margin), s(top), s(Margin + CaptionWidth - 6), s(top + height)}, session.font);
    };
    for (std::size_t i = 0; i < Rows.size(); ++i) {
        caption(Rows[i].caption, RowHeight);
        HWND edit = MakeChild(dialog, L"EDIT", Wide(session.details->*Rows[i].value),
                              ES_LEFT | ES_AUTOHSCROLL | WS_TABSTOP | WS_GROUP, WS_EX_CLIENTEDGE,
                              FirstEditId + static_cast<int>(i),
                              {s(fieldLeft), s(top), s(fieldLeft + FieldWidth), s(top + RowHeight)}, session.font);
        SendMessageW(edit, EM_LIMITTEXT, MaxFieldLength, 0);
        top += RowHeight + RowGap;
    }
    MakeChild(dialog, L"STATIC", NotesCaption, SS_LEFT, 0, -1,
              {s(Margin), s(top + 4), s(Margin + CaptionWidth - 6), s(top + RowHeight)}, session.font);
    MakeNotes(dialog, WithSystemLineEnds(session.details->notes),
              {s(fieldLeft), s(top), s(fieldLeft + FieldWidth), s(top + NotesHeight)}, session.font);
    top += NotesHeight + 4;
    const int right = fieldLeft + FieldWidth;
    MakeChild(dialog, L"STATIC", {}, SS_LEFT | SS_NOPREFIX, 0, NotesMessageId,
              {s(fieldLeft), s(top), s(right), s(top + RowHeight)}, session.font);
    top += RowHeight + RowGap;
    MakeChild(dialog, L"BUTTON", L"OK", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 0, IDOK,
              {s(right - 2 * ButtonWidth - 8), s(top), s(right - ButtonWidth - 8), s(top + ButtonHeight)},
              session.font);
    MakeChild(dialog, L"BUTTON", L"Cancel", BS_PUSHBUTTON | WS_TABSTOP, 0, IDCANCEL,
              {s(right - ButtonWidth), s(top), s(right), s(top + ButtonHeight)}, session.font);
    top += ButtonHeight + Margin;

    // The frame around a client area of that size, centred on the owner.
    RECT frame{0, 0, s(right + Margin), s(top)};
    AdjustWindowRectExForDpi(&frame, static_cast<DWORD>(GetWindowLongPtrW(dialog, GWL_STYLE)), FALSE,
                             static_cast<DWORD>(GetWindowLongPtrW(dialog, GWL_EXSTYLE)), session.dpi);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    RECT owner{};
    HWND parent = GetWindow(dialog, GW_OWNER);
    if (parent == nullptr || !GetWindowRect(parent, &owner))
        owner = {0, 0, width, height};
    SetWindowPos(dialog, nullptr, owner.left + (owner.right - owner.left - width) / 2,
                 owner.top + (owner.bottom - owner.top - height) / 2, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

INT_PTR CALLBACK Procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG: {
        const auto* session = reinterpret_cast<const Session*>(lParam);
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        MakeControls(dialog, *session);
        HWND first = GetDlgItem(dialog, FirstEditId);
        SetFocus(first);
        SendMessageW(first, EM_SETSEL, 0, -1);
        return FALSE; // the focus is set
    }
    case DestroyReplacedNotes:
        DestroyWindow(reinterpret_cast<HWND>(lParam));
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == NotesId) {
            // A change clears the last word; text the edit's own limit cut
            // (an input method's, which comes as no letter) gets one.
            if (HIWORD(wParam) == EN_CHANGE)
                SetDlgItemTextW(dialog, NotesMessageId, L"");
            else if (HIWORD(wParam) == EN_MAXTEXT)
                Say(dialog, NotesInputCutText);
            return TRUE;
        }
        if (LOWORD(wParam) == IDOK) {
            auto* session = reinterpret_cast<Session*>(GetWindowLongPtrW(dialog, DWLP_USER));
            for (std::size_t i = 0; i < Rows.size(); ++i) {
                HWND field = GetDlgItem(dialog, FirstEditId + static_cast<int>(i));
                session->details->*Rows[i].value = OneLine(WindowText(field));
            }
            session->details->notes = NotesText(WindowText(GetDlgItem(dialog, NotesId)));
            EndDialog(dialog, IDOK);
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        break;
    default:
        break;
    }
    return FALSE;
}

// A dialog template with no controls of its own: the form makes them.
// DLGTEMPLATE, then the menu, class and title as WORD arrays, DWORD-aligned.
std::vector<WORD> EmptyTemplate()
{
    // DLGTEMPLATE is 18 bytes, so the header takes 9 WORDs and the arrays follow right behind it.
    std::vector<WORD> words(sizeof(DLGTEMPLATE) / sizeof(WORD), 0);
    DLGTEMPLATE header{};
    header.style = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
    header.cdit = 0;
    std::memcpy(words.data(), &header, sizeof header);
    words.push_back(0); // no menu
    words.push_back(0); // the dialog class
    for (const wchar_t* c = DetailsDialogTitle; *c != L'\0'; ++c)
        words.push_back(static_cast<WORD>(*c));
    words.push_back(0);
    if (words.size() % 2 != 0)
        words.push_back(0);
    return words;
}

} // namespace

bool EditDetails(HWND owner, HFONT font, UINT dpi, AssessmentDetails& details)
{
    AssessmentDetails edited = details;
    Session session{&edited, font, dpi};
    const std::vector<WORD> dialogTemplate = EmptyTemplate();
    const INT_PTR result = DialogBoxIndirectParamW(GetModuleHandleW(nullptr),
                                                   reinterpret_cast<const DLGTEMPLATE*>(dialogTemplate.data()), owner,
                                                   Procedure, reinterpret_cast<LPARAM>(&session));
    // A dialog that cannot be made gives -1 or 0, which counts as a cancel.
    if (result != IDOK)
        return false;
    details = std::move(edited);
    return true;
}

} // namespace lightning::win32
