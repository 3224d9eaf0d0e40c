// A small Windows console program the Windows smoke run (scripts/windows-smoke.sh) asks about the
// installed package, under wine:
//   package_probe icon <program.exe>        the program's first icon group is resource 101 and loads at
//                                           16, 32, 48 and 256 pixels
//   package_probe sign-ins                  which saved sign-ins the Credential Manager holds
//   package_probe write-credential <name> <comment>   a generic credential, as another program might leave
//   package_probe hold-marker <seconds>     holds the program's running marker (the installer's check)
//   package_probe trust-certificate <ca.pem>   adds a certificate authority to the user's trusted roots, as a
//                                           user does by opening the certificate and installing it
// Exit status 0 when what was asked holds, 1 otherwise.
#include <windows.h>
#include <wincred.h>
#include <wincrypt.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

BOOL CALLBACK firstName(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR found)
{
    *reinterpret_cast<LPCWSTR *>(found) = name;
    return FALSE; // the first one only
}

int icon(const wchar_t *program)
{
    HMODULE module = LoadLibraryExW(program, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (!module) {
        std::printf("cannot open the program (%lu)\n", GetLastError());
        return 1;
    }
    LPCWSTR first = nullptr;
    EnumResourceNamesW(module, MAKEINTRESOURCEW(14) /* RT_GROUP_ICON */, firstName, reinterpret_cast<LONG_PTR>(&first));
    const bool is101 = first && IS_INTRESOURCE(first) && reinterpret_cast<ULONG_PTR>(first) == 101;
    std::printf("first icon group: %s\n",
                !first ? "none" : IS_INTRESOURCE(first) ? std::to_string(reinterpret_cast<ULONG_PTR>(first)).c_str() : "named");
    int loaded = 0;
    for (int side : {16, 32, 48, 256}) {
        HICON h = static_cast<HICON>(LoadImageW(module, MAKEINTRESOURCEW(101), IMAGE_ICON, side, side, 0));
        ICONINFO info{};
        BITMAP bitmap{};
        if (h && GetIconInfo(h, &info) && GetObjectW(info.hbmColor, sizeof(bitmap), &bitmap) && bitmap.bmWidth == side)
            ++loaded;
        std::printf("icon 101 at %d px: %s\n", side, h ? std::to_string(bitmap.bmWidth).c_str() : "not loaded");
        if (info.hbmColor)
            DeleteObject(info.hbmColor);
        if (info.hbmMask)
            DeleteObject(info.hbmMask);
        if (h)
            DestroyIcon(h);
    }
    FreeLibrary(module);
    return is101 && loaded == 4 ? 0 : 1;
}

// Exit status 0 when none of the program's sign-in keys is stored, 1 when any is.
int signIns()
{
    int present = 0;
    for (const wchar_t *name : {L"access_token", L"refresh_token", L"user_json", L"marketer_access_token",
                                L"marketer_refresh_token"}) {
        PCREDENTIALW credential = nullptr;
        if (CredReadW(name, CRED_TYPE_GENERIC, 0, &credential)) {
            std::printf("%ls: stored (comment \"%ls\")\n", name, credential->Comment ? credential->Comment : L"");
            CredFree(credential);
            ++present;
        } else {
            std::printf("%ls: none\n", name);
        }
    }
    return present == 0 ? 0 : 1;
}

int writeCredential(const wchar_t *name, const wchar_t *comment)
{
    CREDENTIALW credential{};
    credential.Type = CRED_TYPE_GENERIC;
    credential.TargetName = const_cast<wchar_t *>(name);
    credential.Comment = const_cast<wchar_t *>(comment);
    credential.Persist = CRED_PERSIST_LOCAL_MACHINE;
    char blob[] = "probe";
    credential.CredentialBlob = reinterpret_cast<LPBYTE>(blob);
    credential.CredentialBlobSize = sizeof(blob);
    return CredWriteW(&credential, 0) ? 0 : 1;
}

int holdMarker(int seconds)
{
    HANDLE mutex = CreateMutexW(nullptr, FALSE, L"Local\\TUVEK-JAMB-AI-running");
    std::printf("holding the running marker for %d s\n", seconds);
    std::fflush(stdout);
    Sleep(static_cast<DWORD>(seconds) * 1000);
    CloseHandle(mutex);
    return 0;
}

int trustCertificate(const wchar_t *path)
{
    std::ifstream file(path, std::ios::binary);
    const std::string pem((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    DWORD size = 0;
    if (pem.empty()
        || !CryptStringToBinaryA(pem.data(), DWORD(pem.size()), CRYPT_STRING_BASE64HEADER, nullptr, &size, nullptr, nullptr)) {
        std::printf("cannot read the certificate\n");
        return 1;
    }
    std::vector<BYTE> der(size);
    CryptStringToBinaryA(pem.data(), DWORD(pem.size()), CRYPT_STRING_BASE64HEADER, der.data(), &size, nullptr, nullptr);
    HCERTSTORE roots = CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_CURRENT_USER, L"Root");
    const bool added = roots && CertAddEncodedCertificateToStore(roots, X509_ASN_ENCODING, der.data(), size,
                                                                 CERT_STORE_ADD_REPLACE_EXISTING, nullptr);
    if (roots)
        CertCloseStore(roots, 0);
    std::printf("certificate authority %s the user's trusted roots\n", added ? "added to" : "NOT added to");
    return added ? 0 : 1;
}

} // namespace

int wmain(int argc, wchar_t **argv)
{
    const std::wstring what = argc > 1 ? argv[1] : L"";
    if (what == L"icon" && argc == 3)
        return icon(argv[2]);
    if (what == L"sign-ins")
        return signIns();
    if (what == L"write-credential" && argc == 4)
        return writeCredential(argv[2], argv[3]);
    if (what == L"trust-certificate" && argc == 3)
        return trustCertificate(argv[2]);
    if (what == L"hold-marker" && argc == 3)
        return holdMarker(std::wcstol(argv[2], nullptr, 10));
    std::fprintf(stderr, "usage: package_probe icon <exe> | sign-ins | write-credential <name> <comment> | "
                         "hold-marker <seconds> | trust-certificate <ca.pem>\n");
    return 2;
}
