#include "win32/CalculatorWindow.h"

#include <commctrl.h>
#include <commdlg.h>
#include <oleacc.h>
#include <shellapi.h>
#include <uxtheme.h>
#include <vssym32.h>
#include <windowsx.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <new>
#include <cstring>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "calculator/Commands.h"
#include "calculator/ErrorDialogText.h"
#include "model/Errors.h"
#include "model/FactorTables.h"
#include "model/FloatingPoint.h"
#include "numtext/RegionalMarks.h"
#include "Version.h"
#include "platform/FileIdentity.h"
#include "platform/WholeFile.h"
#include "platform/windows/WideText.h"
#include "report/ReportData.h"
#include "report/ReportDocument.h"
#include "win32/ReportPrinting.h"
#include "win32/DetailsDialog.h"
#include "win32/RecentFiles.h"
#include "win32/WindowMenu.h"

namespace lightning::win32 {

namespace {

using lightning::windows::SystemMessage;
using lightning::windows::Utf8;
using lightning::windows::Wide;

// Not WS_CLIPCHILDREN: a group box draws its frame and caption only and
// leaves its inside to the window beneath, which must paint there; clipped,
// nothing painted it and it showed black.
constexpr DWORD WindowStyle = WS_OVERLAPPEDWINDOW;

// "site.lrisk" of "C:\sites\site.lrisk".
std::string FileName(const std::string& path)
{
    const auto slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A file name chosen in the system's dialog; empty when cancelled.
// `filter` is the dialog's list of pairs, each ending in NUL; `extension`
// is added to a name without one.
std::string ChooseFile(HWND owner, bool save, const wchar_t* title, const std::wstring& filter,
                       const wchar_t* extension, const std::string& start)
{
    std::wstring buffer(32768, L'\0');
    const std::wstring initial = Wide(start);
    std::wmemcpy(buffer.data(), initial.c_str(), std::min(initial.size(), buffer.size() - 1));
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = filter.c_str();
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = buffer.data();
    dialog.nMaxFile = static_cast<DWORD>(buffer.size());
    dialog.lpstrTitle = title;
    dialog.lpstrDefExt = extension;
    dialog.Flags = OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_HIDEREADONLY |
                   (save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST);
    const BOOL chosen = save ? GetSaveFileNameW(&dialog) : GetOpenFileNameW(&dialog);
    if (!chosen)
        return {};
    return Utf8(buffer.c_str());
}

// The dialogs' filters: pairs of NUL-ended texts, and a NUL at the end.
constexpr wchar_t AssessmentFilterText[] = L"Lightning risk assessments (*.lrisk)\0*.lrisk\0All files (*.*)\0*.*\0";
constexpr wchar_t ReportFilterText[] = L"HTML (*.html)\0*.html\0";
constexpr wchar_t PrintFilterText[] = L"Printer files (*.prn)\0*.prn\0All files (*.*)\0*.*\0";
const std::wstring AssessmentFilter(AssessmentFilterText, std::size(AssessmentFilterText));
const std::wstring ReportFilter(ReportFilterText, std::size(ReportFilterText));
const std::wstring PrintFilter(PrintFilterText, std::size(PrintFilterText));

constexpr wchar_t ClassName[] = L"LightningRiskWindow";
// Posted by show(): the tool tips are made once the window is painted. The
// tip is a window of its own on the screen, and under Wine making one is a
// few hundred requests to the window server that the first paint does not
// need.
constexpr UINT MakeHintsMessage = WM_APP + 1;
// How far an open list reaches below its field, at 96 dpi.
constexpr int DropDownHeight = 200;

std::size_t Slot(Field field) { return static_cast<std::size_t>(field); }

Place Offset(const ControlSpec& spec)
{
    if (!spec.parent)
        return {0, 0, 0, 0};
    const Place& group = Control(*spec.parent).place;
    return {group.left, group.top, 0, 0};
}

// The status bar's own procedure, under the one below.
WNDPROC StatusBarProcedure = nullptr;

// The status bar draws its panels' texts in the colour the face asked for:
// the control keeps the texts (SB_GETTEXT reads them), this draws them.
// Put in place of the bar's procedure (GWLP_WNDPROC, the controls in
// GWLP_USERDATA) rather than with SetWindowSubclass, which under Wine asks
// the window server for the subclass on every message the bar gets.
LRESULT CALLBACK StatusBarPaint(HWND bar, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_PAINT) {
        const auto& controls = *reinterpret_cast<const WindowControls*>(GetWindowLongPtrW(bar, GWLP_USERDATA));
        PAINTSTRUCT paint{};
        HDC dc = BeginPaint(bar, &paint);
        RECT all{};
        GetClientRect(bar, &all);
        FillRect(dc, &all, GetSysColorBrush(COLOR_BTNFACE));
        const HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(bar, WM_GETFONT, 0, 0)));
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, ToColorRef(controls.statusColour));
        const auto parts = static_cast<int>(SendMessageW(bar, SB_GETPARTS, 0, 0));
        for (int part = 0; part < parts; ++part) {
            RECT place{};
            SendMessageW(bar, SB_GETRECT, static_cast<WPARAM>(part), reinterpret_cast<LPARAM>(&place));
            DrawEdge(dc, &place, BDR_SUNKENOUTER, BF_RECT);
            const auto length = LOWORD(SendMessageW(bar, SB_GETTEXTLENGTHW, static_cast<WPARAM>(part), 0));
            std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
            SendMessageW(bar, SB_GETTEXTW, static_cast<WPARAM>(part), reinterpret_cast<LPARAM>(text.data()));
            text.resize(length);
            InflateRect(&place, -3, -1);
            DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &place,
                      DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
        }
        // The size grip at the right end, where the bar's own drawing puts
        // it (the last panel stops short of it); none while the window is
        // maximised, when it would size nothing.
        if ((GetWindowLongPtrW(bar, GWL_STYLE) & SBARS_SIZEGRIP) != 0 && !IsZoomed(GetParent(bar))) {
            const int width = GetSystemMetrics(SM_CXVSCROLL);
            const int height = std::min<int>(GetSystemMetrics(SM_CYHSCROLL), all.bottom - all.top);
            RECT grip{all.right - width, all.bottom - height, all.right, all.bottom};
            DrawFrameControl(dc, &grip, DFC_SCROLL, DFCS_SCROLLSIZEGRIP);
        }
        SelectObject(dc, old);
        EndPaint(bar, &paint);
        return 0;
    }
    return CallWindowProcW(StatusBarProcedure, bar, message, wParam, lParam);
}

std::wstring ItemText(HWND box, int item)
{
    const auto length = SendMessageW(box, CB_GETLBTEXTLEN, static_cast<WPARAM>(item), 0);
    if (length < 0)
        return {};
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const auto copied =
        SendMessageW(box, CB_GETLBTEXT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
    return text;
}

// No item is chosen and the field shows `text`, the cursor at `cursor`: a
// list clears its field when none is chosen, so the text is put back.
void ShowUnlisted(HWND box, HWND field, const std::wstring& text, std::size_t cursor)
{
    SendMessageW(box, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    if (WindowText(field) != text)
        SetWindowTextW(field, text.c_str());
    SendMessageW(field, EM_SETSEL, cursor, static_cast<LPARAM>(cursor));
}

// The field's text with its selection taken out; the cursor where the
// selection began, or where it stands. True when something was selected.
bool CutSelection(HWND field, std::wstring& text, std::size_t& cursor)
{
    DWORD start = 0;
    DWORD end = 0;
    SendMessageW(field, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    start = std::min<DWORD>(start, static_cast<DWORD>(text.size()));
    end = std::min<DWORD>(std::max(start, end), static_cast<DWORD>(text.size()));
    cursor = start;
    if (start == end)
        return false;
    text.erase(start, end - start);
    return true;
}

// A character typed into a list's field, as the Linux window's lists take
// it: it replaces the selection; the first item that starts with the
// field's text so far (letter case counting) is chosen, its rest selected
// after the cursor so that the next character replaces it; with no such
// item, none is chosen and the field keeps what was typed.
void TypeIntoList(HWND box, HWND field, wchar_t typed)
{
    std::wstring text = WindowText(field);
    std::size_t cursor = 0;
    CutSelection(field, text, cursor);
    text.insert(cursor, 1, typed);
    ++cursor;
    const auto count = static_cast<int>(SendMessageW(box, CB_GETCOUNT, 0, 0));
    for (int item = 0; item < count; ++item) {
        const std::wstring itemText = ItemText(box, item);
        if (itemText.compare(0, text.size(), text) != 0 || itemText.size() < text.size())
            continue;
        SendMessageW(box, CB_SETCURSEL, static_cast<WPARAM>(item), 0);
        if (WindowText(field) != itemText)
            SetWindowTextW(field, itemText.c_str());
        SendMessageW(field, EM_SETSEL, itemText.size(), static_cast<LPARAM>(text.size()));
        return;
    }
    ShowUnlisted(box, field, text, cursor);
}

// Backspace takes the selection or the character before the cursor, and
// leaves no item chosen, as in the Linux window.
void BackspaceInList(HWND box, HWND field)
{
    std::wstring text = WindowText(field);
    std::size_t cursor = 0;
    if (!CutSelection(field, text, cursor) && cursor > 0) {
        --cursor;
        text.erase(cursor, 1);
    }
    ShowUnlisted(box, field, text, cursor);
}

// The field of a list: its typed characters complete. Put in place of the
// field's procedure (GWLP_WNDPROC, the field's own kept in GWLP_USERDATA)
// rather than with SetWindowSubclass, which under Wine asks the window
// server for the subclass on every message: the face reads each list's
// text through its field on every Compute Risks.
LRESULT CALLBACK ListCompletion(HWND field, UINT message, WPARAM wParam, LPARAM lParam)
{
    const auto own = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(field, GWLP_USERDATA));
    if (message == WM_CHAR) {
        HWND box = GetParent(field);
        const auto typed = static_cast<wchar_t>(wParam);
        // Ctrl with a letter sends a control character and goes on as the
        // field's own; a surrogate half goes on too (no item holds one).
        if (typed == L'\b') {
            BackspaceInList(box, field);
            return 0;
        }
        if (typed >= 0x20 && typed != 0x7f && (typed < 0xd800 || typed > 0xdfff)) {
            TypeIntoList(box, field, typed);
            return 0;
        }
    }
    return CallWindowProcW(own, field, message, wParam, lParam);
}

// The size a label takes to show `text` in `font`, as FitLabelToText
// gives it: measured on a memory DC, so that a label is made at its size
// rather than made and then sized (under Wine each size change of a window
// is a few requests to the window server and a look at the displays).
SIZE LabelSize(HFONT font, const std::wstring& text)
{
    HDC dc = CreateCompatibleDC(nullptr);
    const HGDIOBJ old = SelectObject(dc, font);
    SIZE extent{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    DeleteDC(dc);
    return {extent.cx, metrics.tmHeight};
}

// Whether the default button shows itself as the default: as the system
// does, not while another push button has the keyboard's focus (Enter then
// presses that one).
bool ShowsAsDefault(HWND button)
{
    HWND focus = GetFocus();
    if (focus == nullptr || focus == button || GetParent(focus) != GetParent(button))
        return true;
    wchar_t className[16]{};
    if (GetClassNameW(focus, className, 16) == 0 || lstrcmpiW(className, L"Button") != 0)
        return true;
    const auto type = GetWindowLongPtrW(focus, GWL_STYLE) & BS_TYPEMASK;
    return type != BS_PUSHBUTTON && type != BS_DEFPUSHBUTTON;
}

// What assistive technology reads of the drawn default button: the
// system's own object for it (name, place, focus, keyboard shortcut), with
// what an owner-drawn button loses of a BS_DEFPUSHBUTTON one given back:
// the role of a push button pressed by its default action, and the default
// state. Every other call goes on to the system's object.
// (The interface's identifier as the header declares it: oleacc.dll's own
// IID_IAccessible is data of the DLL's, which MinGW's import library
// links as the address of an import thunk.)
class DefaultButtonAccessible final : public IAccessible {
public:
    DefaultButtonAccessible(HWND button, IAccessible* standard) : button_(button), standard_(standard) {}
    DefaultButtonAccessible(const DefaultButtonAccessible&) = delete;
    DefaultButtonAccessible& operator=(const DefaultButtonAccessible&) = delete;

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override
    {
        if (object == nullptr)
            return E_POINTER;
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch) || IsEqualIID(iid, __uuidof(IAccessible))) {
            *object = static_cast<IAccessible*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&references_)); }
    ULONG STDMETHODCALLTYPE Release() override
    {
        const LONG left = InterlockedDecrement(&references_);
        if (left == 0)
            delete this;
        return static_cast<ULONG>(left);
    }

    // IDispatch
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override { return standard_->GetTypeInfoCount(count); }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override
    {
        return standard_->GetTypeInfo(index, locale, info);
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale,
                                            DISPID* ids) override
    {
        return standard_->GetIDsOfNames(iid, names, count, locale, ids);
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID member, REFIID iid, LCID locale, WORD flags, DISPPARAMS* parameters,
                                     VARIANT* result, EXCEPINFO* exception, UINT* argument) override
    {
        return standard_->Invoke(member, iid, locale, flags, parameters, result, exception, argument);
    }

    // IAccessible
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override { return standard_->get_accParent(parent); }
    HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override { return standard_->get_accChildCount(count); }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override
    {
        return standard_->get_accChild(child, object);
    }
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override
    {
        return standard_->get_accName(child, name);
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override
    {
        return standard_->get_accValue(child, value);
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override
    {
        return standard_->get_accDescription(child, description);
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override
    {
        if (!isSelf(child))
            return standard_->get_accRole(child, role);
        if (role == nullptr)
            return E_POINTER;
        VariantInit(role);
        role->vt = VT_I4;
        role->lVal = ROLE_SYSTEM_PUSHBUTTON;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override
    {
        const HRESULT got = standard_->get_accState(child, state);
        if (SUCCEEDED(got) && isSelf(child) && state != nullptr && state->vt == VT_I4 && ShowsAsDefault(button_))
            state->lVal |= STATE_SYSTEM_DEFAULT;
        return got;
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override
    {
        return standard_->get_accHelp(child, help);
    }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, long* topic) override
    {
        return standard_->get_accHelpTopic(file, child, topic);
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override
    {
        return standard_->get_accKeyboardShortcut(child, shortcut);
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* child) override { return standard_->get_accFocus(child); }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* children) override
    {
        return standard_->get_accSelection(children);
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override
    {
        if (!isSelf(child))
            return standard_->get_accDefaultAction(child, action);
        if (action == nullptr)
            return E_POINTER;
        *action = SysAllocString(L"Press");
        return *action != nullptr ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override
    {
        return standard_->accSelect(flags, child);
    }
    HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height, VARIANT child) override
    {
        return standard_->accLocation(left, top, width, height, child);
    }
    HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override
    {
        return standard_->accNavigate(direction, start, end);
    }
    HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* child) override
    {
        return standard_->accHitTest(x, y, child);
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override
    {
        if (!isSelf(child))
            return standard_->accDoDefaultAction(child);
        if (!IsWindowEnabled(button_))
            return E_FAIL;
        // Posted, as a click comes: the caller is not held while it runs.
        PostMessageW(button_, BM_CLICK, 0, 0);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override
    {
        return standard_->put_accName(child, name);
    }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override
    {
        return standard_->put_accValue(child, value);
    }

private:
    ~DefaultButtonAccessible() { standard_->Release(); }
    static bool isSelf(const VARIANT& child) { return child.vt == VT_I4 && child.lVal == CHILDID_SELF; }

    LONG references_ = 1;
    HWND button_;
    IAccessible* standard_;
};

// The pointer stands over the drawn button (a property of it, set while
// the pointer is tracked over it).
constexpr wchar_t HotProperty[] = L"LightningRiskHot";

// The drawn default button's procedure, over the system's (kept in
// GWLP_USERDATA, put in place as the status bar's is): its object for
// assistive technology, and its hot look as the pointer comes and goes.
LRESULT CALLBACK DefaultButtonProcedure(HWND button, UINT message, WPARAM wParam, LPARAM lParam)
{
    const auto own = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(button, GWLP_USERDATA));
    switch (message) {
    case WM_GETOBJECT:
        if (static_cast<LONG>(lParam) == static_cast<LONG>(OBJID_CLIENT)) {
            IAccessible* standard = nullptr;
            if (SUCCEEDED(CreateStdAccessibleObject(button, OBJID_CLIENT, __uuidof(IAccessible),
                                                    reinterpret_cast<void**>(&standard))) &&
                standard != nullptr) {
                auto* accessible = new (std::nothrow) DefaultButtonAccessible(button, standard);
                if (accessible == nullptr) {
                    standard->Release();
                    break;
                }
                const LRESULT result = LresultFromObject(__uuidof(IAccessible), wParam, accessible);
                accessible->Release();
                return result;
            }
        }
        break;
    case WM_MOUSEMOVE:
        if (GetPropW(button, HotProperty) == nullptr) {
            TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, button, 0};
            if (TrackMouseEvent(&track)) {
                SetPropW(button, HotProperty, reinterpret_cast<HANDLE>(1));
                InvalidateRect(button, nullptr, FALSE);
            }
        }
        break;
    case WM_MOUSELEAVE:
        if (RemovePropW(button, HotProperty) != nullptr)
            InvalidateRect(button, nullptr, FALSE);
        break;
    case WM_NCDESTROY:
        RemovePropW(button, HotProperty);
        SetWindowLongPtrW(button, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(own));
        return CallWindowProcW(own, button, message, wParam, lParam);
    default:
        break;
    }
    return CallWindowProcW(own, button, message, wParam, lParam);
}

// "Compute Risks" drawn as the default push button it is (plain while
// another push button has the focus), in the system's look, its caption
// centred in its bold font. The system's own push button puts its focus
// rectangle a fixed few pixels inside the frame whatever the
// caption, and at 120 dpi the bold caption, its font scaled to 14 pixels,
// is wider in proportion than at 96 and ran under the rectangle's sides.
// Here the rectangle keeps its usual place where the caption leaves room
// and otherwise moves out towards the frame, clear of the caption's
// anti-aliased edge; a caption too wide even for that is cut inside it.
void DrawDefaultButton(const DRAWITEMSTRUCT& item)
{
    HWND button = item.hwndItem;
    HDC dc = item.hDC;
    const RECT whole = item.rcItem;
    const bool pressed = (item.itemState & ODS_SELECTED) != 0;
    const bool disabled = (item.itemState & ODS_DISABLED) != 0;
    // Shown only once the keyboard was used, as the system's buttons do.
    const bool focusShown = (item.itemState & ODS_FOCUS) != 0 && (item.itemState & ODS_NOFOCUSRECT) == 0;
    const UINT dpi = GetDpiForWindow(button);
    const bool hot = GetPropW(button, HotProperty) != nullptr;
    const bool defaulted = ShowsAsDefault(button);

    RECT focus = whole;
    COLORREF textColour = GetSysColor(disabled ? COLOR_GRAYTEXT : COLOR_BTNTEXT);
    bool embossed = false;
    HTHEME theme = IsThemeActive() ? OpenThemeData(button, L"BUTTON") : nullptr;
    const bool themed = theme != nullptr;
    if (themed) {
        // Hot under the pointer (tracked by DefaultButtonProcedure), as
        // the system's push buttons light up.
        const int state = disabled    ? PBS_DISABLED
                          : pressed   ? PBS_PRESSED
                          : hot       ? PBS_HOT
                          : defaulted ? PBS_DEFAULTED
                                      : PBS_NORMAL;
        // The rounded corners show the window's face beneath.
        FillRect(dc, &whole, GetSysColorBrush(COLOR_BTNFACE));
        DrawThemeBackground(theme, dc, BP_PUSHBUTTON, state, &whole, nullptr);
        MARGINS margins{};
        if (SUCCEEDED(GetThemeMargins(theme, dc, BP_PUSHBUTTON, state, TMT_CONTENTMARGINS, nullptr, &margins))) {
            focus = {whole.left + margins.cxLeftWidth, whole.top + margins.cyTopHeight,
                     whole.right - margins.cxRightWidth, whole.bottom - margins.cyBottomHeight};
        } else {
            GetThemeBackgroundContentRect(theme, dc, BP_PUSHBUTTON, state, &whole, &focus);
        }
        COLORREF colour = 0;
        if (SUCCEEDED(GetThemeColor(theme, BP_PUSHBUTTON, state, TMT_TEXTCOLOR, &colour)))
            textColour = colour;
        CloseThemeData(theme);
    } else {
        // The default button's dark outline, then its raised or pressed face.
        RECT face = whole;
        if (defaulted) {
            FrameRect(dc, &whole, GetSysColorBrush(COLOR_WINDOWFRAME));
            InflateRect(&face, -1, -1);
        }
        DrawFrameControl(dc, &face, DFC_BUTTON, DFCS_BUTTONPUSH | (pressed ? DFCS_PUSHED | DFCS_FLAT : 0));
        focus = face;
        InflateRect(&focus, -GetSystemMetricsForDpi(SM_CXEDGE, dpi), -GetSystemMetricsForDpi(SM_CYEDGE, dpi));
        embossed = disabled;
    }

    // The caption has no mnemonic: drawn as it reads, measured as drawn.
    const std::wstring caption = WindowText(button);
    const auto length = static_cast<int>(caption.size());
    const HGDIOBJ oldFont = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(button, WM_GETFONT, 0, 0)));
    SIZE extent{};
    GetTextExtentPoint32W(dc, caption.c_str(), length, &extent);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    const int shift = pressed && !themed ? 1 : 0;
    const int x = whole.left + (whole.right - whole.left - extent.cx) / 2 + shift;
    const int y = whole.top + (whole.bottom - whole.top - metrics.tmHeight) / 2 + shift;
    // Where the caption's pixels may reach: its glyphs' overhang past the
    // advance (negative A and C widths), a pixel of anti-aliasing each way
    // and the highlight beneath an embossed caption.
    RECT ink{x, y, x + extent.cx, y + metrics.tmHeight};
    if (length > 0) {
        ABC first{};
        ABC last{};
        if (GetCharABCWidthsW(dc, caption.front(), caption.front(), &first))
            ink.left += std::min(first.abcA, 0);
        if (GetCharABCWidthsW(dc, caption.back(), caption.back(), &last))
            ink.right -= std::min(last.abcC, 0);
    }
    InflateRect(&ink, 1, 1);
    if (embossed) {
        ++ink.right;
        ++ink.bottom;
    }
    // The rectangle's lines lie outside that, but inside the outer frame.
    focus.left = std::max(std::min(focus.left, ink.left - 1), whole.left + 1);
    focus.top = std::max(std::min(focus.top, ink.top - 1), whole.top + 1);
    focus.right = std::min(std::max(focus.right, ink.right + 1), whole.right - 1);
    focus.bottom = std::min(std::max(focus.bottom, ink.bottom + 1), whole.bottom - 1);

    if (length > 0) {
        const int saved = SaveDC(dc);
        IntersectClipRect(dc, focus.left + 1, focus.top + 1, focus.right - 1, focus.bottom - 1);
        SetBkMode(dc, TRANSPARENT);
        RECT at{x, y, x + extent.cx, y + metrics.tmHeight};
        constexpr UINT flags = DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP;
        if (embossed) {
            RECT highlight = at;
            OffsetRect(&highlight, 1, 1);
            SetTextColor(dc, GetSysColor(COLOR_BTNHIGHLIGHT));
            DrawTextW(dc, caption.c_str(), length, &highlight, flags);
            textColour = GetSysColor(COLOR_BTNSHADOW);
        }
        SetTextColor(dc, textColour);
        DrawTextW(dc, caption.c_str(), length, &at, flags);
        RestoreDC(dc, saved);
    }
    SelectObject(dc, oldFont);
    if (focusShown)
        DrawFocusRect(dc, &focus);
}

} // namespace

RECT CalculatorWindow::labelPlace(const ControlSpec& spec, const RECT& at, HFONT font,
                                  const std::wstring& text) const
{
    const SIZE size = LabelSize(font, text);
    if (spec.kind != ControlKind::LabeledEdit)
        return {at.left, at.top, at.left + size.cx, at.top + size.cy};
    // Left of the edit and centred on it, or above it at its left edge;
    // the division rounds towards zero, as the Qt window's.
    const int spacing = scaled(MainWindowSpec().labelSpacing);
    const bool left = spec.labelPosition == LabelPosition::Left;
    const int x = left ? at.left - size.cx - spacing : at.left;
    const int y = left ? at.top + (at.bottom - at.top - size.cy) / 2 : at.top - size.cy - spacing;
    return {x, y, x + size.cx, y + size.cy};
}

CalculatorWindow::CalculatorWindow(HINSTANCE instance, std::wstring title)
    : instance_(instance), title_(std::move(title))
{
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = Procedure;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
    windowClass.hIconSm = windowClass.hIcon;
    windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)); // IDC_ARROW
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = ClassName;
    if (RegisterClassExW(&windowClass) == 0)
        throw std::runtime_error("The window class cannot be registered: " + SystemMessage(GetLastError()));

    const WindowSpec& spec = MainWindowSpec();
    // The table's size is the client area's; the frame and the menu bar
    // add their own. At the window's DPI (dpi_).
    auto frameAt = [this, &spec] {
        RECT frame{0, 0, scaled(spec.frame.width), scaled(spec.frame.height)};
        AdjustWindowRectExForDpi(&frame, WindowStyle, TRUE, 0, dpi_);
        const int left = scaled(spec.frame.left);
        const int top = scaled(spec.frame.top);
        return RECT{left, top, left + frame.right - frame.left, top + frame.bottom - frame.top};
    };
    // Made at its place and size for the system's DPI, the window's own on
    // one monitor, and moved only when the monitor it stands on has another:
    // under Wine each move of a window is several requests to the window
    // server.
    dpi_ = GetDpiForSystem();
    const RECT made = frameAt();
    HMENU menuBar = MakeMenuBar({});
    HWND window = CreateWindowExW(0, ClassName, Wide(spec.caption).c_str(), WindowStyle, made.left, made.top,
                                  made.right - made.left, made.bottom - made.top, nullptr, menuBar, instance, this);
    if (window == nullptr) {
        DestroyMenu(menuBar);
        throw std::runtime_error("The window cannot be made: " + SystemMessage(GetLastError()));
    }
    contextMenu_ = MakeContextMenu({});
    FindSubmenu(menuBar, Command::OpenRecent, recentParent_, recentPlace_, recentMenu_);
    refreshRecent();
    accelerators_ = MakeAccelerators();
    DragAcceptFiles(window, TRUE);
    if (const UINT dpi = GetDpiForWindow(window); dpi != dpi_) {
        dpi_ = dpi;
        const RECT frame = frameAt();
        SetWindowPos(window, nullptr, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }

    makeFonts();
    createControls();
    placeControls(true);
}

CalculatorWindow::~CalculatorWindow()
{
    if (controls_.window != nullptr && IsWindow(controls_.window))
        DestroyWindow(controls_.window);
    if (contextMenu_ != nullptr)
        DestroyMenu(contextMenu_);
    if (accelerators_ != nullptr)
        DestroyAcceleratorTable(accelerators_);
    if (controls_.regular != nullptr)
        DeleteObject(controls_.regular);
    if (controls_.bold != nullptr)
        DeleteObject(controls_.bold);
}

int CalculatorWindow::scaled(int length) const
{
    return MulDiv(length, static_cast<int>(dpi_), USER_DEFAULT_SCREEN_DPI);
}

RECT CalculatorWindow::scaled(const Place& place) const
{
    return {scaled(place.left), scaled(place.top), scaled(place.left + place.width),
            scaled(place.top + place.height)};
}

void CalculatorWindow::makeFonts()
{
    // A sans-serif at the table's pixel height; Arial has the widths of the
    // Liberation Sans the Linux window is drawn in.
    auto font = [this](int weight) {
        return CreateFontW(-scaled(MainWindowSpec().fontPixelSize), 0, 0, 0, weight, FALSE, FALSE, FALSE,
                           DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY,
                           VARIABLE_PITCH | FF_SWISS, L"Arial");
    };
    const HFONT oldRegular = controls_.regular;
    const HFONT oldBold = controls_.bold;
    controls_.regular = font(FW_NORMAL);
    controls_.bold = font(FW_BOLD);
    for (const ControlSpec& spec : MainWindowControls()) {
        HWND control = controls_[spec.id];
        if (control == nullptr)
            continue;
        const bool bold = spec.font == ControlFont::Bold || (spec.id == Field::Risk && controls_.riskBold);
        const HFONT chosen = bold ? controls_.bold : controls_.regular;
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(chosen), FALSE);
        if (HWND label = controls_.editLabels[Slot(spec.id)])
            SendMessageW(label, WM_SETFONT, reinterpret_cast<WPARAM>(controls_.regular), FALSE);
    }
    for (HWND item : controls_.radioItems) {
        if (item != nullptr)
            SendMessageW(item, WM_SETFONT, reinterpret_cast<WPARAM>(controls_.regular), FALSE);
    }
    if (oldRegular != nullptr)
        DeleteObject(oldRegular);
    if (oldBold != nullptr)
        DeleteObject(oldBold);
}

// The controls are made in tab order, each edit's label just before its
// edit (a screen reader names a control by the label before it) and a
// group box before what it holds; the z-order is the order of making, and
// Tab follows it. The controls that take no focus come last.
void CalculatorWindow::createControls()
{
    std::array<bool, FieldCount> made{};
    auto make = [&](auto& self, Field field) -> void {
        if (made[Slot(field)])
            return;
        const ControlSpec& spec = Control(field);
        if (spec.parent)
            self(self, *spec.parent);
        createControl(spec);
        made[Slot(field)] = true;
    };
    for (const Field field : TabChain(MainWindowControls()))
        make(make, field);
    for (const ControlSpec& spec : MainWindowControls())
        make(make, spec.id);
}

// A control whose place the table gives outright is made there, not made
// and then moved: under Wine each move of a window is several requests to
// the window server, and placeControls() leaves a control that stands
// where it should alone.
HWND CalculatorWindow::createChild(const wchar_t* className, const std::string& text, DWORD style,
                                   DWORD extendedStyle, int id, const ControlSpec& spec, const RECT& at)
{
    HWND child = CreateWindowExW(extendedStyle, className, Wide(text).c_str(), WS_CHILD | WS_VISIBLE | style, at.left,
                                 at.top, at.right - at.left, at.bottom - at.top, controls_.window,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance_, nullptr);
    if (child == nullptr)
        throw std::runtime_error("The control " + std::string(spec.name) +
                                 " cannot be made: " + SystemMessage(GetLastError()));
    const bool bold = spec.font == ControlFont::Bold;
    SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(bold ? controls_.bold : controls_.regular), FALSE);
    return child;
}

void CalculatorWindow::createControl(const ControlSpec& spec)
{
    const int id = ControlId(spec.id);
    const DWORD focusable = spec.tabOrder >= 0 ? WS_TABSTOP | WS_GROUP : WS_GROUP;
    const std::string caption(spec.caption);
    const Place offset = Offset(spec);
    const Place place{spec.place.left + offset.left, spec.place.top + offset.top, spec.place.width,
                      spec.place.height};
    const RECT at = scaled(place);
    HWND control = nullptr;
    switch (spec.kind) {
    case ControlKind::Label: {
        const HFONT font = spec.font == ControlFont::Bold ? controls_.bold : controls_.regular;
        control = createChild(L"STATIC", caption, SS_LEFT | SS_NOPREFIX | WS_GROUP, 0, id, spec,
                              labelPlace(spec, at, font, Wide(caption)));
        break;
    }
    case ControlKind::LabeledEdit: {
        ControlSpec labelSpec = spec;
        labelSpec.font = ControlFont::Regular;
        controls_.editLabels[Slot(spec.id)] =
            createChild(L"STATIC", caption, SS_LEFT | SS_NOPREFIX | WS_GROUP, 0, 0, labelSpec,
                        labelPlace(spec, at, controls_.regular, Wide(caption)));
        const std::string initial = spec.initialKind == InitialText::ZeroText ? ZeroText(CurrentRegionalMarks())
                                                                              : std::string(spec.initialText);
        control =
            createChild(L"EDIT", initial, ES_LEFT | ES_AUTOHSCROLL | focusable, WS_EX_CLIENTEDGE, id, spec, at);
        break;
    }
    case ControlKind::ComboBox:
        // Made at its place and with its drop-down's reach: the height a
        // list is given is its field's and its open list's together.
        control = createChild(L"COMBOBOX", {}, CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | focusable, 0, id, spec,
                              {at.left, at.top, at.right, at.bottom + scaled(DropDownHeight)});
        if (spec.list != nullptr) {
            for (const FactorItem& item : spec.list->items)
                SendMessageW(control, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(item.text).c_str()));
            SendMessageW(control, CB_SETCURSEL, static_cast<WPARAM>(spec.list->startIndex), 0);
        }
        {
            COMBOBOXINFO parts{};
            parts.cbSize = sizeof parts;
            if (GetComboBoxInfo(control, &parts) && parts.hwndItem != nullptr) {
                // The field's own procedure kept first: the new one calls it.
                SetWindowLongPtrW(parts.hwndItem, GWLP_USERDATA, GetWindowLongPtrW(parts.hwndItem, GWLP_WNDPROC));
                SetWindowLongPtrW(parts.hwndItem, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ListCompletion));
            }
        }
        break;
    case ControlKind::GroupBox:
        control = createChild(L"BUTTON", caption, BS_GROUPBOX | WS_GROUP, 0, id, spec, at);
        break;
    case ControlKind::CheckBox:
        control = createChild(L"BUTTON", caption, BS_AUTOCHECKBOX | focusable, 0, id, spec, at);
        break;
    case ControlKind::RadioGroup: {
        control = createChild(L"BUTTON", caption, BS_GROUPBOX | WS_GROUP, 0, id, spec, at);
        ControlSpec itemSpec = spec;
        itemSpec.font = ControlFont::Regular;
        for (std::size_t i = 0; i < controls_.radioItems.size(); ++i) {
            // The first item starts the group and is its one tab stop:
            // the arrows move between the items.
            const DWORD style = BS_AUTORADIOBUTTON | (i == 0 ? WS_GROUP | WS_TABSTOP : 0);
            const WindowSpec& window = MainWindowSpec();
            const Place item{place.left + window.radioItem.left,
                             place.top + window.radioItem.top + static_cast<int>(i) * window.radioItem.height,
                             window.radioItem.width, window.radioItem.height};
            controls_.radioItems[i] = createChild(L"BUTTON", std::string(spec.items[i]), style, 0,
                                                  RadioItemId(static_cast<int>(i)), itemSpec, scaled(item));
            if (static_cast<int>(i) == spec.itemIndex)
                SendMessageW(controls_.radioItems[i], BM_SETCHECK, BST_CHECKED, 0);
        }
        break;
    }
    case ControlKind::BitBtn:
        // Drawn by the window (DrawDefaultButton) so that its focus rectangle
        // keeps clear of its caption; Enter and DM_GETDEFID make it the
        // default.
        control = createChild(L"BUTTON", caption, BS_OWNERDRAW | focusable, 0, id, spec, at);
        SetWindowLongPtrW(control, GWLP_USERDATA, GetWindowLongPtrW(control, GWLP_WNDPROC));
        SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&DefaultButtonProcedure));
        break;
    case ControlKind::Button:
        control = createChild(L"BUTTON", caption, BS_PUSHBUTTON | focusable, 0, id, spec, at);
        break;
    case ControlKind::StatusBar:
        control = createChild(STATUSCLASSNAMEW, {}, SBARS_SIZEGRIP, 0, id, spec);
        SetWindowLongPtrW(control, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&controls_));
        StatusBarProcedure = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(StatusBarPaint)));
        break;
    }
    controls_.controls[Slot(spec.id)] = control;
}

void CalculatorWindow::placeControls(bool madeInPlace)
{
    const WindowSpec& window = MainWindowSpec();
    for (const ControlSpec& spec : MainWindowControls()) {
        HWND control = controls_[spec.id];
        const Place offset = Offset(spec);
        const Place place{spec.place.left + offset.left, spec.place.top + offset.top, spec.place.width,
                          spec.place.height};
        const RECT rect = scaled(place);
        const int width = rect.right - rect.left;
        const int height = rect.bottom - rect.top;
        constexpr UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
        auto standsAt = [this](HWND child, const RECT& wanted) {
            RECT shown{};
            GetWindowRect(child, &shown);
            MapWindowPoints(HWND_DESKTOP, controls_.window, reinterpret_cast<POINT*>(&shown), 2);
            return EqualRect(&shown, &wanted) != FALSE;
        };
        // A label sized to the text it shows now, in its font now.
        auto placeLabel = [&](HWND label) {
            const RECT wanted = labelPlace(spec, rect, reinterpret_cast<HFONT>(SendMessageW(label, WM_GETFONT, 0, 0)),
                                           WindowText(label));
            if (!standsAt(label, wanted))
                SetWindowPos(label, nullptr, wanted.left, wanted.top, wanted.right - wanted.left,
                             wanted.bottom - wanted.top, flags);
        };
        switch (spec.kind) {
        case ControlKind::Label:
            placeLabel(control);
            break;
        case ControlKind::LabeledEdit:
            if (!standsAt(control, rect))
                SetWindowPos(control, nullptr, rect.left, rect.top, width, height, flags);
            placeLabel(controls_.editLabels[Slot(spec.id)]);
            break;
        case ControlKind::ComboBox: {
            if (!madeInPlace)
                SetWindowPos(control, nullptr, rect.left, rect.top, width, height + scaled(DropDownHeight), flags);
            // The field's height follows its item height: made the table's.
            // The frame around the item differs between systems and looks,
            // so the height is measured and the item height set again.
            // A system that keeps the field's height whatever the item
            // height (Wine does) is asked once: each asking resizes the
            // list and its parts.
            int before = -1;
            for (int tries = 0; tries < 3; ++tries) {
                RECT shown{};
                GetWindowRect(control, &shown);
                const int now = shown.bottom - shown.top;
                const int difference = height - now;
                if (difference == 0 || now == before)
                    break;
                before = now;
                const auto item = static_cast<int>(SendMessageW(control, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0));
                if (item + difference <= 0)
                    break;
                SendMessageW(control, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), item + difference);
            }
            break;
        }
        case ControlKind::RadioGroup: {
            if (!standsAt(control, rect))
                SetWindowPos(control, nullptr, rect.left, rect.top, width, height, flags);
            for (std::size_t i = 0; i < controls_.radioItems.size(); ++i) {
                const Place item{place.left + window.radioItem.left,
                                 place.top + window.radioItem.top + static_cast<int>(i) * window.radioItem.height,
                                 window.radioItem.width, window.radioItem.height};
                const RECT itemRect = scaled(item);
                if (!standsAt(controls_.radioItems[i], itemRect))
                    SetWindowPos(controls_.radioItems[i], nullptr, itemRect.left, itemRect.top,
                                 itemRect.right - itemRect.left, itemRect.bottom - itemRect.top, flags);
            }
            break;
        }
        case ControlKind::StatusBar: {
            // Its height is its text's or the least it is given, and its
            // borders add to that: measured, and the least set again.
            int least = height;
            for (int tries = 0; tries < 3; ++tries) {
                SendMessageW(control, SB_SETMINHEIGHT, static_cast<WPARAM>(least), 0);
                SendMessageW(control, WM_SIZE, 0, 0);
                RECT shown{};
                GetWindowRect(control, &shown);
                const int difference = height - (shown.bottom - shown.top);
                if (difference == 0 || least + difference <= 0)
                    break;
                least += difference;
            }
            const int parts[] = {scaled(window.statusPanelWidth), -1};
            SendMessageW(control, SB_SETPARTS, 2, reinterpret_cast<LPARAM>(parts));
            break;
        }
        case ControlKind::GroupBox:
        case ControlKind::CheckBox:
        case ControlKind::BitBtn:
        case ControlKind::Button:
            if (!standsAt(control, rect))
                SetWindowPos(control, nullptr, rect.left, rect.top, width, height, flags);
            break;
        }
    }
    InvalidateRect(controls_.window, nullptr, TRUE);
}

// Each control's hint as its tool tip; a control without one shows the
// window's, as the window's client area does. The loop hands the tip the
// mouse's messages (TTM_RELAYEVENT) rather than the tip subclassing every
// control: under Wine a subclassed control looks its subclass up in the
// window server on every message it gets, which made Compute Risks, with
// its few hundred messages to the controls, several times slower.
void CalculatorWindow::addHints()
{
    tooltips_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                                CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, controls_.window, nullptr,
                                instance_, nullptr);
    if (tooltips_ == nullptr)
        return; // the window works without its hints
    SendMessageW(tooltips_, TTM_SETMAXTIPWIDTH, 0, scaled(400));
    const std::wstring windowHint = Wide(MainWindowSpec().hint);
    auto add = [this](HWND control, const std::wstring& hint) {
        TTTOOLINFOW tool{};
        tool.cbSize = sizeof tool;
        tool.uFlags = TTF_IDISHWND;
        tool.hwnd = controls_.window;
        tool.uId = reinterpret_cast<UINT_PTR>(control);
        tool.lpszText = const_cast<wchar_t*>(hint.c_str());
        SendMessageW(tooltips_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    };
    add(controls_.window, windowHint);
    for (const ControlSpec& spec : MainWindowControls()) {
        std::string_view hint = spec.list != nullptr ? spec.list->hint : spec.hint;
        const std::wstring text = hint.empty() ? windowHint : Wide(hint);
        HWND control = controls_[spec.id];
        add(control, text);
        if (spec.kind == ControlKind::ComboBox) {
            COMBOBOXINFO parts{};
            parts.cbSize = sizeof parts;
            if (GetComboBoxInfo(control, &parts) && parts.hwndItem != nullptr)
                add(parts.hwndItem, text);
        }
        if (HWND label = controls_.editLabels[Slot(spec.id)])
            add(label, windowHint);
    }
    for (HWND item : controls_.radioItems)
        add(item, windowHint);
}

// The controls stand in an area of the table's size; a client area
// smaller than it shows scroll bars, and scrolling moves every control
// but the status bar, which stays along the bottom edge.
void CalculatorWindow::updateScrollBars()
{
    HWND window = controls_.window;
    const WindowSpec& spec = MainWindowSpec();
    const int extent[2] = {scaled(spec.frame.width), scaled(spec.frame.height)};
    // A scroll bar shown or hidden changes the client area, and so the
    // other bar's page: again until the client area stays.
    RECT client{};
    GetClientRect(window, &client);
    for (int pass = 0; pass < 3; ++pass) {
        const int page[2] = {client.right, client.bottom};
        for (const int bar : {SB_HORZ, SB_VERT}) {
            SCROLLINFO info{};
            info.cbSize = sizeof info;
            info.fMask = SIF_RANGE | SIF_PAGE;
            info.nMin = 0;
            info.nMax = extent[bar] - 1;
            info.nPage = static_cast<UINT>(std::max(page[bar], 0));
            SetScrollInfo(window, bar, &info, TRUE);
        }
        RECT now{};
        GetClientRect(window, &now);
        const bool settled = EqualRect(&now, &client);
        client = now;
        if (settled)
            break;
    }
    scrollTo(std::clamp(scrollX_, 0, std::max(extent[SB_HORZ] - static_cast<int>(client.right), 0)),
             std::clamp(scrollY_, 0, std::max(extent[SB_VERT] - static_cast<int>(client.bottom), 0)));
}

void CalculatorWindow::scrollTo(int x, int y)
{
    HWND window = controls_.window;
    const int dx = scrollX_ - x;
    const int dy = scrollY_ - y;
    scrollX_ = x;
    scrollY_ = y;
    SetScrollPos(window, SB_HORZ, x, TRUE);
    SetScrollPos(window, SB_VERT, y, TRUE);
    if (dx == 0 && dy == 0)
        return;
    ScrollWindowEx(window, dx, dy, nullptr, nullptr, nullptr, nullptr, SW_SCROLLCHILDREN | SW_INVALIDATE | SW_ERASE);
    if (HWND bar = controls_[Field::StatusBar])
        SendMessageW(bar, WM_SIZE, 0, 0);
}

void CalculatorWindow::scrollIntoView(HWND control)
{
    HWND window = controls_.window;
    if (control == nullptr || (scrollX_ == 0 && scrollY_ == 0 && (GetWindowLongW(window, GWL_STYLE) &
                                                                  (WS_HSCROLL | WS_VSCROLL)) == 0))
        return;
    // The window's own child: a list's field is its list.
    while (control != nullptr && GetParent(control) != window)
        control = GetParent(control);
    if (control == nullptr || control == controls_[Field::StatusBar])
        return;
    RECT place{};
    GetWindowRect(control, &place);
    MapWindowPoints(HWND_DESKTOP, window, reinterpret_cast<POINT*>(&place), 2);
    RECT shown{};
    GetClientRect(window, &shown);
    if (HWND bar = controls_[Field::StatusBar]) {
        RECT barPlace{};
        GetWindowRect(bar, &barPlace);
        shown.bottom -= barPlace.bottom - barPlace.top;
    }
    // The least move that shows it whole, or its top left corner when it
    // is larger than what is shown.
    auto offset = [](LONG low, LONG high, LONG first, LONG last) -> LONG {
        if (low < first)
            return low - first;
        if (high > last)
            return std::min(high - last, low - first);
        return 0;
    };
    const LONG dx = offset(place.left, place.right, shown.left, shown.right);
    const LONG dy = offset(place.top, place.bottom, shown.top, shown.bottom);
    if (dx != 0 || dy != 0)
        scrollTo(scrollX_ + dx, scrollY_ + dy);
}

void CalculatorWindow::scrollBy(int bar, int request)
{
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    if (!GetScrollInfo(controls_.window, bar, &info))
        return;
    const int line = scaled(20);
    const int page = std::max(static_cast<int>(info.nPage), 1);
    int position = info.nPos;
    switch (request) {
    case SB_LINEUP:
        position -= line;
        break;
    case SB_LINEDOWN:
        position += line;
        break;
    case SB_PAGEUP:
        position -= page;
        break;
    case SB_PAGEDOWN:
        position += page;
        break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
        position = info.nTrackPos;
        break;
    case SB_TOP:
        position = info.nMin;
        break;
    case SB_BOTTOM:
        position = info.nMax;
        break;
    default:
        return;
    }
    position = std::clamp(position, 0, std::max(info.nMax + 1 - page, 0));
    if (bar == SB_HORZ)
        scrollTo(position, scrollY_);
    else
        scrollTo(scrollX_, position);
}

void CalculatorWindow::show(int showCommand)
{
    ShowWindow(controls_.window, showCommand);
    UpdateWindow(controls_.window);
    PostMessageW(controls_.window, MakeHintsMessage, 0, 0);
    HWND first = controls_[TabChain(MainWindowControls()).front()];
    SetFocus(first);
    SendMessageW(first, EM_SETSEL, 0, -1);
}

int CalculatorWindow::run()
{
    MSG message{};
    for (;;) {
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == 0)
            return static_cast<int>(message.wParam);
        if (got == -1)
            return 1;
        if (tooltips_ != nullptr && message.message >= WM_MOUSEFIRST && message.message <= WM_MOUSELAST)
            SendMessageW(tooltips_, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&message));
        if (takeEnter(message) || takeContextKey(message))
            continue;
        // The commands' keys before the dialog keys, which would take
        // Ctrl+letters as mnemonics of the controls.
        if (accelerators_ != nullptr && TranslateAcceleratorW(controls_.window, accelerators_, &message))
            continue;
        if (!IsDialogMessageW(controls_.window, &message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        // Tab, a mnemonic or a click moved the focus: a control scrolled
        // out of sight comes into it, as in the Linux window's scroll area.
        HWND focus = GetFocus();
        if (focus != focusShown_) {
            // Compute Risks shows itself the default again, or no longer,
            // as the focus leaves or comes to another push button.
            HWND compute = controls_[Field::ComputeButton];
            if (compute != nullptr && ShowsAsDefault(compute) != wasDefault_) {
                wasDefault_ = !wasDefault_;
                InvalidateRect(compute, nullptr, FALSE);
            }
            focusShown_ = focus;
            scrollIntoView(focus);
        }
    }
}

bool CalculatorWindow::takeEnter(const MSG& message)
{
    if (message.message == WM_CHAR && message.wParam == L'\r' && enterTaken_) {
        enterTaken_ = false; // the Enter already done: no beep from the edit
        return true;
    }
    if (message.message != WM_KEYDOWN || message.wParam != VK_RETURN)
        return false;
    enterTaken_ = false;
    if (message.hwnd != controls_.window && !IsChild(controls_.window, message.hwnd))
        return false;
    HWND focus = GetFocus();
    for (const ListField list : ListFields) {
        HWND box = controls_[list];
        if ((focus == box || IsChild(box, focus)) && SendMessageW(box, CB_GETDROPPEDSTATE, 0, 0) != 0)
            return false; // the open list takes it to close itself
    }
    enterTaken_ = true;
    if (GetKeyState(VK_SHIFT) < 0 || GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0)
        return true; // with a modifier, Enter does nothing
    if (focus == controls_[Field::ResetButton])
        resetValues();
    else
        computeRisks();
    return true;
}

bool CalculatorWindow::takeContextKey(const MSG& message)
{
    if (message.hwnd != controls_.window && !IsChild(controls_.window, message.hwnd))
        return false;
    const bool menuKey = message.wParam == VK_APPS && (message.message == WM_KEYDOWN || message.message == WM_KEYUP);
    const bool shiftF10 = message.wParam == VK_F10 && message.message == WM_SYSKEYDOWN && GetKeyState(VK_SHIFT) < 0;
    if (!menuKey && !shiftF10)
        return false;
    if (message.message == WM_KEYUP)
        return true; // its menu showed on the key's press
    // Below the focused control's top left corner, as the system places a
    // menu called up from the keyboard.
    POINT at{0, 0};
    HWND focus = GetFocus();
    RECT place{};
    if (focus != nullptr && GetWindowRect(focus, &place))
        at = {place.left, place.bottom};
    else
        ClientToScreen(controls_.window, &at);
    showContextMenu(at);
    return true;
}

void CalculatorWindow::showContextMenu(POINT screen)
{
    const UINT chosen = TrackPopupMenu(contextMenu_, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD,
                                       screen.x, screen.y, 0, controls_.window, nullptr);
    if (const std::optional<Command> command = CommandOfId(static_cast<int>(chosen)))
        runCommand(*command);
}

void CalculatorWindow::computeRisks()
{
    HeldReads held(face_);
    file_.computeRisksStarting();
    bool ranThrough = false;
    runGuarded([this, &ranThrough] {
        ComputeRisks(face_);
        ranThrough = true;
    });
    file_.computeRisksRan(ranThrough);
}

void CalculatorWindow::resetValues()
{
    runGuarded([this] { ResetValues(face_); });
    file_.valuesReset();
}

// No exception may leave a command into the system's frames, which are not
// built to be unwound: what a command throws is caught here, where it ran,
// and shown.
template <typename Work>
bool CalculatorWindow::runGuarded(Work&& command)
{
    std::string message;
    try {
        command();
        return true;
    } catch (const Exception& error) {
        message = error.message();
    } catch (const std::exception& error) {
        message = error.what();
    } catch (...) {
        // No error the program knows: nothing to show, and the window goes on.
        ResetFloatingPoint();
        return false;
    }
    ResetFloatingPoint();
    showError(message);
    return false;
}

void CalculatorWindow::runCommand(Command command)
{
    switch (command) {
    case Command::Open:
        openChosen();
        break;
    case Command::Save:
        if (file_.path().empty())
            saveChosen();
        else
            saveTo(file_.path());
        break;
    case Command::SaveAs:
        saveChosen();
        break;
    case Command::ExportReport:
        exportChosen();
        break;
    case Command::PrintReport:
        printChosen();
        break;
    case Command::Quit:
        SendMessageW(controls_.window, WM_CLOSE, 0, 0);
        break;
    case Command::CopyResults:
        copyResults();
        break;
    case Command::KeyboardShortcuts:
        showKeyboardShortcuts();
        break;
    case Command::About:
        showAbout();
        break;
    case Command::AssessmentDetails:
        editDetails();
        break;
    case Command::OpenRecent:
        break; // a submenu: its items are the files
    }
}

bool CalculatorWindow::mayDiscard(const std::string& action)
{
    const bool changed = file_.hasUnsavedChanges();
    // Unchanged since its file, but the file is gone or holds something
    // else now (another program replaced it): the window has the only copy.
    bool lost = false;
    if (!changed && !file_.path().empty()) {
        try {
            ReadRegularAssessmentFile(file_.path());
        } catch (const std::exception&) {
            lost = true;
        }
    }
    if (!changed && !lost)
        return true;
    HWND back = GetFocus();
    const std::string text =
        changed ? "Save the changes to \"" + FileName(file_.path()) + "\" before " + action +
                      "?\n\nWithout saving, the changes since it was last opened or saved are lost."
                : "\"" + FileName(file_.path()) + "\" no longer holds this assessment. Save it before " + action +
                      "?\n\nThe file was removed or replaced since it was opened or saved; without saving, the "
                      "assessment is lost.";
    const int answer = MessageBoxW(controls_.window, Wide(text).c_str(), title_.c_str(),
                                   MB_YESNOCANCEL | MB_ICONWARNING | MB_DEFBUTTON1);
    if (back != nullptr && IsWindow(back))
        SetFocus(back);
    switch (answer) {
    case IDYES:
        return saveTo(file_.path());
    case IDNO:
        return true;
    default:
        return false;
    }
}

bool CalculatorWindow::openFile(const std::string& path)
{
    if (!mayDiscard("opening another file"))
        return false;
    return openUnchecked(path);
}

bool CalculatorWindow::openUnchecked(const std::string& path)
{
    bool computed = false;
    if (!runGuarded([&] { computed = file_.open(path); }))
        return false;
    if (computed)
        computeRisks();
    file_.markSaved();
    AddRecentFile(path);
    return true;
}

bool CalculatorWindow::saveTo(const std::string& path)
{
    if (!runGuarded([&] { file_.save(path); }))
        return false;
    AddRecentFile(path);
    return true;
}

void CalculatorWindow::openChosen()
{
    if (!mayDiscard("opening another file"))
        return;
    HWND back = GetFocus();
    const std::string path =
        ChooseFile(controls_.window, false, L"Open assessment", AssessmentFilter, L"lrisk", file_.path());
    if (back != nullptr && IsWindow(back))
        SetFocus(back);
    if (!path.empty())
        openUnchecked(path);
}

void CalculatorWindow::saveChosen()
{
    HWND back = GetFocus();
    const std::string path =
        ChooseFile(controls_.window, true, L"Save assessment", AssessmentFilter, L"lrisk", file_.path());
    if (back != nullptr && IsWindow(back))
        SetFocus(back);
    // The open file by another of its names is saved as itself: a hard link
    // replaced would leave the open file as it was.
    if (!path.empty())
        saveTo(WritesOver(path, file_.path()) ? file_.path() : path);
}

void CalculatorWindow::exportChosen()
{
    // The report of "site.lrisk" is offered as "site.html" beside it.
    std::string start = file_.path();
    if (!start.empty()) {
        const auto slash = start.find_last_of("\\/");
        const auto dot = start.find_last_of('.');
        if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
            start.resize(dot);
        start += ".html";
    }
    HWND back = GetFocus();
    const std::string path = ChooseFile(controls_.window, true, L"Export report", ReportFilter, L"html", start);
    if (back != nullptr && IsWindow(back))
        SetFocus(back);
    if (path.empty())
        return;
    runGuarded([&] {
        RefuseWritingOverOpenFile(path, file_.path());
        WriteWholeFile(path, file_.reportHtml());
    });
}

void CalculatorWindow::printChosen()
{
    HWND back = GetFocus();
    runGuarded([this] {
        bool toFile = false;
        const PrinterContext printer = ChoosePrinter(controls_.window, &toFile);
        if (printer == nullptr)
            return; // cancelled
        // Printed to a file: its name is asked here, where it can be
        // refused when it is the open assessment, not by the system.
        std::string output;
        if (toFile) {
            output = ChooseFile(controls_.window, true, L"Print to file", PrintFilter, L"prn", {});
            if (output.empty())
                return;
            RefuseWritingOverOpenFile(output, file_.path());
            RefuseIrregularTarget(output);
        }
        const Assessment assessment = file_.current();
        PrintReport(ComposeReport(BuildReportData(assessment.inputs, assessment.marks, assessment.details),
                                  ReportMetaNow()),
                    printer.get(), output);
    });
    if (back != nullptr && IsWindow(back))
        SetFocus(back);
}

void CalculatorWindow::editDetails()
{
    HWND back = GetFocus();
    AssessmentDetails details = file_.details();
    if (EditDetails(controls_.window, controls_.regular, dpi_, details))
        file_.setDetails(std::move(details));
    if (back != nullptr && IsWindow(back))
        SetFocus(back);
}

void CalculatorWindow::refreshRecent()
{
    if (recentMenu_ == nullptr)
        return;
    recentShown_ = RecentFiles();
    ShowRecentFiles(recentMenu_, recentShown_);
    EnableMenuItem(recentParent_, recentPlace_, MF_BYPOSITION | (recentShown_.empty() ? MF_GRAYED : MF_ENABLED));
}

void CalculatorWindow::openRecent(std::size_t place)
{
    if (place >= recentShown_.size())
        return;
    const std::string path = recentShown_[place];
    if (!mayDiscard("opening another file"))
        return;
    std::error_code error;
    const std::u8string name(path.begin(), path.end());
    if (!std::filesystem::exists(std::filesystem::path(name), error) && !error) {
        RemoveRecentFile(path);
        refreshRecent();
        showError("\"" + path + "\" is no longer there; it was taken off Open Recent.");
        return;
    }
    openUnchecked(path);
}

void CalculatorWindow::copyResults()
{
    runGuarded([this] {
        // The clipboard's text has the system's line ends.
        std::wstring text;
        for (const wchar_t c : Wide(file_.resultsText())) {
            if (c == L'\n')
                text += L'\r';
            text += c;
        }
        if (!OpenClipboard(controls_.window))
            throw std::runtime_error("The clipboard cannot be opened: " + SystemMessage(GetLastError()));
        EmptyClipboard();
        const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
        HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
        bool placed = false;
        if (memory != nullptr) {
            if (void* target = GlobalLock(memory)) {
                std::memcpy(target, text.c_str(), bytes);
                GlobalUnlock(memory);
                placed = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
            }
            if (!placed)
                GlobalFree(memory);
        }
        const DWORD error = GetLastError();
        CloseClipboard();
        if (!placed)
            throw std::runtime_error("The results cannot be put on the clipboard: " + SystemMessage(error));
    });
}

void CalculatorWindow::showAbout()
{
    const std::string text = std::string("lightning-risk ") + ProgramVersionText +
                             "\n\nEstimates how often lightning strikes a building, and whether it needs a "
                             "lightning rod or dissipator.\n\n" +
                             std::string(PrecisionText()) +
                             "\n\nLicence: proprietary. All rights reserved; no licence to copy, change or pass on "
                             "this program has been granted yet.";
    HWND back = GetFocus();
    MessageBoxW(controls_.window, Wide(text).c_str(), L"About lightning-risk", MB_OK | MB_ICONINFORMATION);
    if (back != nullptr && IsWindow(back))
        SetFocus(back);
}

void CalculatorWindow::showKeyboardShortcuts()
{
    // The commands' keys from the table, then the window's own.
    std::string text;
    for (const CommandSpec& spec : WindowCommandTable()) {
        if (spec.keys.empty())
            continue;
        for (const char c : spec.text) {
            if (c != '&')
                text += c;
        }
        text += ": " + std::string(spec.keys) + "\n";
    }
    text += "Compute Risks: Enter\nNext and previous control: Tab, Shift+Tab\n"
            "Context menu: Shift+F10 or the menu key";
    HWND back = GetFocus();
    MessageBoxW(controls_.window, Wide(text).c_str(), L"Keyboard Shortcuts", MB_OK | MB_ICONINFORMATION);
    if (back != nullptr && IsWindow(back))
        SetFocus(back);
}

void CalculatorWindow::showError(const std::string& message)
{
    // The window may change while the dialog is up.
    face_.forgetReads();
    HWND back = GetFocus();
    MessageBoxW(controls_.window, Wide(ErrorDialogText(message)).c_str(), title_.c_str(), MB_OK | MB_ICONERROR);
    if (back != nullptr && IsWindow(back))
        SetFocus(back);
}

LRESULT CALLBACK CalculatorWindow::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        auto* self = static_cast<CalculatorWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        self->controls_.window = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<CalculatorWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self == nullptr)
        return DefWindowProcW(window, message, wParam, lParam);
    try {
        return self->handle(message, wParam, lParam);
    } catch (...) {
        // Nothing crosses into the system's frames; the message counts as
        // handled.
        return 0;
    }
}

LRESULT CalculatorWindow::handle(UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND window = controls_.window;
    switch (message) {
    case WM_COMMAND:
        // From a menu (0) or a key (1): no control sends these identifiers.
        if (lParam == 0 && HIWORD(wParam) <= 1) {
            if (const std::optional<Command> command = CommandOfId(LOWORD(wParam))) {
                runCommand(*command);
                return 0;
            }
            const int id = LOWORD(wParam);
            if (id >= RecentFileId(0) && id < RecentFileId(RecentFilesKept)) {
                openRecent(static_cast<std::size_t>(id - RecentFileId(0)));
                return 0;
            }
        }
        if (HIWORD(wParam) == BN_CLICKED) {
            if (LOWORD(wParam) == ControlId(Field::ComputeButton)) {
                computeRisks();
                return 0;
            }
            if (LOWORD(wParam) == ControlId(Field::ResetButton)) {
                resetValues();
                return 0;
            }
        }
        break;
    case WM_INITMENUPOPUP:
        // A menu of the bar opening (not the window's system menu): Open
        // Recent shows what the registry holds now, which another window
        // of the program may have changed.
        if (HIWORD(lParam) == 0)
            refreshRecent();
        break;
    case MakeHintsMessage:
        if (tooltips_ == nullptr)
            addHints();
        return 0;
    case DM_GETDEFID:
        return MAKELRESULT(ControlId(Field::ComputeButton), DC_HASDEFID);
    case WM_DRAWITEM:
        if (wParam == static_cast<WPARAM>(ControlId(Field::ComputeButton))) {
            DrawDefaultButton(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
            return TRUE;
        }
        break;
    case WM_CTLCOLOREDIT:
        if (reinterpret_cast<HWND>(lParam) == controls_[Field::Risk]) {
            auto dc = reinterpret_cast<HDC>(wParam);
            SetTextColor(dc, ToColorRef(controls_.riskColour));
            SetBkColor(dc, GetSysColor(COLOR_WINDOW));
            return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
        }
        break;
    case WM_ACTIVATE:
        // The focus leaves with the window and comes back where it was.
        if (LOWORD(wParam) == WA_INACTIVE) {
            HWND focus = GetFocus();
            if (focus != nullptr && IsChild(window, focus))
                lastFocus_ = focus;
        } else if (lastFocus_ != nullptr && IsWindow(lastFocus_)) {
            SetFocus(lastFocus_);
            return 0;
        }
        break;
    case WM_SIZE:
        if (HWND bar = controls_[Field::StatusBar])
            SendMessageW(bar, WM_SIZE, 0, 0);
        updateScrollBars();
        break;
    case WM_HSCROLL:
    case WM_VSCROLL:
        scrollBy(message == WM_HSCROLL ? SB_HORZ : SB_VERT, LOWORD(wParam));
        return 0;
    case WM_MOUSEWHEEL:
        // Unhandled by the control under the pointer: the area scrolls, three
        // lines a notch.
        if ((GetWindowLongW(window, GWL_STYLE) & WS_VSCROLL) != 0) {
            const int notches = GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA;
            for (int i = 0; i < 3 * std::abs(notches); ++i)
                scrollBy(SB_VERT, notches > 0 ? SB_LINEUP : SB_LINEDOWN);
            return 0;
        }
        break;
    case WM_QUERYENDSESSION:
        // The session ending closes the window: the same question, and
        // Cancel keeps the session going.
        return mayDiscard("the session ends") ? TRUE : FALSE;
    case WM_ENDSESSION:
        // Asked already; the session goes on (FALSE) or ends without the
        // window being closed first, with nothing more to ask.
        return 0;
    case WM_GETMINMAXINFO: {
        const WindowSpec& spec = MainWindowSpec();
        RECT frame{0, 0, scaled(spec.minClientWidth), scaled(spec.minClientHeight)};
        AdjustWindowRectExForDpi(&frame, WindowStyle, TRUE, 0, dpi_);
        auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
        limits->ptMinTrackSize = {frame.right - frame.left, frame.bottom - frame.top};
        return 0;
    }
    case WM_DPICHANGED: {
        dpi_ = HIWORD(wParam);
        // The controls are placed again from the scrolled area's start.
        scrollTo(0, 0);
        makeFonts();
        placeControls(false);
        const auto* suggested = reinterpret_cast<const RECT*>(lParam);
        SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                     suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case WM_CONTEXTMENU:
        // On the client area outside the controls; an edit has its own.
        if (reinterpret_cast<HWND>(wParam) == window) {
            POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            if (lParam == -1) {
                at = {0, 0};
                ClientToScreen(window, &at);
            } else {
                POINT client = at;
                ScreenToClient(window, &client);
                RECT area{};
                GetClientRect(window, &area);
                if (!PtInRect(&area, client))
                    break; // the title bar's or the menu bar's own
            }
            showContextMenu(at);
            return 0;
        }
        break;
    case WM_DROPFILES: {
        auto drop = reinterpret_cast<HDROP>(wParam);
        std::wstring path;
        const UINT length = DragQueryFileW(drop, 0, nullptr, 0);
        if (length > 0) {
            path.resize(length + 1);
            DragQueryFileW(drop, 0, path.data(), length + 1);
            path.resize(length);
        }
        DragFinish(drop);
        if (!path.empty()) {
            SetForegroundWindow(window);
            openFile(Utf8(path));
        }
        return 0;
    }
    case WM_CLOSE:
        if (mayDiscard("closing"))
            DestroyWindow(window);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace lightning::win32
