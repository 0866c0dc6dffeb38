#include "platform/SystemFolders.h"

#include "platform/win32/WideText.h"

#include <filesystem>
#include <vector>

std::string programFolder() {
    std::vector<wchar_t> name(MAX_PATH);
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
        if (length == 0) return "";
        if (length < name.size()) {
            return narrow(std::filesystem::path(std::wstring(name.data(), length)).parent_path().wstring());
        }
        name.resize(name.size() * 2);  // cut short: a longer path
    }
}

std::string userDataHome() {
    // Only an absolute folder, as elsewhere.
    const wchar_t* appData = _wgetenv(L"APPDATA");
    if (appData == nullptr || !std::filesystem::path(appData).is_absolute()) return "";
    return narrow(appData);
}

std::string userCacheHome() {
    const wchar_t* local = _wgetenv(L"LOCALAPPDATA");
    if (local == nullptr || !std::filesystem::path(local).is_absolute()) return "";
    return narrow(local);
}

bool folderIsWritable(const std::string& folder) {
    // Windows says a folder is read-only only through its access rights: a file
    // made and removed there is the answer.
    const std::wstring probe = widen(folder) + L"\\.moatlight-write-check";
    const HANDLE made = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (made == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_EXISTS;
    CloseHandle(made);
    return true;
}

std::string registeredInstallFolder() {
    // Written by the installer, under the 64-bit view of the registry.
    wchar_t folder[MAX_PATH] = {};
    DWORD size = sizeof folder;
    if (RegGetValueW(HKEY_LOCAL_MACHINE, L"Software\\moatlight", L"InstallDir", RRF_RT_REG_SZ | RRF_SUBKEY_WOW6464KEY,
                     nullptr, folder, &size) != ERROR_SUCCESS)
        return "";
    return narrow(folder);
}
