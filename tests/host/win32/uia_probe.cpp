// Reads a program's window through UI Automation, the way a Windows screen reader does, and prints each
// text field it exposes:
//   uia_probe.exe fields <window title>
//     edit "<name>" password=<yes|no> focused=<yes|no> value="<value as exposed>"
// Exit status: 0 when the window was found and has at least one text field, 1 otherwise.
#include <windows.h>

#include <ole2.h>
#include <uiautomation.h>

#include <cstdio>
#include <string>

namespace {

// UTF-8, whatever the console's code page (a password field's dots are not ASCII).
std::string utf8(const std::wstring &text)
{
    if (text.empty())
        return {};
    std::string out(WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), out.data(), int(out.size()), nullptr, nullptr);
    return out;
}

// The UI Automation client functions, from the library that implements them (mingw-w64 has no import
// library for it). They are what the client interfaces of Windows are built on, and what wine provides.
struct Uia
{
    HMODULE core = LoadLibraryW(L"uiautomationcore.dll");
    template<typename F>
    F get(const char *name) const { return core ? reinterpret_cast<F>(GetProcAddress(core, name)) : nullptr; }
    decltype(&UiaNodeFromHandle) nodeFromHandle = get<decltype(&UiaNodeFromHandle)>("UiaNodeFromHandle");
    decltype(&UiaGetPropertyValue) getPropertyValue = get<decltype(&UiaGetPropertyValue)>("UiaGetPropertyValue");
    decltype(&UiaNavigate) navigate = get<decltype(&UiaNavigate)>("UiaNavigate");
    decltype(&UiaHUiaNodeFromVariant) nodeFromVariant = get<decltype(&UiaHUiaNodeFromVariant)>("UiaHUiaNodeFromVariant");
    decltype(&UiaNodeRelease) nodeRelease = get<decltype(&UiaNodeRelease)>("UiaNodeRelease");
    bool ok() const { return nodeFromHandle && getPropertyValue && navigate && nodeFromVariant && nodeRelease; }
};

struct Property
{
    VARIANT v;
    Property(const Uia &uia, HUIANODE node, PROPERTYID id)
    {
        VariantInit(&v);
        if (FAILED(uia.getPropertyValue(node, id, &v)))
            VariantInit(&v);
    }
    ~Property() { VariantClear(&v); }
    std::wstring text() const { return v.vt == VT_BSTR && v.bstrVal ? std::wstring(v.bstrVal) : std::wstring(); }
    bool yes() const { return v.vt == VT_BOOL && v.boolVal == VARIANT_TRUE; }
    int number() const { return v.vt == VT_I4 ? v.lVal : 0; }
};

// The node next to `node` in `direction`, over the raw view (everything a provider exposes), or null.
HUIANODE navigate(const Uia &uia, HUIANODE node, NavigateDirection direction)
{
    UiaCondition everything{ConditionType_True};
    UiaCacheRequest request{};
    request.pViewCondition = &everything;
    request.Scope = TreeScope_Element;
    request.automationElementMode = AutomationElementMode_Full;
    SAFEARRAY *data = nullptr;
    BSTR structure = nullptr;
    HUIANODE next = nullptr;
    if (SUCCEEDED(uia.navigate(node, direction, &everything, &request, &data, &structure)) && data) {
        LONG index[2] = {0, 0};
        VARIANT v;
        VariantInit(&v);
        if (SUCCEEDED(SafeArrayGetElement(data, index, &v)))
            uia.nodeFromVariant(&v, &next);
        SafeArrayDestroy(data);
    }
    SysFreeString(structure);
    return next;
}

int printFields(const Uia &uia, HUIANODE node, int depth)
{
    if (depth > 64)
        return 0;
    int found = 0;
    if (Property(uia, node, UIA_ControlTypePropertyId).number() == UIA_EditControlTypeId) {
        ++found;
        std::printf("edit \"%s\" password=%s focused=%s value=\"%s\"\n",
                    utf8(Property(uia, node, UIA_NamePropertyId).text()).c_str(),
                    Property(uia, node, UIA_IsPasswordPropertyId).yes() ? "yes" : "no",
                    Property(uia, node, UIA_HasKeyboardFocusPropertyId).yes() ? "yes" : "no",
                    utf8(Property(uia, node, UIA_ValueValuePropertyId).text()).c_str());
    }
    HUIANODE child = navigate(uia, node, NavigateDirection_FirstChild);
    while (child) {
        found += printFields(uia, child, depth + 1);
        HUIANODE next = navigate(uia, child, NavigateDirection_NextSibling);
        uia.nodeRelease(child);
        child = next;
    }
    return found;
}

// The visible top-level window of that title (a program can have hidden ones of the same title).
HWND visibleWindow(const wchar_t *title)
{
    struct Search
    {
        const wchar_t *title;
        HWND found = nullptr;
    } search{title};
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            auto *search = reinterpret_cast<Search *>(data);
            wchar_t text[256] = {};
            GetWindowTextW(window, text, 256);
            if (IsWindowVisible(window) && std::wstring(text) == search->title) {
                search->found = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

int fields(const wchar_t *title)
{
    HWND window = visibleWindow(title);
    if (!window) {
        std::printf("no window titled \"%ls\"\n", title);
        return 1;
    }
    const Uia uia;
    if (!uia.ok()) {
        std::printf("UI Automation is not available\n");
        return 1;
    }
    HUIANODE root = nullptr;
    if (FAILED(uia.nodeFromHandle(window, &root)) || !root) {
        std::printf("the window gives no UI Automation element\n");
        return 1;
    }
    const int found = printFields(uia, root, 0);
    uia.nodeRelease(root);
    std::printf("%d text field(s)\n", found);
    return found > 0 ? 0 : 1;
}

} // namespace

int wmain(int argc, wchar_t **argv)
{
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    const std::wstring what = argc > 1 ? argv[1] : L"";
    int status = 2;
    if (what == L"fields" && argc == 3)
        status = fields(argv[2]);
    else
        std::printf("usage: uia_probe fields <window title>\n");
    std::fflush(stdout);
    CoUninitialize();
    return status;
}
