/*
 * Lets the user edit an assessment's texts in a modal form that is built in memory, with no dialog
 * resource. EditDetails copies the details and hands a pointer to the copy, by way of a Session,
 * to Procedure, which has MakeControls lay the form out when it opens. OK reads the controls back
 * into the copy, and only then does EditDetails move it over the caller's details, so Cancel or a
 * form that cannot be shown leaves them as they were. The Rows table and the identifiers counted
 * from FirstEditId tie making and reading together.
 */
#include "win32/DetailsDialog.h"

#include <array>
#include <cstddef>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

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

// A row's edit has this number plus its place in Rows, here 100 to 103, and the notes come next at
// 104. They must stay clear of IDOK and IDCANCEL, because Procedure tells commands apart by the
// number alone.
constexpr int FirstEditId = 100;
constexpr int NotesId = FirstEditId + static_cast<int>(Rows.size());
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
        // The limit holds for what the user enters; a longer text already in the edit stays whole.
        SendMessageW(edit, EM_LIMITTEXT, MaxFieldLength, 0);
        top += RowHeight + RowGap;
    }
    MakeChild(dialog, L"STATIC", NotesCaption, SS_LEFT, 0, -1,
              {s(Margin), s(top + 4), s(Margin + CaptionWidth - 6), s(top + RowHeight)}, session.font);
    // Enter in the notes is a line break; Tab leaves them, as the Linux
    // form's notes do.
    MakeChild(dialog, L"EDIT", WithSystemLineEnds(session.details->notes),
              ES_LEFT | ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL | WS_VSCROLL | WS_TABSTOP | WS_GROUP,
              WS_EX_CLIENTEDGE, NotesId, {s(fieldLeft), s(top), s(fieldLeft + FieldWidth), s(top + NotesHeight)},
              session.font);
    top += NotesHeight + RowGap + 4;
    const int right = fieldLeft + FieldWidth;
    MakeChild(dialog, L"BUTTON", L"OK", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 0, IDOK,
              {s(right - 2 * ButtonWidth - 8), s(top), s(right - ButtonWidth - 8), s(top + ButtonHeight)},
              session.font);
    MakeChild(dialog, L"BUTTON", L"Cancel", BS_PUSHBUTTON | WS_TABSTOP, 0, IDCANCEL,
              {s(right - ButtonWidth), s(top), s(right), s(top + ButtonHeight)}, session.font);
    // At 96 dpi the client area comes to 454 by 300: the width is 12 + 130 + 300 + 12, the height
    // 12, four rows of 32, 122 for the notes and their gap, 26 and 12.
    top += ButtonHeight + Margin;

    // The frame around a client area of that size, centred on the owner.
    RECT frame{0, 0, s(right + Margin), s(top)};
    AdjustWindowRectExForDpi(&frame, static_cast<DWORD>(GetWindowLongPtrW(dialog, GWL_STYLE)), FALSE,
                             static_cast<DWORD>(GetWindowLongPtrW(dialog, GWL_EXSTYLE)), session.dpi);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    RECT owner{};
    HWND parent = GetWindow(dialog, GW_OWNER);
    // With no owner the form is centred on a rectangle of its own size, which puts it at the
    // screen's top left corner.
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
        // Only this message brings the pointer, so it is kept with the dialog for OK to find.
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        MakeControls(dialog, *session);
        HWND first = GetDlgItem(dialog, FirstEditId);
        SetFocus(first);
        SendMessageW(first, EM_SETSEL, 0, -1);
        return FALSE; // the focus is set
    }
    case WM_COMMAND:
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
        // Escape and the title bar's close box arrive here too, as the dialog manager turns them
        // into IDCANCEL.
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
